#pragma once
// brimoc end to end: the real binary run by the shell in a temporary
// directory of its own, its exit status, standard output and standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace brimo {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

struct BrimocFixture : ::testing::Test {
  BrimocFixture() {
    std::string pattern = (fs::temp_directory_path() / "brimoc-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  ~BrimocFixture() override { fs::remove_all(dir); }

  std::string file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Outcome brimoc(const std::string& args) { return brimoc_after("", args); }
  // brimoc run after shell commands of the same shell (a locale, a limit).
  Outcome brimoc_after(const std::string& before, const std::string& args) {
    const std::string command = "cd '" + dir.string() + "' && " + before +
                                " '" BRIMO_BINARY_DIR "/brimoc' " + args + " >out.txt 2>err.txt";
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read(dir / "out.txt"), read(dir / "err.txt")};
  }

  fs::path dir;
};

}  // namespace brimo
