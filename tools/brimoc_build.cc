// brimoc build FILE [-o IMAGE] [--format bin|hex]: compiles a source file into
// the module's 256-byte program image.
#include <cstdio>
#include <memory>
#include <string>

#include "tools/brimoc.hh"
#include "tools/brimoc_source.hh"

namespace brimo::brimoc {

namespace {

constexpr const char* kBuildUsage =
    "usage: brimoc build FILE [-o IMAGE] [--format bin|hex]\n"
    "Compiles the BASIC source FILE into the 256-byte program image.\n"
    "  -o IMAGE        write the image to IMAGE (binary unless --format hex)\n"
    "  --format FORM   bin: the 256 bytes; hex: 16 lines of 16 bytes in hex\n"
    "                  (the default when the image goes to standard output)\n";

int usage_error(const std::string& problem) {
  std::fprintf(stderr, "brimoc build: %s\n%s", problem.c_str(), kBuildUsage);
  return 2;
}

std::string hex_lines(const image::Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < image::kImageBytes; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
    out += (i % 16 == 15) ? '\n' : ' ';
  }
  return out;
}

}  // namespace

int build_command(const Args& args) {
  std::string source, output, format;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kBuildUsage, stdout);
      return 0;
    } else if (a.rfind("--format=", 0) == 0) {
      format = a.substr(9);
    } else if (a == "-o" || a == "--format") {
      if (i + 1 == args.size()) return usage_error("missing value after " + a);
      (a == "-o" ? output : format) = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return usage_error("unknown option '" + a + "'");
    } else if (source.empty()) {
      source = a;
    } else {
      return usage_error("more than one source file");
    }
  }
  if (source.empty()) return usage_error("no source file");
  if (format.empty()) format = output.empty() ? "hex" : "bin";
  if (format != "bin" && format != "hex") return usage_error("unknown format '" + format + "'");

  auto text = std::make_unique<TextBuffer>();
  auto compiler = std::make_unique<Compiler>();
  if (int status = compile_file(source, *text, *compiler); status != 0) return status;

  const image::Bytes& bytes = compiler->result.image;
  const std::string hex = hex_lines(bytes);
  std::FILE* out = stdout;
  if (!output.empty()) {
    out = std::fopen(output.c_str(), "wb");
    if (!out) {
      std::perror(("brimoc: " + output).c_str());
      return 2;
    }
  }
  bool ok = format == "hex" ? std::fwrite(hex.data(), 1, hex.size(), out) == hex.size()
                            : std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = (out == stdout ? std::fflush(out) : std::fclose(out)) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "brimoc: cannot write %s\n",
                 output.empty() ? "the image" : output.c_str());
    return 2;
  }
  return 0;
}

}  // namespace brimo::brimoc
