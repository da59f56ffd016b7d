// The settings' text: what reads as settings and what does not, and the
// text that is saved.
#include "app/settings.hh"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brimo {
namespace {

TEST(Settings, ReadFromTheirText) {
  struct Case {
    std::string text;
    std::optional<bool> assist;  // nothing: not settings
  };
  const Case cases[] = {
      {"", false},
      {"assist = on\n", true},
      {"assist=off", false},
      {"# brimo settings\r\n\r\n  assist\t=  on  \r\n", true},
      {"assist = on\nassist = off\n", false},  // the last one holds
      {"colour = blue\nassist = on\n", true},  // names brimo does not know are passed over
      {"assist = yes\n", std::nullopt},
      {"assist = ON\n", std::nullopt},
      {"assist\n", std::nullopt},
      {"garbage", std::nullopt},
      {std::string("assist = on\n\0", 13), std::nullopt},
      {"assist = on\n\x1b[2J", std::nullopt},
      {"assist = on\n" + std::string(4096, '#'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const std::optional<Settings> read = parse_settings(c.text);
    ASSERT_EQ(read.has_value(), c.assist.has_value());
    if (read) {
      EXPECT_EQ(read->assist, *c.assist);
    }
  }
}

TEST(Settings, SavedTextReadsBack) {
  for (bool on : {false, true}) {
    Settings s;
    s.assist = on;
    EXPECT_EQ(format_settings(s),
              on ? "# brimo settings\nassist = on\n" : "# brimo settings\nassist = off\n");
    EXPECT_EQ(parse_settings(format_settings(s)), s);
  }
}

}  // namespace
}  // namespace brimo
