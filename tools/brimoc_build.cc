// brimoc build FILE [-o IMAGE] [--format bin|hex]: compiles a source file into
// the module's 256-byte program image.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "tools/brimoc.hh"
#include "tools/brimoc_output.hh"
#include "tools/brimoc_source.hh"
#include "tools/brimoc_write_file.hh"

namespace brimo::brimoc {

namespace {

constexpr const char* kBuildUsage =
    "usage: brimoc build FILE [-o IMAGE] [--format bin|hex]\n"
    "Compiles the BASIC source FILE into the 256-byte program image, and says\n"
    "on standard error how the program uses the EEPROM's bytes.\n"
    "  -o IMAGE        write the image to IMAGE (binary unless --format hex);\n"
    "                  the old IMAGE stays whole until the new one is complete\n"
    "  --format FORM   bin: the 256 bytes; hex: 16 lines of 16 bytes in hex\n"
    "                  (the default when the image goes to standard output)\n";

// How the program uses the EEPROM, as brimo's menu line shows it in assist
// mode; on standard error, so that the image alone goes to the output.
void report_use(const std::string& source, const CompileResult& result) {
  const EepromUse use = eeprom_use(result);
  std::fprintf(stderr, "%s: EEPROM: program %d, data %d, free %d of 256\n", shown(source).c_str(),
               use.program_bytes, use.data_bytes, use.free_bytes);
}

int usage_error(const std::string& problem) {
  std::fprintf(stderr, "brimoc build: %s\n%s", shown(problem).c_str(), kBuildUsage);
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
      if (a == "-o" && output.empty()) return usage_error("-o needs a file name");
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
  const std::string_view written =
      format == "hex" ? std::string_view(hex)
                      : std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!output.empty()) {
    std::string problem;
    if (!write_file_atomically(output, written, problem)) {
      std::fprintf(stderr, "brimoc: cannot write %s: %s\n", shown(output).c_str(), problem.c_str());
      return 2;
    }
    report_use(source, compiler->result);
    return 0;
  }
  if (std::fwrite(written.data(), 1, written.size(), stdout) != written.size() ||
      std::fflush(stdout) != 0) {
    std::fprintf(stderr, "brimoc: cannot write the image\n");
    return 2;
  }
  report_use(source, compiler->result);
  return 0;
}

}  // namespace brimo::brimoc
