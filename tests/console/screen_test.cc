// The screen: taking it over and giving it back, put_char, the colour sets.
#include <gtest/gtest.h>

#include "console/console.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

TEST(Screen, TakesTheColourScreenOverAndGivesItBackAsItWas) {
  testing::ScriptedDisplay display;  // 80 x 25, colour text mode
  display.grid[5] = {'B', 0x1E};
  Screen screen(display);
  screen.init_video();
  EXPECT_EQ(screen.columns(), 80);
  EXPECT_EQ(screen.rows(), 25);
  EXPECT_TRUE(screen.full_screen());
  EXPECT_EQ(display.border, 0);
  EXPECT_EQ(display.bright_background, 1);
  EXPECT_EQ(display.cursor_start, 0x20);  // hidden
  EXPECT_EQ(screen.colours().bytes, kColourSet.bytes);
  screen.move_to(Column(0), 0);
  screen.set_attr(0x4F);
  screen.put_char('X');
  EXPECT_EQ(display.at(0, 0), (Cell{'X', 0x4F}));
  screen.restore_video();
  EXPECT_FALSE(screen.full_screen());
  EXPECT_EQ(display.cursor_start, 6);
  EXPECT_EQ(display.cursor_end, 7);
  EXPECT_EQ(display.at(0, 0), (Cell{'.', 0x07}));
  EXPECT_EQ(display.at(0, 5), (Cell{'B', 0x1E}));
}

TEST(Screen, RowsAre25WhenThePlatformReportsNoLastRow) {
  testing::ScriptedDisplay display(80, 25);
  display.report_no_last_row();
  Screen screen(display);
  screen.init_video();
  EXPECT_EQ(screen.rows(), 25);
}

TEST(Screen, MonochromeOptionOnAColourDisplay) {
  testing::ScriptedDisplay display;
  Screen screen(display);
  screen.request_mono();
  screen.init_video();
  EXPECT_EQ(screen.colours().bytes, kMonochromeSet.bytes);
  EXPECT_FALSE(screen.mono_adapter());
  EXPECT_EQ(display.border, 0);
  screen.restore_video();
  EXPECT_EQ(display.cursor_start, 6);  // the colour display's cursor shape
  EXPECT_EQ(display.cursor_end, 7);
}

TEST(Screen, MonochromeAdapter) {
  testing::ScriptedDisplay display(80, 25, 7);
  Screen screen(display);
  screen.init_video();
  EXPECT_TRUE(screen.mono_adapter());
  EXPECT_EQ(screen.colours().bytes, kMonochromeSet.bytes);
  EXPECT_EQ(display.border, -1);  // the border is a colour display's
  screen.restore_video();
  EXPECT_EQ(display.cursor_start, 11);
  EXPECT_EQ(display.cursor_end, 12);
}

TEST(Screen, PutCharWrapsFromTheLastCellToTheTopLeft) {
  testing::ScriptedDisplay display;
  Screen screen(display);
  screen.init_video();
  screen.set_attr(0x07);
  screen.move_to(Column(79), 24);
  screen.put_char('a');
  EXPECT_EQ(screen.out_col().value(), 0);
  EXPECT_EQ(screen.out_row(), 0);
  screen.put_char('b');
  EXPECT_EQ(display.at(24, 79).ch, 'a');
  EXPECT_EQ(display.at(0, 0).ch, 'b');
  screen.move_to(Column(79), 3);
  screen.put_char('c');
  EXPECT_EQ(screen.out_col().value(), 0);
  EXPECT_EQ(screen.out_row(), 4);
}

TEST(Screen, EveryByteIsAGlyphInFullScreenAndAConsoleByteBefore) {
  testing::ScriptedDisplay display;
  Screen screen(display);
  screen.put_char('\r');
  screen.put_char(0x04);
  EXPECT_EQ(display.console_output, "\r\x04");
  screen.init_video();
  screen.move_to(Column(0), 1);
  for (int b = 0; b < 32; ++b) screen.put_char(uint8_t(b));
  for (int b = 0; b < 32; ++b) EXPECT_EQ(display.at(1, b).ch, b);
  EXPECT_EQ(display.console_output, "\r\x04");
}

