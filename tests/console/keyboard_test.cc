// Key codes as the keyboard delivers them, the key waits, and dispatch.
#include <gtest/gtest.h>

#include "console/console.hh"
#include "console/dispatch_table.hh"
#include "testing/scripted.hh"

namespace brimo {
namespace {

TEST(KeyCode, FormedFromCharacterScanCodeAndShift) {
  struct {
    uint8_t ch, scan;
    bool shift;
    KeyCode code;
  } cases[] = {
      {'a', 0x1E, false, 0x0061},  {'A', 0x1E, true, 0x0041},    // Shift only changes the character
      {0x0D, 0x1C, false, 0x000D}, {0x0A, 0x1C, false, 0x000A},  // Enter, Ctrl-Enter
      {0x1B, 0x01, false, 0x001B}, {0x09, 0x0F, false, 0x0009},
      {0x08, 0x0E, false, 0x0108}, {0x08, 0x0E, true, 0x0208},  // Backspace, Shift-Backspace
      {0x08, 0x23, false, 0x0108},                              // Ctrl-H
      {0x7F, 0x0E, false, 0x007F},                              // Ctrl-Backspace
      {0x00, 0x13, false, 0x0113}, {0x00, 0x13, true, 0x0213},  // Alt-R, with Shift
      {0x00, 0x4B, false, 0x014B}, {0x00, 0x4B, true, 0x024B},  // Left, Shift-Left
      {0x00, 0x73, false, 0x0173},                              // Ctrl-Left
      {0xE0, 0x48, false, 0x00E0},  // a character from 0xE0 up is a character
  };
  for (auto c : cases) {
    EXPECT_EQ(make_key_code(c.ch, c.scan, c.shift), c.code) << int(c.ch) << " " << int(c.scan);
  }
}

TEST(KeyCode, Printable) {
  EXPECT_TRUE(is_printable(0x0020));
  EXPECT_TRUE(is_printable(0x00FF));
  EXPECT_FALSE(is_printable(0x007F));
  EXPECT_FALSE(is_printable(0x001F));
  EXPECT_FALSE(is_printable(0x0108));
  EXPECT_FALSE(is_printable(0x0120));
}

struct KeyFixture : ::testing::Test {
  testing::ScriptedHost host;
  Console console{host.display(), host.keyboard(), host.system()};
};

TEST_F(KeyFixture, PollNeverWaitsAndWaitBlocksOnTheKeyboard) {
  EXPECT_FALSE(console.poll_key());
  EXPECT_EQ(host.keys.waits, 0);
  host.keys.key(key::shifted(key::Right)).type("q");
  EXPECT_EQ(console.wait_key(), 0x024D);
  EXPECT_EQ(console.wait_key(), 'q');
  EXPECT_EQ(host.keys.waits, 0);  // keys were waiting: no block
  EXPECT_THROW(console.wait_key(), testing::ScriptEnd);
}

TEST_F(KeyFixture, WaitKeyUpperUpperCasesPrintableCharactersOnly) {
  host.keys.type("y").key(key::Esc).key(0x0115);
  EXPECT_EQ(console.wait_key_upper(), 'Y');
  EXPECT_EQ(console.wait_key_upper(), key::Esc);
  EXPECT_EQ(console.wait_key_upper(), 0x0115);
}

TEST_F(KeyFixture, HitAnyKeyDiscardsTypedAheadKeysAndWaitsForANewOne) {
  console.screen.init_video();
  host.keys.type("abc");
  int waits_at_prompt = -1;
  host.keys.on_wait = [&] {
    waits_at_prompt = host.keys.waits;
    if (host.keys.waits == 1) host.keys.type("z");
  };
  console.screen.move_to(Column(3), 4);
  console.hit_any_key();
  EXPECT_EQ(waits_at_prompt, 1);  // it blocked once, after the three keys were gone
  EXPECT_EQ(host.keys.pending(), 0u);
  EXPECT_EQ(host.screen.text(4, 3, 11), "Hit any key");
  EXPECT_EQ(host.screen.at(4, 3).attr, kColourSet.attr(ColourRole::DialogKey));
}

TEST(Dispatch, FirstEqualCodeWinsAndAMissIsReported) {
  using Handler = int (*)();
  const DispatchEntry<Handler> table[] = {
      {0x0110, [] { return 1; }},
      {0x0113, [] { return 2; }},
      {0x0110, [] { return 3; }},
  };
  ASSERT_NE(dispatch(0x0110, table), nullptr);
  EXPECT_EQ((*dispatch(0x0110, table))(), 1);
  EXPECT_EQ((*dispatch(0x0113, table))(), 2);
  EXPECT_EQ(dispatch(0x0210, table), nullptr);
}

}  // namespace
}  // namespace brimo
