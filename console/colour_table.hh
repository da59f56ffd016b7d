#pragma once
// The attribute and frame-character set that every part of the program draws
// with, in its colour and its monochrome form.
#include <array>
#include <cstdint>
#include <vector>

#include "text/syntax_role.hh"

namespace brimo {

enum class ColourRole : uint8_t {
  DialogText = 0,
  DialogKey = 1,
  DialogChoice = 2,
  ErrorText = 3,
  TitleText = 4,
  EditText = 5,
  EditCursor = 6,
  EditSelection = 7,
  EditArrow = 8,
  Spare9 = 9,
  FieldText = 10,
  FieldCursor = 11,
  DebugIdle = 12,
  DebugReceive = 13,
  Spare14 = 14,
  Spare15 = 15,
  Spare16 = 16,
  Spare17 = 17,
  ScreenFrame = 18,
  ScreenTop = 19,
  MenuRule = 20,
  ScreenBottom = 21,
  BoxFrame = 22,
  BoxInterior = 23,
  BoxBottom = 24,
  ProgressOther = 25,
  ProgressProgram = 26,
};
inline constexpr int kColourRoles = 27;

// The frame characters, stored after the 27 attributes.
enum class FrameChar : uint8_t {
  TopLeft = 27,
  TopRight,
  TeeLeft,
  TeeRight,
  BottomLeft,
  BottomRight,
  Side,
  Edge,
  ProgressBack,
};

struct ColourTable {
  std::array<uint8_t, 36> bytes;
  uint8_t attr(ColourRole role) const { return bytes[uint8_t(role)]; }
  uint8_t frame(FrameChar f) const { return bytes[uint8_t(f)]; }
};

extern const ColourTable kColourSet;
extern const ColourTable kMonochromeSet;

// Assist mode's attributes of the text by its syntax roles, in force with
// the colour table of the same set. The colour set keeps the edit text's
// blue background; the monochrome set has bold, underline and reverse.
struct SyntaxColours {
  std::array<uint8_t, kSyntaxRoles> bytes;
  uint8_t attr(SyntaxRole role) const { return bytes[uint8_t(role)]; }
};

extern const SyntaxColours kSyntaxColourSet;
extern const SyntaxColours kSyntaxMonochromeSet;

// The table's attributes by where they are seen together (the editor
// screen, each kind of window, the frames), the most seen first: a display
// with few colours keeps pairs that are seen together apart.
std::vector<std::vector<uint8_t>> attributes_seen_together(const ColourTable& table);

// The attributes of stepping through a program, in force with the colour
// table of the same set: the lines with breakpoints and the line of the
// statement the program runs next (its text and the mark in the margin),
// and the variables' values in the pane, changed ones apart.
enum class StepRole : uint8_t {
  BreakpointLine,
  BreakpointMark,
  HereLine,
  HereMark,
  FaultLine,
  PaneValue,
  PaneChanged,
};
inline constexpr int kStepRoles = 7;

struct SteppingColours {
  std::array<uint8_t, kStepRoles> bytes;
  uint8_t attr(StepRole role) const { return bytes[uint8_t(role)]; }
};

extern const SteppingColours kSteppingColourSet;
extern const SteppingColours kSteppingMonochromeSet;

// The attributes whose colours are the program's own choice: the syntax
// roles' and stepping's.
std::vector<uint8_t> own_attributes(const SyntaxColours& syntax, const SteppingColours& stepping);

// The margin's glyphs: a bullet for a breakpoint, a pointer for the
// statement the program runs next.
inline constexpr uint8_t kBreakpointGlyph = 0x07;
inline constexpr uint8_t kHereGlyph = 0x10;

}  // namespace brimo
