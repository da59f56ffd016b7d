#pragma once
// 16-bit key codes: 0x00cc for a key that delivers the character cc, 0x01ss for
// a key that delivers only the scan code ss, 0x02ss for it with Shift held.
// Backspace (and every key that delivers the character 8) is 0x0108 / 0x0208.
#include <cstdint>

namespace brimo {

using KeyCode = uint16_t;

constexpr KeyCode make_key_code(uint8_t ch, uint8_t scan, bool shift) {
  if (ch == 0) return KeyCode((shift ? 0x0200 : 0x0100) + scan);
  if (ch == 8) return shift ? 0x0208 : 0x0108;
  return ch;
}

constexpr bool is_printable(KeyCode code) {
  return code >= 0x0020 && code <= 0x00FF && code != 0x007F;
}

// The key codes the program binds.
namespace key {
// Not a key: what the editor's key wait returns when there is news it must
// be told of (the module has stopped on a fault). No keyboard delivers the
// code 0x0000.
inline constexpr KeyCode News = 0x0000;
inline constexpr KeyCode Tab = 0x0009;
inline constexpr KeyCode CtrlEnter = 0x000A;
inline constexpr KeyCode Enter = 0x000D;
inline constexpr KeyCode CtrlY = 0x0019;
inline constexpr KeyCode CtrlZ = 0x001A;
inline constexpr KeyCode Esc = 0x001B;
inline constexpr KeyCode Space = 0x0020;
inline constexpr KeyCode CtrlBackspace = 0x007F;
inline constexpr KeyCode Backspace = 0x0108;
inline constexpr KeyCode ShiftBackspace = 0x0208;
inline constexpr KeyCode AltQ = 0x0110;
inline constexpr KeyCode AltW = 0x0111;
inline constexpr KeyCode AltE = 0x0112;
inline constexpr KeyCode AltR = 0x0113;
inline constexpr KeyCode AltT = 0x0114;
inline constexpr KeyCode AltY = 0x0115;
inline constexpr KeyCode AltU = 0x0116;
inline constexpr KeyCode AltI = 0x0117;
inline constexpr KeyCode AltO = 0x0118;
inline constexpr KeyCode AltP = 0x0119;
inline constexpr KeyCode AltA = 0x011E;
inline constexpr KeyCode AltS = 0x011F;
inline constexpr KeyCode AltD = 0x0120;
inline constexpr KeyCode AltF = 0x0121;
inline constexpr KeyCode AltG = 0x0122;
inline constexpr KeyCode AltH = 0x0123;
inline constexpr KeyCode AltL = 0x0126;
inline constexpr KeyCode AltZ = 0x012C;
inline constexpr KeyCode AltX = 0x012D;
inline constexpr KeyCode AltC = 0x012E;
inline constexpr KeyCode AltV = 0x012F;
inline constexpr KeyCode AltB = 0x0130;
inline constexpr KeyCode AltN = 0x0131;
inline constexpr KeyCode AltM = 0x0132;
inline constexpr KeyCode F1 = 0x013B;
inline constexpr KeyCode F4 = 0x013E;
inline constexpr KeyCode F5 = 0x013F;
inline constexpr KeyCode F6 = 0x0140;
inline constexpr KeyCode F7 = 0x0141;
inline constexpr KeyCode F8 = 0x0142;
inline constexpr KeyCode F9 = 0x0143;
inline constexpr KeyCode ShiftF8 = 0x025B;
inline constexpr KeyCode CtrlF2 = 0x015F;
inline constexpr KeyCode CtrlF8 = 0x0165;
inline constexpr KeyCode Home = 0x0147;
inline constexpr KeyCode Up = 0x0148;
inline constexpr KeyCode PgUp = 0x0149;
inline constexpr KeyCode Left = 0x014B;
inline constexpr KeyCode Right = 0x014D;
inline constexpr KeyCode End = 0x014F;
inline constexpr KeyCode Down = 0x0150;
inline constexpr KeyCode PgDn = 0x0151;
inline constexpr KeyCode Ins = 0x0152;
inline constexpr KeyCode Del = 0x0153;
inline constexpr KeyCode CtrlLeft = 0x0173;
inline constexpr KeyCode CtrlRight = 0x0174;
inline constexpr KeyCode CtrlPgDn = 0x0176;
inline constexpr KeyCode CtrlPgUp = 0x0184;
// With Shift held: the same scan code under 0x02.
constexpr KeyCode shifted(KeyCode code) {
  return KeyCode(0x0200 | (code & 0xFF));
}
}  // namespace key

}  // namespace brimo
