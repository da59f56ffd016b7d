// The PC character set as the terminal shows it, checked against the code
// page written out as it prints: one row of 32 glyphs per line.
#include "terminal/cp437.hh"

#include <gtest/gtest.h>

#include <string_view>

namespace brimo::terminal {
namespace {

// Byte 0 shows blank; 0xFF is the no-break space.
// clang-format off
constexpr std::u32string_view kCodePage =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"  // 00
    U" !\"#$%&'()*+,-./0123456789:;<=>?"  // 20
    U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 40
    U"`abcdefghijklmnopqrstuvwxyz{|}~⌂"  // 60
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"  // 80
    U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"  // A0
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"  // C0
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"  // E0
    ;
// clang-format on

TEST(Cp437, EveryByteHasItsCodePageGlyph) {
  ASSERT_EQ(kCodePage.size(), 256u);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(cp437_glyph(uint8_t(b)), kCodePage[size_t(b)]) << "byte 0x" << std::hex << b;
}

TEST(Cp437, TypedGlyphsComeBackAsTheirBytes) {
  for (int b = 0x20; b < 0x100; ++b) {
    std::optional<uint8_t> back = cp437_byte(kCodePage[size_t(b)]);
    if (b == 0x20 || b == 0x7F) continue;  // ⌂ would read as Ctrl-Backspace
    ASSERT_TRUE(back.has_value()) << "byte 0x" << std::hex << b;
    EXPECT_EQ(*back, b) << "byte 0x" << std::hex << b;
  }
  EXPECT_FALSE(cp437_byte(U'\u263A').has_value());  // a control byte's glyph types nothing
  EXPECT_FALSE(cp437_byte(U'\u2302').has_value());
  EXPECT_FALSE(cp437_byte(U'\u20AC').has_value());  // the euro sign has no byte
}

// Without UTF-8 or line drawing, the box characters keep their shape in ASCII:
// a straight line as a line, every corner, tee and cross as a plus.
TEST(Cp437, BoxCharactersInAsciiKeepTheirShape) {
  for (int b = 0xB3; b <= 0xDA; ++b) {
    char32_t g = kCodePage[size_t(b)];
    char want = (g == U'\u2502' || g == U'\u2551') ? '|'
                : g == U'\u2500'                   ? '-'
                : g == U'\u2550'                   ? '='
                                                   : '+';
    EXPECT_EQ(cp437_ascii(uint8_t(b)), want) << "byte 0x" << std::hex << b;
  }
}

TEST(Cp437, AsciiStandInsArePrintable) {
  for (int b = 0; b < 256; ++b) {
    char a = cp437_ascii(uint8_t(b));
    EXPECT_TRUE(a >= 0x20 && a < 0x7F) << "byte 0x" << std::hex << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(a, char(b));
    }
  }
}

}  // namespace
}  // namespace brimo::terminal