TEST(Screen, PutCellsWritesARowRun) {
  testing::ScriptedDisplay display;
  Screen screen(display);
  screen.init_video();
  Cell run[3] = {{'x', 0x13}, {'y', 0x31}, {'z', 0x13}};
  screen.put_cells(3, Column(1), run, 3);
  EXPECT_EQ(display.text(3, 0, 5), ".xyz.");
  EXPECT_EQ(display.at(3, 2).attr, 0x31);
}

// A display of another size: the rows, the output and the copy taken at the
// start follow it, the copy cut or padded with blank cells, wider or
// narrower, taller or shorter.
TEST(Screen, FollowsANewDisplaySizeWithItsStartupCopy) {
  testing::ScriptedDisplay display(70, 20);
  for (int r = 0; r < 20; ++r)
    for (int c = 0; c < 70; ++c)
      display.grid[size_t(r) * 70 + size_t(c)] = Cell{uint8_t('a' + (r + c) % 26), uint8_t(r)};
  Screen screen(display);
  EXPECT_FALSE(screen.follow_display_size());  // not in full-screen mode yet
  screen.init_video();
  EXPECT_FALSE(screen.follow_display_size());
  struct Size {
    uint8_t columns, rows;
  } sizes[] = {{90, 30}, {64, 16}, {255, 255}, {70, 20}};
  for (const Size& size : sizes) {
    display.resize(size.columns, size.rows);
    ASSERT_TRUE(screen.follow_display_size());
    EXPECT_EQ(screen.columns(), size.columns);
    EXPECT_EQ(screen.rows(), size.rows);
    // The last cell is written where it stands.
    screen.move_to(Column(uint8_t(size.columns - 1)), uint8_t(size.rows - 1));
    screen.set_attr(0x4F);
    screen.put_char('Z');
    EXPECT_EQ(display.at(size.rows - 1, size.columns - 1), (Cell{'Z', 0x4F}));
    EXPECT_EQ(screen.out_col().value(), 0);
    EXPECT_EQ(screen.out_row(), 0);
  }
  // Back at the starting size through smaller ones: what the copy kept of
  // the start comes back, the rest blank.
  display.resize(64, 16);
  ASSERT_TRUE(screen.follow_display_size());
  display.resize(70, 20);
  ASSERT_TRUE(screen.follow_display_size());
  screen.restore_video();
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 70; ++c) {
      Cell want =
          r < 16 && c < 64 ? Cell{uint8_t('a' + (r + c) % 26), uint8_t(r)} : Cell{0x20, 0x07};
      ASSERT_EQ(display.at(r, c), want) << r << "," << c;
    }
  }
}

TEST(ColourTable, RolesAndFramesAsTabled) {
  EXPECT_EQ(kColourSet.attr(ColourRole::DialogText), 0x78);
  EXPECT_EQ(kColourSet.attr(ColourRole::EditSelection), 0xB9);
  EXPECT_EQ(kColourSet.attr(ColourRole::FieldText), 0xF8);
  EXPECT_EQ(kColourSet.attr(ColourRole::ScreenFrame), 0x00);
  EXPECT_EQ(kColourSet.attr(ColourRole::ProgressProgram), 0x4C);
  EXPECT_EQ(kColourSet.frame(FrameChar::Edge), 0xDC);
  EXPECT_EQ(kColourSet.frame(FrameChar::ProgressBack), 0xB1);
  EXPECT_EQ(kMonochromeSet.attr(ColourRole::DialogChoice), 0x70);
  EXPECT_EQ(kMonochromeSet.attr(ColourRole::BoxFrame), 0x0F);
  EXPECT_EQ(kMonochromeSet.frame(FrameChar::TopLeft), 0xDA);
  EXPECT_EQ(kMonochromeSet.frame(FrameChar::ProgressBack), '-');
}

}  // namespace
}  // namespace brimo
