#include "editor/go_to_line.hh"

#include <algorithm>
#include <array>
#include <string>

#include "console/line_field.hh"

namespace brimo {

namespace {

constexpr uint8_t kFieldCells = 11;  // "65535:65535"

constexpr PlacedRun kLineBox[] = {
    {Column(0), 0, ColourRole::DialogText, "Line or LINE:COLUMN"},
    {Column(0), 4, ColourRole::DialogKey, "ENTER"},
    {Column(5), 4, ColourRole::DialogText, " Go   "},
    {Column(11), 4, ColourRole::DialogKey, "ESC"},
    {Column(14), 4, ColourRole::DialogText, " Cancel"},
    {Column(23), 4, ColourRole::TitleText, "Line"},
};
constexpr uint8_t kBoxWidth = 27;

// Digits with blanks around them; at most 5 digits.
std::optional<uint32_t> number(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty() || s.size() > 5) return std::nullopt;
  uint32_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + uint32_t(c - '0');
  }
  if (n == 0) return std::nullopt;
  return n;
}

}  // namespace

std::optional<TextPlace> parse_place(std::string_view typed) {
  const size_t colon = typed.find(':');
  const std::optional<uint32_t> line = number(typed.substr(0, colon));
  if (!line) return std::nullopt;
  if (colon == std::string_view::npos) return TextPlace{*line, 1};
  const std::optional<uint32_t> column = number(typed.substr(colon + 1));
  if (!column) return std::nullopt;
  return TextPlace{*line, *column};
}

uint16_t position_of(const TextBuffer& text, TextPlace place) {
  const uint16_t start = line_position(text, place.line);
  const uint16_t end = text.line_end(start);
  return uint16_t(std::min<uint32_t>(start + (place.column - 1), end));
}

void go_to_line(Console& console, Editor& editor) {
  // Offered: what assist mode's menu line names, else the cursor's line.
  const AssistNote& note = editor.assist.note;
  const bool named =
      editor.assist.on && note.line != 0 &&
      (note.kind == AssistNote::Kind::Error || note.kind == AssistNote::Kind::Warning);
  const std::string offered = named
                                  ? std::to_string(note.line) + ":" + std::to_string(note.column)
                                  : std::to_string(place_of(editor.text, editor.state.cursor).line);
  std::array<uint8_t, kFieldCells + 1> field{};
  std::copy_n(offered.begin(), std::min<size_t>(offered.size(), kFieldCells), field.begin());

  console.open_box(kBoxWidth, 5, kLineBox);
  console.at_box(Column(0), 2);
  if (edit_field(console, field.data(), kFieldCells, FieldMode::Text) == FieldResult::Cancelled)
    return;
  const std::optional<TextPlace> place =
      parse_place(std::string_view(reinterpret_cast<const char*>(field.data())));
  if (!place) return;
  EditorState& state = editor.state;
  state.cursor = position_of(editor.text, *place);
  state.selection_count = 0;
  state.goal_column_valid = false;
}

}  // namespace brimo
