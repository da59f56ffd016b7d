#pragma once
// A fresh Program over the scripted machine, with the POSIX file services
// rooted at a temporary directory of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.hh"
#include "files/file_context.hh"
#include "platform/posix_dos_files.hh"
#include "platform/scripted.hh"

namespace brimo::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brimo-files-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string at(std::string_view name) const { return path + "/" + std::string(name); }
  void write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(at(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  std::string read(std::string_view name) const {
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(std::string_view name) const { return std::filesystem::exists(at(name)); }
  // The names in the directory, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(path))
      out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string path;
};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    machine.file_services = std::make_unique<platform::PosixDosFiles>(dir.path);
    program = std::make_unique<Program>(machine);
    console().screen.init_video();
    machine.keys.on_wait = [this] {
      if (!at_waits.empty()) {
        auto action = std::move(at_waits.front());
        at_waits.pop_front();
        action();
      }
    };
  }

  Console& console() { return program->console; }
  Editor& editor() { return program->editor; }
  TextBuffer& text() { return program->editor.text; }
  FileState& files() { return program->files; }
  FileContext context() {
    return FileContext{program->console, program->files, program->editor, machine.files(),
                       program->load_area};
  }

  // Puts a text in the edit form into the buffer; `modified` is then set.
  void set_text(std::string_view edit_form) {
    TextBuffer& t = text();
    while (t.text_length() > 0) t.delete_char(0);
    uint16_t p = 0;
    for (char c : edit_form) p = t.insert_char(p, uint8_t(c));
  }
  std::string text_string() {
    std::string out;
    for (uint16_t p = 0; p < text().text_length(); ++p) out.push_back(char(text().char_at(p)));
    return out;
  }
  void set_file_name(std::string_view name) {
    files().file_name.fill(0);
    std::copy(name.begin(), name.end(), files().file_name.begin());
  }
  std::string file_name() { return reinterpret_cast<const char*>(files().file_name.data()); }

  uint8_t colour(ColourRole role) { return console().screen.colour(role); }
  std::string screen_text(int row, int col, int count) {
    return machine.screen.text(row, col, count);
  }
  // Whether every cell of a run has the attribute.
  bool all_in(int row, int col, int count, ColourRole role) {
    for (int i = 0; i < count; ++i)
      if (machine.screen.at(row, col + i).attr != colour(role)) return false;
    return true;
  }

  // Runs a command, taking the script's end as the end of the command.
  template <class F>
  bool ran_out(F&& command) {
    try {
      command();
    } catch (const platform::ScriptEnd&) {
      return true;
    }
    return false;
  }

  TempDir dir;
  platform::ScriptedMachine machine;
  std::unique_ptr<Program> program;
  // Run one after the other, each when the program next waits for a key.
  std::deque<std::function<void()>> at_waits;
};

// The keys of a typed string, for building key lists.
inline std::vector<uint16_t> typed(std::string_view s) {
  std::vector<uint16_t> out;
  for (char c : s) out.push_back(uint8_t(c));
  return out;
}

}  // namespace brimo::testing
