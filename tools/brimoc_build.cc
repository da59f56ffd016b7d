// brimoc build FILE [-o IMAGE] [--format bin|hex] [-Werror] [-Wno-CODE]:
// compiles a source file into the module's 256-byte program image, saying
// every error and warning the compiler finds.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/cp437.hh"
#include "compiler/diagnostics.hh"
#include "text/case_tables.hh"
#include "tools/brimoc.hh"
#include "tools/brimoc_output.hh"
#include "tools/brimoc_source.hh"
#include "tools/brimoc_write_file.hh"

namespace brimo::brimoc {

namespace {

constexpr const char* kBuildUsage =
    "usage: brimoc build FILE [-o IMAGE] [--format bin|hex] [-Werror] [WARNINGS]\n"
    "Compiles the BASIC source FILE into the 256-byte program image, and says\n"
    "on standard error every error and warning, then how the program uses the\n"
    "EEPROM's bytes. The exit status is 1 when there are errors.\n"
    "  -o IMAGE        write the image to IMAGE (binary unless --format hex);\n"
    "                  the old IMAGE stays whole until the new one is complete\n"
    "  --format FORM   bin: the 256 bytes; hex: 16 lines of 16 bytes in hex\n"
    "                  (the default when the image goes to standard output)\n"
    "  -Werror         warnings are errors: no image when there is one\n"
    "WARNINGS: every warning is on; -Wno-unused-label (for one) turns one off\n"
    "by its code, and -Wunused-label turns it on again. The codes:\n"
    "  -Wpin-range         a pin number above 7\n"
    "  -Wconstant-cut      a constant that does not fit its field and is cut\n"
    "  -Wfor-without-next  a FOR that no NEXT closes\n"
    "  -Wfor-variable      a FOR inside another that counts the same variable\n"
    "  -Wfor-bound         a FOR bound its variable never reaches, or never leaves\n"
    "  -Wunused-label      a label that nothing jumps to\n"
    "  -Wunused-symbol     a SYMBOL name that nothing uses\n"
    "  -Wunreachable       statements after GOTO, RETURN or END with no label\n"
    "  -Wgosub-depth       GOSUBs nested deeper than the module's 4 returns\n";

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

// Every diagnostic in GCC's form: the error or warning with its source line
// and carets, each note after it (with its own source line when it points
// elsewhere).
void print_diagnostics(const std::string& path, const TextBuffer& text,
                       const CompileOutcome& outcome, bool werror) {
  auto place = [](const SourceSpan& s) {
    return SourcePlace{unsigned(s.line), unsigned(s.column)};
  };
  auto carets = [](const SourceSpan& s) { return unsigned(std::max(s.end - s.start, 1)); };
  for (const Diagnostic& d : outcome.diagnostics) {
    std::string message = d.message;
    const bool error = d.severity == Severity::Error || werror;
    if (d.severity == Severity::Warning)
      message += std::string(werror ? " [-Werror=" : " [-W") + std::string(d.code) + "]";
    // Names in a message are the text's, in code page 437.
    print_located(stderr, path, text, d.span.start.value(), place(d.span), carets(d.span),
                  error ? "error" : "warning", shown(codepage::utf8_from_cp437(message)), true);
    for (const DiagnosticNote& n : d.notes) {
      const bool elsewhere = n.span.start != d.span.start || n.span.end != d.span.end;
      print_located(stderr, path, text, n.span.start.value(), place(n.span), carets(n.span), "note",
                    shown(codepage::utf8_from_cp437(n.message)), elsewhere);
    }
  }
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
  CompileOptions options;
  bool werror = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kBuildUsage, stdout);
      return 0;
    } else if (a == "-Werror") {
      werror = true;
    } else if (a.rfind("-W", 0) == 0 && a.size() > 2) {
      const bool off = a.rfind("-Wno-", 0) == 0;
      const std::optional<Warning> w = warning_from_code(a.substr(off ? 5 : 2));
      if (!w) return usage_error("unknown warning '" + a + "'");
      options.disabled[size_t(*w)] = off;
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
  std::vector<uint8_t> file_bytes;
  std::string problem;
  if (!read_file(source, file_bytes, problem) || !load_source(source, file_bytes, *text, problem)) {
    std::fprintf(stderr, "brimoc: %s\n", shown(problem).c_str());
    return 2;
  }
  const CaseTables cases = case_tables_for(437);
  const CompileOutcome outcome = compile(*text, cases, *compiler, options);
  print_diagnostics(shown(source), *text, outcome, werror);
  if (!outcome.ok() || (werror && outcome.warnings > 0)) return 1;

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
