#include "console/colour_table.hh"

namespace brimo {

const ColourTable kColourSet = {{
    0x78, 0x7F, 0x3F, 0x7E, 0x79, 0x13, 0x31, 0xB9, 0x1B,  // roles 0-8
    0x74, 0xF8, 0xB8, 0x74, 0x7C, 0x71, 0x79, 0x97, 0x7B,  // roles 9-17
    0x00, 0x07, 0x71, 0x10, 0x17, 0x78, 0x71, 0x7F, 0x4C,  // roles 18-26
    0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0xDC, 0xB1,  // frame characters
}};

const ColourTable kMonochromeSet = {{
    0x07, 0x0F, 0x70, 0x0F, 0x07, 0x07, 0x70, 0x70, 0x0F,  // roles 0-8
    0x07, 0x07, 0x70, 0x07, 0x0F, 0x07, 0x0F, 0x70, 0x07,  // roles 9-17
    0x07, 0x07, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x07, 0x0F,  // roles 18-26
    0xDA, 0xBF, 0xC3, 0xB4, 0xC0, 0xD9, 0xB3, 0xC4, 0x2D,  // frame characters
}};

// Comments keep the edit text's own colour (cyan on blue): the long runs of
// a program's text then cost a terminal no more than without assist mode.
// Operators, punctuation and names the compiler does not know are light
// grey; the tokens of errors and of warnings are the runs with backgrounds
// of their own.
const SyntaxColours kSyntaxColourSet = {{
    0x17,  // Plain: light grey
    0x1F,  // Keyword: white
    0x1B,  // Variable: light cyan
    0x1D,  // Constant: light magenta
    0x1E,  // Label: yellow
    0x1A,  // SymbolName: light green
    0x1C,  // String: light red
    0x13,  // Comment: cyan, as EditText
    0x4F,  // Error: white on red
    0x60,  // Warning: black on brown
}};

// The monochrome adapter's readings: 0x0F bold, 0x09 bold and underlined,
// 0x78 reverse and bold. On a colour display (/M) 0x09 shows as light blue
// and 0x78 as dark grey on light grey; plain underline (0x01) would be blue
// on black there, too dark to read, so the program's own names, labels and
// SYMBOL names, share 0x09. A warning's token is 0x71: underlined on the
// adapter, blue on light grey on a colour display, and unlike the cursor and
// the selection (0x70).
const SyntaxColours kSyntaxMonochromeSet = {{
    0x07,  // Plain
    0x0F,  // Keyword: bold
    0x07,  // Variable
    0x07,  // Constant
    0x09,  // Label: bold, underlined
    0x09,  // SymbolName: bold, underlined
    0x07,  // String
    0x07,  // Comment
    0x78,  // Error: reverse, bold
    0x71,  // Warning: underlined (blue on light grey on a colour display)
}};

std::vector<std::vector<uint8_t>> attributes_seen_together(const ColourTable& table) {
  using R = ColourRole;
  // The text of boxes: what every window shows.
  const std::vector<R> box{R::BoxInterior, R::DialogText, R::DialogKey, R::TitleText};
  auto with = [&](std::vector<R> roles) {
    roles.insert(roles.begin(), box.begin(), box.end());
    return roles;
  };
  const std::vector<std::vector<R>> groups{
      // The editor screen and its menu line.
      {R::EditText, R::EditCursor, R::EditSelection, R::EditArrow, R::DialogText, R::DialogKey,
       R::TitleText},
      with({R::ErrorText}),
      with({R::FieldText, R::FieldCursor}),
      with({R::DebugIdle, R::DebugReceive}),
      with({R::DialogChoice}),
      with({R::ProgressOther, R::ProgressProgram}),
      {R::ScreenFrame, R::ScreenTop, R::MenuRule, R::ScreenBottom, R::BoxFrame, R::BoxBottom},
  };
  std::vector<std::vector<uint8_t>> out;
  for (const auto& roles : groups) {
    out.emplace_back();
    for (R r : roles) out.back().push_back(table.attr(r));
  }
  return out;
}

std::vector<uint8_t> own_attributes(const SyntaxColours& syntax, const SteppingColours& stepping) {
  std::vector<uint8_t> out(syntax.bytes.begin(), syntax.bytes.end());
  out.insert(out.end(), stepping.bytes.begin(), stepping.bytes.end());
  return out;
}

// A breakpoint's line in white on red, the statement about to run in white
// on green, one that stopped the module on a fault in white on magenta;
// only the line's own cells take the colour, so a step that moves the mark
// repaints little. Values in black on the pane's grey, changed ones in
// white on cyan.
const SteppingColours kSteppingColourSet = {{
    0x4F,  // BreakpointLine
    0x4F,  // BreakpointMark
    0x2F,  // HereLine
    0x2F,  // HereMark
    0x5F,  // FaultLine
    0x70,  // PaneValue
    0x3F,  // PaneChanged
}};

// Monochrome: a breakpoint is its bright bullet in the margin (the line's
// text keeps its look), the statement about to run bright with its
// pointer; changed values in reverse.
const SteppingColours kSteppingMonochromeSet = {{
    0x07,  // BreakpointLine
    0x0F,  // BreakpointMark
    0x0F,  // HereLine
    0x0F,  // HereMark
    0x0F,  // FaultLine
    0x0F,  // PaneValue
    0x70,  // PaneChanged
}};

}  // namespace brimo
