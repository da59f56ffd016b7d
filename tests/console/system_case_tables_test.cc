// The case tables follow the code page the system reports.
#include "console/system_case_tables.hh"

#include <gtest/gtest.h>

#include "testing/scripted.hh"

namespace brimo {
namespace {

TEST(SystemCaseTables, ChosenByTheSystemsCodePageFromDos330On) {
  testing::ScriptedSystem sys;
  sys.page = 850;
  EXPECT_EQ(build_case_tables(sys).to_upper(0xA2), 0xE0);
  EXPECT_EQ(build_case_tables(sys).to_lower(0xE0), 0xA2);
  sys.version = {3, 20};  // too old to ask: code page 437
  EXPECT_EQ(build_case_tables(sys).to_upper(0xA2), 0xA2);
  sys.version = {3, 30};
  sys.page = 1252;  // a page the program does not know: 437
  EXPECT_EQ(build_case_tables(sys).to_upper(0xA2), 0xA2);
  EXPECT_EQ(build_case_tables(sys).to_upper(0x82), 0x90);
  sys.page = 852;
  EXPECT_EQ(build_case_tables(sys).to_upper(0x8B), 0x8A);
}

}  // namespace
}  // namespace brimo
