#include "tools/brimoc_image_file.hh"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/brimoc_source.hh"

namespace brimo::brimoc {

namespace {

bool ends_with_bas(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  return ext == ".BAS";
}

}  // namespace

int load_program(const std::string& path, CompileResult& result, bool& debug_table) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    std::fprintf(stderr, "brimoc: %s: %s\n", path.c_str(), std::strerror(errno));
    return 2;
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    bytes.insert(bytes.end(), buf, buf + n);
    if (bytes.size() > 65535) break;
  }
  std::fclose(f);
  if (!ends_with_bas(path) && bytes.size() == size_t(image::kImageBytes)) {
    std::copy(bytes.begin(), bytes.end(), result.image.begin());
    result.program_bits = image::kImageBits - 1;
    result.has_debug = false;
    debug_table = false;
    return 0;
  }
  auto text = std::make_unique<TextBuffer>();
  auto compiler = std::make_unique<Compiler>();
  if (int status = compile_file(path, *text, *compiler); status != 0) return status;
  result = compiler->result;
  debug_table = true;
  return 0;
}

}  // namespace brimo::brimoc
