#include "tools/brimoc_image_file.hh"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "tools/brimoc_output.hh"
#include "tools/brimoc_source.hh"

namespace brimo::brimoc {

namespace {

bool ends_with_bas(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  return ext == ".BAS";
}

// Text never holds a NUL byte before its end (a Ctrl-Z); images and other
// binary files nearly always do.
bool looks_binary(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) {
    if (b == 0x1A) return false;
    if (b == 0) return true;
  }
  return false;
}

}  // namespace

int load_program(const std::string& path, CompileResult& result, bool& debug_table,
                 std::string* text) {
  if (text) text->clear();
  // The file is read once, whatever it turns out to be.
  std::vector<uint8_t> bytes;
  std::string problem;
  if (!read_file(path, bytes, problem)) {
    std::fprintf(stderr, "brimoc: %s\n", shown(problem).c_str());
    return 2;
  }
  const bool binary = looks_binary(bytes);
  if (bytes.size() == size_t(image::kImageBytes) && (binary || !ends_with_bas(path))) {
    std::copy(bytes.begin(), bytes.end(), result.image.begin());
    result.program_bits = image::kImageBits - 1;
    result.has_debug = false;
    debug_table = false;
    return 0;
  }
  if (binary) {
    std::fprintf(stderr,
                 "brimoc: %s is neither BASIC source nor a program image: it is a binary file "
                 "of %zu%s bytes, and an image has 256\n",
                 shown(path).c_str(), bytes.size(), bytes.size() > 65535 ? " or more" : "");
    return 2;
  }
  auto source = std::make_unique<TextBuffer>();
  auto compiler = std::make_unique<Compiler>();
  if (int status = compile_source(path, bytes, *source, *compiler); status != 0) return status;
  result = compiler->result;
  if (text) {
    for (uint16_t p = 0; p < source->text_length(); ++p) *text += char(source->char_at(p));
  }
  debug_table = true;
  return 0;
}

}  // namespace brimo::brimoc
