// DEBUG: the entries keyed by the image address and the descriptor bytes of
// every item form.
#include <gtest/gtest.h>

#include <bitset>
#include <string>
#include <vector>

#include "fixtures/compiler_fixture.hh"

namespace brimo {
namespace {

using testing::ErrorCase;
using Bytes = std::vector<uint8_t>;
using DebugFixture = testing::CompilerFixture;

// The descriptor's bytes up to its end; the two bytes after a value code
// (variable and format) are data, so they may be 0.
Bytes descriptor_of(const CompileResult& r, int entry) {
  Bytes out;
  for (int p = r.debug.entry(entry).descriptor; p < DebugTable::kStoreBytes; ++p) {
    const uint8_t b = r.debug.store[p];
    out.push_back(b);
    if (b == 4 && p + 2 < DebugTable::kStoreBytes) {
      out.push_back(r.debug.store[++p]);
      out.push_back(r.debug.store[++p]);
    } else if (b == 0) {
      break;
    }
  }
  return out;
}

struct DescriptorCase {
  const char* source;
  Bytes bytes;
};

const DescriptorCase kDescriptors[] = {
    {"DEBUG B0", {3, 'B', '0', ' ', '=', ' ', 4, 34, 0, ' ', 0}},
    {"DEBUG $B0", {3, 'B', '0', ' ', '=', ' ', '$', 4, 34, 1, ' ', 0}},
    {"DEBUG %w6", {3, 'W', '6', ' ', '=', ' ', '%', 4, 62, 2, ' ', 0}},
    {"DEBUG @B0", {3, 'B', '0', ' ', '=', ' ', '"', 4, 34, 3, '"', ' ', 0}},
    {"DEBUG #B0", {4, 34, 0, ' ', 0}},
    {"DEBUG #$B0", {'$', 4, 34, 1, ' ', 0}},
    {"DEBUG #%PIN3", {'%', 4, 3, 2, ' ', 0}},
    {"DEBUG #@B0, CR", {4, 34, 3, 2, 0}},
    {"DEBUG \"Hi\"", {'H', 'i', 0}},
    {"DEBUG CLS, \"a:b\", cr", {1, 'a', ':', 'b', 2, 0}},
    {"DEBUG \"\xE1~\"", {0xE1, '~', 0}},
    {"SYMBOL count = B2\nDEBUG count",
     {3, 'C', 'O', 'U', 'N', 'T', ' ', '=', ' ', 4, 36, 0, ' ', 0}},
    {"DEBUG \"x=\", #B1, CR, BIT15",
     {'x', '=', 4, 35, 0, ' ', 2, 3, 'B', 'I', 'T', '1', '5', ' ', '=', ' ', 4, 31, 0, ' ', 0}},
};

TEST_F(DebugFixture, DescriptorBytesOfEveryItemForm) {
  for (const DescriptorCase& c : kDescriptors) {
    SCOPED_TRACE(c.source);
    const CompileResult& r = compile(c.source);
    ASSERT_TRUE(r.has_debug);
    ASSERT_EQ(r.debug.entry_count, 1);
    EXPECT_EQ(r.debug.entry(0).descriptor, 4);
    EXPECT_EQ(descriptor_of(r, 0), c.bytes);
  }
}

TEST_F(DebugFixture, EntriesAreKeyedByTheAddressAfterTheField) {
  // DEBUG inside a FOR loop: the loop body starts at 34, the DEBUG's field
  // ends at 50; HIGH 1 and the NEXT follow, the second DEBUG's field ends at 113.
  const CompileResult& r = compile("FOR B0 = 1 TO 3\nDEBUG B0 : HIGH 1\nNEXT\nDEBUG CLS");
  ASSERT_EQ(r.debug.entry_count, 2);
  EXPECT_EQ(r.debug.entry(0).key, 50);
  EXPECT_EQ(r.debug.entry(1).key, 113);
  EXPECT_EQ(testing::image_bits(r, 34, 16), "11110" + std::bitset<11>(50).to_string());
  EXPECT_EQ(testing::image_bits(r, 97, 16), "11110" + std::bitset<11>(113).to_string());
  EXPECT_EQ(testing::image_bits(r, 86, 11),
            std::bitset<11>(34).to_string());  // NEXT's loop address
  // Entries first, then the descriptors in source order.
  EXPECT_EQ(r.debug.entry(0).descriptor, 8);
  EXPECT_EQ(r.debug.entry(1).descriptor, 8 + 11);
  EXPECT_EQ(descriptor_of(r, 1), (Bytes{1, 0}));
  // The store's entry bytes, low byte first.
  EXPECT_EQ(r.debug.store[0], 50);
  EXPECT_EQ(r.debug.store[1], 0);
  EXPECT_EQ(r.debug.store[2], 8);
}

TEST_F(DebugFixture, NoDebugNoTable) {
  const CompileResult& r = compile("HIGH 1");
  EXPECT_FALSE(r.has_debug);
  EXPECT_EQ(r.debug.entry_count, 0);
}

TEST_F(DebugFixture, BufferFull) {
  // 1020 bytes follow the one entry: a string of 1019 characters and the end.
  const std::string fits = "DEBUG \"" + std::string(1019, 'x') + "\"";
  EXPECT_EQ(compile(fits).debug.store[1023], 0);
  CompileError e = error("DEBUG \"" + std::string(1020, 'x') + "\"");
  EXPECT_EQ(e.message, "DEBUG buffer full");
  EXPECT_EQ(e.width, 25);
  CompileError mid = error("DEBUG \"" + std::string(1030, 'x') + "\"");
  EXPECT_EQ(mid.message, "DEBUG buffer full");
  EXPECT_EQ(mid.token_start.value(), 7 + 1020);
}

const ErrorCase kDebugErrors[] = {
    {"DEBUG 5", "Expected a variable, text, or DEBUG command", "5"},
    {"DEBUG N300", "Expected a variable, text, or DEBUG command", "N300"},
    {"DEBUG xyz", "Expected a variable, text, or DEBUG command", "xyz"},
    {"DEBUG", "Expected a variable, text, or DEBUG command", ""},
    {"DEBUG B0,", "Expected a variable, text, or DEBUG command", ""},
    {"DEBUG $5", "Expected a variable", "5"},
    {"DEBUG #5", "Expected a variable", "5"},
    {"DEBUG #$x", "Unknown symbol", "x"},
    {"DEBUG \"a\tb\"", "Illegal text character", "\t"},
    {"DEBUG B0 B1", "Expected ',', end-of-line, or ':'", "B1"},
    {"DEBUG B0 ; B1", "Unrecognized character", ";"},
    // Errors inside DEBUG come from the second pass, so a first-pass error
    // below one is reported first.
    {"DEBUG 5\nHIGH 1\nHIGH xyz", "Unknown symbol", "xyz"},
};

TEST_F(DebugFixture, Errors) {
  expect_errors(kDebugErrors);
}

TEST_F(DebugFixture, DollarAndPercentAreNumbersAgainAfterTheStatement) {
  EXPECT_EQ(testing::packed("11110 00000100011  00000 110 11111111  00001 101 0011"),
            program("DEBUG $B0 : HIGH $FF : LOW %11"));
}

}  // namespace
}  // namespace brimo
