// Assist mode after any run of edits and views: what the compiler behind it
// shows (the note, the roles of the lines in view) is what a fresh one shows
// for the same text, whatever it kept from before (the string states at
// line starts, a first-pass error that a change lay beyond).
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/assist_mode.hh"
#include "editor/text_buffer.hh"

namespace {

using brimo::Assist;
using brimo::AssistNote;

bool same_note(const AssistNote& a, const AssistNote& b) {
  return a.kind == b.kind && a.message == b.message && a.line == b.line && a.column == b.column &&
         a.others == b.others && a.more_beyond == b.more_beyond &&
         a.program_bytes == b.program_bytes && a.data_bytes == b.data_bytes &&
         a.free_bytes == b.free_bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const brimo::CaseTables cases = brimo::case_tables_for(437);
  static auto text = std::make_unique<brimo::TextBuffer>();
  static auto kept = std::make_unique<Assist>();
  static auto anew = std::make_unique<Assist>();
  auto assist = std::make_unique<brimo::CompilerAssist>(cases);
  static const uint8_t kNothing[1] = {0};
  text->assign(kNothing, 0);
  // Each step: an edit or a view, four bytes.
  for (size_t i = 0; i + 4 <= size; i += 4) {
    const uint8_t op = data[i];
    const uint16_t length = text->text_length();
    const uint16_t at = uint16_t((data[i + 1] | data[i + 2] << 8) % (length + 1));
    uint16_t top = text->line_start(at);
    uint16_t rows = uint16_t(1 + data[i + 3] % 24);
    switch (op % 4) {
      case 0:
      case 1: {
        // Source-like bytes: the separator, quotes, apostrophes, colons.
        static const uint8_t kBytes[] = "\0\"':,$%HIGH 1 REM DEBUG B0 x SYMBOL = GOTO\t";
        const uint8_t ch = kBytes[data[i + 3] % (sizeof kBytes - 1)];
        if (length < 4000) text->insert_char(at, ch);
        break;
      }
      case 2:
        if (at < length) text->delete_char(at);
        break;
      default:
        break;  // a new view only
    }
    top = text->line_start(std::min(top, text->text_length()));
    const uint16_t cursor = std::min(at, text->text_length());
    assist->describe(*text, top, rows, cursor, *kept);
    brimo::CompilerAssist fresh(cases);
    fresh.describe(*text, top, rows, cursor, *anew);
    if (!same_note(kept->note, anew->note)) std::abort();
    if (kept->cursor_place.line != anew->cursor_place.line ||
        kept->cursor_place.column != anew->cursor_place.column)
      std::abort();
    // The lines in view, their line ends included.
    uint16_t p = top;
    for (uint16_t r = 0; r < rows; ++r) {
      const uint16_t end = text->line_end(p);
      for (uint32_t q = p; q <= end; ++q)
        if (kept->roles[q] != anew->roles[q]) std::abort();
      if (end == text->text_length()) break;
      p = uint16_t(end + 1);
    }
  }
  return 0;
}
