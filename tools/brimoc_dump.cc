// brimoc dump FILE: a stored program written back as source. FILE is BASIC
// source (compiled first) or a 256-byte image.
#include <cstdio>
#include <string>

#include "simulator/image_dump.hh"
#include "tools/brimoc.hh"
#include "tools/brimoc_image_file.hh"

namespace brimo::brimoc {

int dump_command(const Args& args) {
  static constexpr const char* kUsage =
      "usage: brimoc dump FILE\n"
      "Writes the program in FILE (BASIC source, compiled first, or a 256-byte\n"
      "image) back as source: the header, one line per instruction with its bit\n"
      "address, the gosub_table and the EEPROM data. The output compiles back to\n"
      "the same image.\n";
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() != 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  CompileResult result;
  bool has_table = false;
  const int status = load_program(args[0], result, has_table);
  if (status != 0) return status;
  const std::string text = sim::dump_image(result.image, has_table ? &result.debug : nullptr);
  // Source files end their lines with CR LF, so the dump loads as source.
  for (char c : text) {
    if (c == '\n') std::fputc('\r', stdout);
    std::fputc(c, stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "brimoc: cannot write the dump\n");
    return 2;
  }
  return 0;
}

}  // namespace brimo::brimoc
