// Every example program in examples/ compiles, in the compiler and through
// brimoc build; a tree without examples is a failure, not a pass.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "compiler/compile_program.hh"
#include "compiler/compiler.hh"
#include "editor/text_buffer.hh"
#include "text/case_tables.hh"

namespace brimo {
namespace {

namespace fs = std::filesystem;

struct ExamplesFixture : ::testing::Test {
  // The text the error's span selects.
  std::string selected(const CompileError& e) {
    std::string s;
    for (int p = e.token_start.value(); p <= e.token_end.value() && p < text->text_length(); ++p)
      s += char(text->char_at(uint16_t(p)));
    return s;
  }

  std::unique_ptr<TextBuffer> text = std::make_unique<TextBuffer>();
  std::unique_ptr<Compiler> compiler = std::make_unique<Compiler>();
  CaseTables cases = case_tables_for(437);
};

TEST_F(ExamplesFixture, EveryExampleCompiles) {
  const fs::path dir = fs::path(BRIMO_SOURCE_DIR) / "examples";
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".bas") continue;
    ++examples;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string source = bytes.str();
    ASSERT_LT(source.size(), 65535u);
    // Loaded exactly as the editor loads a file.
    std::string file_bytes = source;
    text->load_disk_form(reinterpret_cast<uint8_t*>(file_bytes.data()),
                         uint16_t(file_bytes.size()));
    try {
      compile_program(*text, cases, *compiler);
    } catch (const CompileError& e) {
      ADD_FAILURE() << e.message << " at position " << e.token_start.value() << ": \""
                    << selected(e) << "\"";
    }
    const std::string command =
        "'" BRIMO_BINARY_DIR "/brimoc' build '" + entry.path().string() + "' -o /dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  }
  EXPECT_GT(examples, 0) << "no example programs in " << dir;
}

}  // namespace
}  // namespace brimo
