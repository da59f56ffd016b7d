// brimoc dump's source form of each instruction, and its layout.
#include "simulator/image_dump.hh"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixtures/image_builder.hh"

namespace brimo::sim {
namespace {

using test::ImageBuilder;
using I = image::Instruction;
namespace var = test::var;

// The text of the instruction line at bit 19, without its address comment.
std::string first_line(const image::Bytes& image, const DebugTable* debug = nullptr) {
  const std::string text = dump_image(image, debug);
  size_t start = text.find('\n') + 1;
  std::string line = text.substr(start, text.find('\n', start) - start);
  line = line.substr(0, line.rfind(" ' "));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

struct DumpCase {
  std::string name;
  std::function<void(ImageBuilder&)> program;
  std::string line;
};

void PrintTo(const DumpCase& c, std::ostream* os) {
  *os << c.name;
}

class DumpLines : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DumpLines, ShowTheSourceForm) {
  ImageBuilder p;
  GetParam().program(p);
  EXPECT_EQ(first_line(p.finish()), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Instructions, DumpLines,
    ::testing::Values(
        DumpCase{"High", [](ImageBuilder& p) { p.op(I::High).k(5); }, "        HIGH 5"},
        DumpCase{"LowOfAVariable", [](ImageBuilder& p) { p.op(I::Low).v(var::b(0)); },
                 "        LOW B0"},
        DumpCase{"Pwm", [](ImageBuilder& p) { p.op(I::Pwm).k(1).k(200).v(var::w(3)); },
                 "        PWM 1, 200, W3"},
        DumpCase{"Pot", [](ImageBuilder& p) { p.op(I::Pot).k(0).k(66).var(var::b(13)); },
                 "        POT 0, 66, B13"},
        DumpCase{"Pulsin", [](ImageBuilder& p) { p.op(I::Pulsin).k(7).k(0).var(var::kPort); },
                 "        PULSIN 7, 0, PORT"},
        DumpCase{"Read",
                 [](ImageBuilder& p) {
                   const uint16_t f = p.begin_next(I::Read);
                   p.k(300).var(var::bit(15));
                   p.end_next(f);
                 },
                 "        READ 300, BIT15"},
        DumpCase{"Write",
                 [](ImageBuilder& p) {
                   const uint16_t f = p.begin_next(I::Write);
                   p.k(1).v(var::pin(3));
                   p.end_next(f);
                 },
                 "        WRITE 1, PIN3"},
        DumpCase{
            "Lookdown",
            [](ImageBuilder& p) {
              p.op(I::Lookdown).v(var::b(0)).var(var::b(1)).k(1).bits(1, 1).k(65535).bits(1, 0);
            },
            "        LOOKDOWN B0, (1, 65535), B1"},
        DumpCase{"Lookup",
                 [](ImageBuilder& p) { p.op(I::Lookup).k(0).var(var::kDirs).k(9).bits(1, 0); },
                 "        LOOKUP 0, (9), DIRS"},
        DumpCase{"Random", [](ImageBuilder& p) { p.op(I::Random).var(var::w(6)); },
                 "        RANDOM W6"},
        DumpCase{"Button",
                 [](ImageBuilder& p) {
                   p.op(I::Button).k(0).k(1).k(255).k(10).var(var::b(2)).k(0).addr(19);
                 },
                 "L19:    BUTTON 0, 1, 255, 10, B2, 0, L19"},
        DumpCase{"SoundWritesNoteBeforeDuration",
                 [](ImageBuilder& p) {
                   p.op(I::Sound).k(1).k(10).k(100).bits(1, 1).k(20).k(50).bits(1, 0);
                 },
                 "        SOUND 1, (100, 10, 50, 20)"},
        DumpCase{
            "Serout",
            [](ImageBuilder& p) {
              p.op(I::Serout).k(0).k(4).k(65).bits(1, 0).bits(1, 1).v(var::b(0)).bits(1, 1).bits(1,
                                                                                                 0);
            },
            "        SEROUT 0, 4, (65, #B0)"},
        DumpCase{"SerinPlain",
                 [](ImageBuilder& p) {
                   p.op(I::Serin)
                       .k(0)
                       .k(4)
                       .bits(1, 0)
                       .bits(1, 0)
                       .var(var::b(0))
                       .bits(1, 1)
                       .bits(1, 1)
                       .var(var::b(1))
                       .bits(1, 0);
                 },
                 "        SERIN 0, 4, B0, #B1"},
        DumpCase{"SerinQualifiers",
                 [](ImageBuilder& p) {
                   p.op(I::Serin).k(0).k(4).bits(1, 1).k(65);
                   p.addr(uint16_t(p.here() + 11));
                   p.bits(1, 1).k(66).bits(1, 0).bits(1, 1).bits(1, 1).var(var::w(0)).bits(1, 0);
                 },
                 "        SERIN 0, 4, (65, 66), #W0"},
        DumpCase{"SerinQualifiersOnly",
                 [](ImageBuilder& p) {
                   p.op(I::Serin).k(0).k(4).bits(1, 1).k(65);
                   p.addr(uint16_t(p.here() + 11));
                   p.bits(1, 0).bits(1, 0);
                 },
                 "        SERIN 0, 4, (65)"},
        DumpCase{
            "LetPlain",
            [](ImageBuilder& p) {
              p.op(I::Let).v(var::b(1)).var(var::b(0)).bits(4, 1).bits(1, 1).k(5).bits(4, 3).bits(
                  1, 0);
            },
            "        B0 = B1 + 5"},
        DumpCase{"LetDestinationFirst",
                 [](ImageBuilder& p) { p.op(I::Let).k(5).var(var::b(0)).bits(4, 3).bits(1, 0); },
                 "        B0 = B0 + 5"},
        DumpCase{"LetNegative",
                 [](ImageBuilder& p) { p.op(I::Let).k(5).var(var::w(1)).bits(4, 0).bits(1, 0); },
                 "        W1 = -5"},
        DumpCase{"LetEveryOperator",
                 [](ImageBuilder& p) {
                   p.op(I::Let).k(1).var(var::w(0)).bits(4, 1);
                   for (int op = 2; op < 16; ++op) p.bits(1, 1).k(2).bits(4, uint32_t(op));
                   p.bits(1, 0);
                 },
                 "        W0 = 1 - 2 + 2 * 2 ** 2 // 2 / 2 &/ 2 & 2 |/ 2 | 2 ^/ 2 ^ 2 MIN 2 MAX 2"},
        DumpCase{"IfChain",
                 [](ImageBuilder& p) {
                   p.op(I::If).k(5).var(var::b(0)).bits(5, 0x11).k(2).var(var::b(1)).bits(5, 0x1A);
                   p.v(var::b(3)).var(var::b(2)).bits(5, 0x04).addr(19);
                 },
                 "L19:    IF B0 < 5 AND B1 > 2 OR B2 = B3 THEN L19"},
        DumpCase{
            "IfEveryComparison",
            [](ImageBuilder& p) {
              p.op(I::If);
              for (int c = 1; c <= 6; ++c)
                p.k(1).var(var::b(0)).bits(5, uint32_t(c | (c < 6 ? 0x10 : 0)));
              p.addr(19);
            },
            "L19:    IF B0 < 1 AND B0 > 1 AND B0 <> 1 AND B0 = 1 AND B0 <= 1 AND B0 >= 1 THEN L19"},
        DumpCase{"Branch",
                 [](ImageBuilder& p) {
                   p.op(I::Branch).v(var::b(0)).addr(19).bits(1, 1).addr(19).bits(1, 0);
                 },
                 "L19:    BRANCH B0, (L19, L19)"},
        DumpCase{"Nap",
                 [](ImageBuilder& p) {
                   const uint16_t f = p.begin_next(I::Nap);
                   p.k(4);
                   p.end_next(f);
                 },
                 "        NAP 4"},
        DumpCase{"ReturnAndEnd", [](ImageBuilder& p) { p.op(I::Return); }, "        RETURN"},
        DumpCase{"UnpairedNextIsAComment",
                 [](ImageBuilder& p) {
                   p.op(I::Next).k(1).var(var::b(0)).bits(1, 1).k(9).k(1).addr(40);
                 },
                 "        ' NEXT B0  (loop at L40, no FOR)"}),
    [](const ::testing::TestParamInfo<DumpCase>& info) { return info.param.name; });

TEST(Dump, ForPairsWithItsNext) {
  for (bool up : {true, false}) {
    ImageBuilder p;
    p.op(I::For).k(10).var(var::b(0));
    const uint16_t body = p.here();
    p.op(I::Toggle).k(1);
    p.op(I::Next).k(up ? 1 : 2).var(var::b(0)).bits(1, up);
    if (up)
      p.k(20).k(10);
    else
      p.k(10).k(0);
    p.addr(body);
    const std::string text = dump_image(p.finish(), nullptr);
    EXPECT_NE(text.find(up ? "FOR B0 = 10 TO 20 " : "FOR B0 = 10 TO 0 STEP - 2 "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("        NEXT B0 "), std::string::npos) << text;
  }
}

TEST(Dump, WholeLayoutOfASmallProgram) {
  ImageBuilder p;
  const uint16_t call = p.gosub_forward();
  p.op(I::End);
  p.patch(call, 11, p.here());
  p.op(I::High).k(1);
  p.op(I::Return);
  image::Bytes image = p.finish();
  image[255] = 7;   // EEPROM location 0
  image[245] = 65;  // locations 10 and 11
  image[244] = 66;
  EXPECT_EQ(dump_image(image, nullptr),
            "' data limit 246, gosub_table at bit 63, 1 GOSUB\n"
            "        GOSUB L44                                ' 19\n"
            "        END                                      ' 39\n"
            "L44:    HIGH 1                                   ' 44\n"
            "        RETURN                                   ' 53\n"
            "        ' END  (added by the compiler)           ' 58\n"
            "' gosub_table: 0 L39\n"
            "' EEPROM data below location 246:\n"
            "EEPROM 0, (7)\n"
            "EEPROM 10, (65, 66)\n");
}

TEST(Dump, DebugItemsComeFromTheDescriptor) {
  ImageBuilder p;
  p.debug();
  image::Bytes image = p.finish();
  DebugTable table;
  const uint8_t store[] = {35,  0,   4,   0,  // key 35, descriptor at 4
                           1,   3,   'B', '0', ' ', '=', ' ', 4, 34,  0,   ' ',       // CLS, B0
                           3,   'W', '1', ' ', '=', ' ', '$', 4, 52,  1,   ' ',       // $W1
                           3,   'B', '1', ' ', '=', ' ', '"', 4, 35,  3,   '"', ' ',  // @B1
                           '%', 4,   32,  2,   ' ', 4,   35,  3, 'H', 'i', ':', 2,
                           4,   34,  0,   ' ', 0};
  std::copy(std::begin(store), std::end(store), table.store.begin());
  table.entry_count = 1;
  EXPECT_EQ(first_line(image, &table),
            "        DEBUG CLS, B0, $W1, @B1, #%PINS, #@B1, \"Hi:\", CR, #B0");
  EXPECT_EQ(first_line(image), "        DEBUG CR");
}

TEST(Dump, UndecodableFieldEndsTheListing) {
  ImageBuilder p;
  p.op(I::High).k(1).op(I::Random).var(51);
  const std::string text = dump_image(p.finish(), nullptr);
  EXPECT_NE(text.find("' undecodable variable code at bit 28\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace brimo::sim
