// One pass of the editor loop, the redraw included, on a maximal text: each
// iteration hands the loop one key and runs it until it waits for the next.
// The second argument turns assist mode on: every change is then compiled
// and the lines in view are coloured.
#include "editor/editor_loop.hh"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/program.hh"
#include "console/key_code.hh"
#include "editor/redraw.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

enum class Shape { LinesOf32, OneLine };

void fill(TextBuffer& text, Shape shape) {
  const uint16_t length = 65534;
  uint16_t p = 0;
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t ch = 'a' + i % 26;
    if (shape == Shape::LinesOf32 && i % 32 == 31) ch = kSeparator;
    p = text.insert_char(p, ch);
  }
}

struct Bench {
  explicit Bench(Shape shape, bool assist = false) : program(host) {
    program.console.screen.init_video();
    fill(program.editor.text, shape);
    program.editor.state.cursor = program.editor.text.text_length();
    program.editor.assist.on = assist;
  }
  testing::ScriptedHost host;
  Program program;
};

// Runs the loop with the keys of the cycle, one per iteration (or a burst of
// them per iteration).
void run_loop(benchmark::State& state, Shape shape, std::vector<KeyCode> cycle,
              int keys_per_iteration = 1) {
  Bench bench(shape, state.range(1) != 0);
  size_t next = 0;
  bench.host.keys.on_wait = [&] {
    if (!state.KeepRunning()) return;  // nothing queued: the loop ends
    for (int i = 0; i < keys_per_iteration; ++i) bench.host.keys.key(cycle[next++ % cycle.size()]);
  };
  try {
    Program& p = bench.program;
    editor_loop(p.console, p.editor, p.files);
  } catch (const testing::ScriptEnd&) {
  }
  state.counters["text_length"] = bench.program.editor.text.text_length();
}

Shape shape_of(const benchmark::State& state) {
  return state.range(0) == 0 ? Shape::LinesOf32 : Shape::OneLine;
}

// Typing into a full-size text: a character and Backspace in turn, so the
// text stays at 65,534 and 65,535 characters.
void BM_Typing(benchmark::State& state) {
  run_loop(state, shape_of(state), {'x', key::Backspace});
}
void BM_PgDn(benchmark::State& state) {
  run_loop(state, shape_of(state), {key::PgDn});
}
void BM_CtrlPgDn(benchmark::State& state) {
  run_loop(state, shape_of(state), {key::CtrlPgDn});
}
void BM_UpDown(benchmark::State& state) {
  run_loop(state, shape_of(state), {key::Up, key::Down});
}

// 1,000 keys already waiting: each is handled without a redraw, and the
// screen is redrawn once when they are used up.
void BM_Burst1000(benchmark::State& state) {
  run_loop(state, shape_of(state), {'x', key::Backspace}, 1000);
}

// Typing into a program that compiles cleanly (the README's worked example,
// five times over with the labels renamed): with assist mode on, every key
// compiles the whole text, both passes.
void BM_TypingInAProgram(benchmark::State& state) {
  // One copy; # stands for its number.
  constexpr std::string_view kCopy =
      "SYMBOL led# = #\rSYMBOL total# = W#\rEEPROM #0, (3, 1, 4)\r"
      "FOR B# = 0 TO 2 ' rounds\r  READ B#, B8\r  GOSUB flash#\r  total# = total# + B8\r"
      "  DEBUG B#, total#\rNEXT\rflash#: HIGH led# : PAUSE 100 : LOW led#\r  RETURN\r";
  std::string source;
  for (char copy = '0'; copy < '5'; ++copy)
    for (char c : kCopy) source += c == '#' ? copy : c;
  testing::ScriptedHost host;
  Program program(host);
  program.console.screen.init_video();
  TextBuffer& text = program.editor.text;
  for (char c : source) text.insert_char(text.text_length(), c == '\r' ? kSeparator : uint8_t(c));
  // Inside the first FOR line's comment: the program stays clean, and every
  // change still lies within what the compile reads.
  program.editor.state.cursor = 76;
  program.editor.assist.on = state.range(0) != 0;
  const std::vector<KeyCode> cycle{'x', key::Backspace};
  size_t next = 0;
  host.keys.on_wait = [&] {
    if (!state.KeepRunning()) return;
    host.keys.key(cycle[next++ % cycle.size()]);
  };
  try {
    editor_loop(program.console, program.editor, program.files);
  } catch (const testing::ScriptEnd&) {
  }
  if (program.editor.assist.on) {
    state.counters["compiles"] = double(program.assist.compiles());
    // Without errors (its copies after the first follow a RETURN, a warning).
    state.counters["clean"] = program.assist.outcome().ok();
  }
}

// The redraw alone, for comparison with the burst.
void BM_RedrawOnly(benchmark::State& state) {
  Bench bench(shape_of(state), state.range(1) != 0);
  Editor& editor = bench.program.editor;
  editor.state.window_width = 76;
  editor.state.window_height = 21;
  scroll_to_cursor(editor);
  for (auto _ : state) redraw_editor(bench.program.console, editor);
}

// Argument 0: lines of 32 characters; 1: one line of 65,534 characters.
// Argument 1: assist mode off (0) or on (1).
void both_shapes(benchmark::internal::Benchmark* b) {
  for (int assist : {0, 1})
    for (int shape : {0, 1}) b->Args({shape, assist});
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_Typing)->Apply(both_shapes);
BENCHMARK(BM_PgDn)->Apply(both_shapes);
BENCHMARK(BM_CtrlPgDn)->Apply(both_shapes);
BENCHMARK(BM_UpDown)->Apply(both_shapes);
BENCHMARK(BM_Burst1000)->Apply(both_shapes);
BENCHMARK(BM_RedrawOnly)->Apply(both_shapes);
// Argument: assist mode off (0) or on (1).
BENCHMARK(BM_TypingInAProgram)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brimo
