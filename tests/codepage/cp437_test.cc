// The PC character set as text outside the program holds it, checked against the code
// page written out as it prints: one row of 32 glyphs per line.
#include "codepage/cp437.hh"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace brimo::codepage {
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

// Text crosses between the code page and UTF-8 character for character: a
// name typed in the program is the same name on the disk, and back.
TEST(Cp437, TextBetweenTheCodePageAndUtf8) {
  const struct {
    std::string_view cp437;
    std::string_view utf8;
  } cases[] = {
      {"PROG.BAS", "PROG.BAS"},
      {"\x84PFEL.BAS", "\u00e4PFEL.BAS"},      // ä
      {"\x8EPFEL.BAS", "\u00c4PFEL.BAS"},      // Ä
      {"\x9A\xE1\xFF", "\u00dc\u00df\u00a0"},  // Ü ß no-break space
      {"\xB0\xDB", "\u2591\u2588"},            // ░ █
      {"a\x7F\x01", "a\x7F\x01"},              // ASCII, controls included, as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_from_cp437(c.cp437), c.utf8) << c.utf8;
    std::string back;
    EXPECT_TRUE(cp437_from_utf8(c.utf8, back)) << c.utf8;
    EXPECT_EQ(back, c.cp437) << c.utf8;
  }
  for (int b = 0x80; b < 0x100; ++b) {
    const std::string one(1, char(b));
    std::string back;
    EXPECT_TRUE(cp437_from_utf8(utf8_from_cp437(one), back)) << "byte 0x" << std::hex << b;
    EXPECT_EQ(back, one) << "byte 0x" << std::hex << b;
  }
}

TEST(Cp437, Utf8WithoutACodePageByteBecomesAQuestionMark) {
  const struct {
    std::string_view utf8;
    std::string_view cp437;
  } cases[] = {
      {"\u20AC.BAS", "?.BAS"},      // the euro sign is not in the page
      {"\u65E5\u672C", "??"},       // nor is CJK
      {"\xE9t\xE9", "?t?"},         // Latin-1 bytes, not UTF-8
      {"\xC3", "?"},                // a character cut off
      {"\xC0\x80", "??"},           // an overlong NUL
      {"\xED\xA0\x80", "???"},      // a surrogate
      {"\xF0\x9F\x98\x80x", "?x"},  // a character beyond 0xFFFF
      {"\u263A", "?"},              // a control byte's glyph stands for nothing
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_FALSE(cp437_from_utf8(c.utf8, out)) << c.cp437;
    EXPECT_EQ(out, c.cp437);
  }
}

}  // namespace
}  // namespace brimo::codepage
