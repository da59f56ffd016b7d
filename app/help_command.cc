#include "app/help_command.hh"

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/key_list.hh"
#include "app/program.hh"
#include "codepage/cp437.hh"
#include "console/key_list_box.hh"
#include "editor/redraw.hh"
#include "help/help_table.hh"

namespace brimo {

namespace {

// No word of the vocabulary is longer.
constexpr size_t kLongestWord = 8;
// The narrowest help box: "Hit any key" and the title beside it.
constexpr int kNarrowest = 20;

struct Line {
  ColourRole role;
  std::string text;
};

// Breaks a text at blanks into lines of at most `width` characters (a word
// longer than that is cut).
void wrap(std::string_view text, int width, ColourRole role, std::vector<Line>& lines) {
  while (!text.empty()) {
    size_t take = text.size();
    if (take > size_t(width)) {
      const size_t blank = text.rfind(' ', size_t(width));
      take = blank == std::string_view::npos || blank == 0 ? size_t(width) : blank;
    }
    lines.push_back({role, std::string(text.substr(0, take))});
    text.remove_prefix(take);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
}

// The help texts are UTF-8; the screen shows code page 437.
std::string on_screen(std::string_view utf8) {
  std::string bytes;
  codepage::cp437_from_utf8(utf8, bytes);
  return bytes;
}

// The widest box that leaves the screen's frame in view.
int widest_box(const Console& console) {
  return std::max(kNarrowest, int(console.screen.columns()) - 8);
}

void show_word_help(Console& console, const help::WordHelp& help) {
  const int most = widest_box(console);
  std::vector<Line> lines;
  std::string_view syntax = help.syntax;
  while (!syntax.empty()) {
    const size_t end = std::min(syntax.find('\n'), syntax.size());
    wrap(on_screen(syntax.substr(0, end)), most, ColourRole::DialogKey, lines);
    syntax.remove_prefix(std::min(end + 1, syntax.size()));
  }
  lines.push_back({ColourRole::DialogText, ""});
  wrap(on_screen(help.summary), most, ColourRole::DialogText, lines);
  int width = kNarrowest;
  for (const Line& l : lines) width = std::max(width, int(l.text.size()));
  const uint8_t w = uint8_t(width);
  const uint8_t h = uint8_t(lines.size() + 2);
  const PlacedRun title[] = {
      {Column(uint8_t(w - 4)), uint8_t(h - 1), ColourRole::TitleText, "Help"}};
  console.open_box(w, h, title);
  for (size_t i = 0; i < lines.size(); ++i) {
    console.at_box(Column(0), uint8_t(i));
    console.set_colour(lines[i].role);
    console.print_text(lines[i].text);
  }
  console.at_box(Column(0), uint8_t(h - 1));
  console.hit_any_key();
}

// The box keeps a row of the screen free above and below it, and its frame
// in view.
void show_key_list(Console& console) {
  const std::span<const KeyListEntry> entries = key_list();
  std::vector<KeyLine> lines;
  lines.reserve(entries.size());
  for (const KeyListEntry& e : entries) lines.push_back({e.keys, e.what});
  show_key_list(console, lines, widest_box(console), int(console.screen.rows()) - 4);
}

}  // namespace

std::string word_at(const TextBuffer& text, uint16_t position, const CaseTables& cases) {
  auto in_word = [&](uint16_t p) {
    return p < text.text_length() && cases.is_word_char(text.char_at(p)).is_word;
  };
  uint16_t p = position;
  if (!in_word(p)) {
    if (p == 0 || !in_word(uint16_t(p - 1))) return {};
    --p;
  }
  uint16_t start = p, end = p;
  while (start > 0 && in_word(uint16_t(start - 1))) --start;
  while (in_word(end)) ++end;
  if (size_t(end - start) > kLongestWord) return {};
  std::string word;
  for (uint16_t q = start; q < end; ++q) word += char(cases.to_upper(text.char_at(q)));
  return word;
}

void help_command(Program& program) {
  Console& console = program.console;
  Editor& editor = program.editor;
  // Keys typed ahead may have left an earlier box standing: the box goes
  // over the editor as it is now.
  redraw_editor(console, editor);
  if (const std::optional<help::WordHelp> help =
          help::word_help(word_at(editor.text, editor.state.cursor, console.cases))) {
    show_word_help(console, *help);
  } else {
    show_key_list(console);
  }
}

}  // namespace brimo
