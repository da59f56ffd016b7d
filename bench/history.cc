// Undo and redo of the largest paste, 65,534 characters into a text of one:
// the command alone, and one pass of the editor loop with Alt-Z or Alt-Y as
// its key (the redraw included).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/program.hh"
#include "editor/clipboard.hh"
#include "editor/editor_loop.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

enum class Shape { LinesOf32, OneLine };

struct PastedText {
  explicit PastedText(Shape shape) : program(host) {
    program.console.screen.init_video();
    Editor& editor = program.editor;
    editor.text.insert_char(0, '!');
    ClipBuffer& clip = editor.clip;
    for (uint32_t i = 0; i < 65534; ++i)
      clip.storage[i] = shape == Shape::LinesOf32 && i % 32 == 31 ? kSeparator : 'a' + i % 26;
    clip.clip_length = 65534;
    // The paste as the editor loop runs it: one step of the history.
    editor.history.begin_command(CommandKind::Other, editor.text, editor.state,
                                 program.files.file_name);
    paste(program.console, editor);
    editor.history.end_command(editor.text, editor.state, program.files.file_name);
  }
  bool undo() {
    return program.editor.history.undo(program.editor.text, program.editor.state,
                                       program.files.file_name);
  }
  bool redo() {
    return program.editor.history.redo(program.editor.text, program.editor.state,
                                       program.files.file_name);
  }
  testing::ScriptedHost host;
  Program program;
};

Shape shape_of(const benchmark::State& state) {
  return state.range(0) == 0 ? Shape::LinesOf32 : Shape::OneLine;
}

void BM_UndoOfAFullPaste(benchmark::State& state) {
  auto text = std::make_unique<PastedText>(shape_of(state));
  for (auto _ : state) {
    if (!text->undo()) state.SkipWithError("nothing to undo");
    state.PauseTiming();
    text->redo();
    state.ResumeTiming();
  }
  state.counters["text_length"] = text->program.editor.text.text_length();
}

void BM_RedoOfAFullPaste(benchmark::State& state) {
  auto text = std::make_unique<PastedText>(shape_of(state));
  for (auto _ : state) {
    state.PauseTiming();
    text->undo();
    state.ResumeTiming();
    if (!text->redo()) state.SkipWithError("nothing to redo");
  }
  state.counters["text_length"] = text->program.editor.text.text_length();
}

// Alt-Z and Alt-Y in turn through the editor loop, one per iteration.
void BM_UndoRedoPassesOfAFullPaste(benchmark::State& state) {
  auto text = std::make_unique<PastedText>(shape_of(state));
  bool undo_next = true;
  text->host.keys.on_wait = [&] {
    if (!state.KeepRunning()) return;
    text->host.keys.key(undo_next ? key::AltZ : key::AltY);
    undo_next = !undo_next;
  };
  try {
    Program& p = text->program;
    editor_loop(p.console, p.editor, p.files);
  } catch (const testing::ScriptEnd&) {
  }
}

// Argument 0: the paste in lines of 32 characters; 1: one line.
BENCHMARK(BM_UndoOfAFullPaste)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedoOfAFullPaste)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoPassesOfAFullPaste)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brimo
