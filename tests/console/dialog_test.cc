// Boxes and the two text formats, cell by cell.
#include <gtest/gtest.h>

#include <string>

#include "console/console.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

struct DialogFixture : ::testing::Test {
  void start(bool mono = false) {
    if (mono) console.screen.request_mono();
    console.screen.init_video();
  }
  const Cell& at(int row, int col) { return host.screen.at(row, col); }
  uint8_t role(ColourRole r) { return console.screen.colours().attr(r); }

  testing::ScriptedHost host;
  Console console{host.display(), host.keyboard(), host.system()};
};

TEST_F(DialogFixture, BoxOf32By5InColour) {
  start();
  console.open_box(32, 5, {});
  EXPECT_EQ(console.box.origin_col.value(), 24);
  EXPECT_EQ(console.box.origin_row, 11);
  // Frame: columns 22 to 57, rows 10 to 16; nothing outside it.
  EXPECT_EQ(at(10, 21).ch, '.');
  EXPECT_EQ(at(10, 58).ch, '.');
  EXPECT_EQ(at(9, 30).ch, '.');
  EXPECT_EQ(at(17, 30).ch, '.');
  const uint8_t frame = 0x17, interior = 0x78, bottom = 0x71;
  for (int c = 22; c <= 57; ++c) {
    bool side = c == 22 || c == 57;
    EXPECT_EQ(at(10, c), (Cell{uint8_t(side ? 0x20 : 0xDC), frame})) << c;  // top edge
    for (int r : {11, 12, 13, 15}) {                                        // interior rows
      EXPECT_EQ(at(r, c), (Cell{0x20, side ? frame : interior})) << r << "," << c;
    }
    EXPECT_EQ(at(14, c), (Cell{uint8_t(side ? 0x20 : 0xC4), side ? frame : interior})) << c;
    EXPECT_EQ(at(16, c), (Cell{uint8_t(side ? 0x20 : 0xDC), side ? frame : bottom})) << c;
  }
}

TEST_F(DialogFixture, BoxGeometryFromTheScreenCentre) {
  start();
  console.open_box(20, 3, {});
  EXPECT_EQ(console.box.origin_col.value(), 30);
  EXPECT_EQ(console.box.origin_row, 12);
  EXPECT_EQ(at(11, 28).attr, 0x17);
  EXPECT_EQ(at(15, 51).attr, 0x17);
  EXPECT_EQ(at(11, 27).ch, '.');
  EXPECT_EQ(at(15, 52).ch, '.');
  console.open_box(21, 3, {});
  EXPECT_EQ(console.box.origin_col.value(), 30);
}

TEST_F(DialogFixture, MonochromeBoxIsASingleLineFrame) {
  start(true);
  console.open_box(20, 3, {});
  // Rows 11 to 15: top, content, separator, hints, bottom.
  EXPECT_EQ(host.screen.text(11, 28, 24), "\xDA" + std::string(22, '\xC4') + "\xBF");
  EXPECT_EQ(host.screen.text(12, 28, 24), "\xB3" + std::string(22, ' ') + "\xB3");
  EXPECT_EQ(host.screen.text(13, 28, 24), "\xC3" + std::string(22, '\xC4') + "\xB4");
  EXPECT_EQ(host.screen.text(15, 28, 24), "\xC0" + std::string(22, '\xC4') + "\xD9");
  EXPECT_EQ(at(11, 28).attr, 0x0F);
  EXPECT_EQ(at(12, 30).attr, 0x0F);
}

TEST_F(DialogFixture, PlacedTextsAndTheirColours) {
  start();
  const PlacedRun texts[] = {
      {Column(0), 0, ColourRole::DialogText, "Save first?   "},
      {Column(14), 0, ColourRole::DialogKey, "Y"},
      {Column(15), 0, ColourRole::DialogText, "es/"},
      {Column(5), 2, ColourRole::DialogKey, ""},
      {Column(16), 2, ColourRole::TitleText, "Quit"},
  };
  console.open_box(20, 3, texts);
  EXPECT_EQ(host.screen.text(12, 30, 18), "Save first?   Yes/");
  EXPECT_EQ(at(12, 30).attr, role(ColourRole::DialogText));
  EXPECT_EQ(at(12, 44).attr, role(ColourRole::DialogKey));
  EXPECT_EQ(at(12, 45).attr, role(ColourRole::DialogText));
  EXPECT_EQ(host.screen.text(14, 46, 4), "Quit");
  EXPECT_EQ(at(14, 46).attr, role(ColourRole::TitleText));
  // The empty entry printed nothing.
  EXPECT_EQ(at(14, 35).ch, ' ');
  // The last colour stays in force: a plain text after it is a title's colour.
  console.at_box(Column(0), 0);
  console.print_text("ab");
  EXPECT_EQ(at(12, 30), (Cell{'a', role(ColourRole::TitleText)}));
  EXPECT_EQ(console.screen.out_col().value(), 32);
  // Runs one after the other, each in its own colour.
  console.at_box(Column(0), 0);
  const TextRun runs[] = {{ColourRole::DialogKey, "c"}, {ColourRole::ErrorText, "d"}};
  console.print_inline(runs);
  EXPECT_EQ(at(12, 30), (Cell{'c', role(ColourRole::DialogKey)}));
  EXPECT_EQ(at(12, 31), (Cell{'d', role(ColourRole::ErrorText)}));
}

TEST_F(DialogFixture, SpacesRepeatsAndTheErrorLine) {
  start();
  console.open_box(32, 3, {});
  console.at_box(Column(0), 0);
  console.set_colour(ColourRole::TitleText);
  console.print_spaces(0);
  EXPECT_EQ(console.screen.attr(), role(ColourRole::TitleText));
  console.print_error("Internal buffer overflow");
  EXPECT_EQ(host.screen.text(12, 24, 32), "ERROR \x04 Internal buffer overflow");
  for (int c = 24; c < 56; ++c) EXPECT_EQ(at(12, c).attr, role(ColourRole::ErrorText)) << c;
  EXPECT_EQ(at(12, 56).attr, role(ColourRole::BoxInterior));
  console.at_box(Column(0), 2);
  console.print_spaces(3);
  EXPECT_EQ(console.screen.attr(), role(ColourRole::DialogText));
  console.repeat_char(0xB1, 4);
  EXPECT_EQ(host.screen.text(14, 24, 7), "   \xB1\xB1\xB1\xB1");
}

TEST_F(DialogFixture, ConsoleTextsGoToTheConsoleBeforeFullScreen) {
  console.print_text("ab\r\nc");
  EXPECT_EQ(host.screen.console_output, "ab\r\nc");
}

}  // namespace
}  // namespace brimo
