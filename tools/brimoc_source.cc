#include "tools/brimoc_source.hh"

#include <cerrno>
#include <cstring>
#include <vector>

#include "codepage/cp437.hh"
#include "text/case_tables.hh"
#include "tools/brimoc_output.hh"

namespace brimo::brimoc {

bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& problem) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    problem = path + ": " + std::strerror(errno);
    return false;
  }
  // One byte more than the largest text shows whether the file is too long.
  bytes.resize(size_t(kMaxText) + 1);
  const size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    problem = path + ": " + std::strerror(error);
    return false;
  }
  bytes.resize(count);
  return true;
}

bool load_source(const std::string& path, std::vector<uint8_t>& bytes, TextBuffer& text,
                 std::string& problem) {
  if (bytes.size() >= kMaxText) {
    problem = path + ": file too long (65,535 bytes or more)";
    return false;
  }
  text.load_disk_form(bytes.data(), uint16_t(bytes.size()));
  return true;
}

SourcePlace source_place(const TextBuffer& text, uint16_t position) {
  SourcePlace place{1, 1};
  for (uint16_t p = 0; p < position && p < text.text_length(); ++p) {
    if (text.char_at(p) == kSeparator) {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
  }
  return place;
}

namespace {

// A source byte as the editor shows it: printable ASCII and TAB as they are,
// every other byte as its PC glyph in UTF-8, so no byte of a source line
// reaches the terminal as a control.
void append_shown(std::string& out, uint8_t ch) {
  if ((ch >= 0x20 && ch < 0x7F) || ch == '\t') {
    out += char(ch);
    return;
  }
  char buf[4];
  out.append(buf, codepage::utf8_encode(codepage::cp437_glyph(ch), buf));
}

}  // namespace

void print_located(std::FILE* out, const std::string& path, const TextBuffer& text,
                   uint16_t position, SourcePlace place, unsigned carets, std::string_view kind,
                   std::string_view message, bool source) {
  std::fprintf(out, "%s:%u:%u: %.*s: %.*s\n", path.c_str(), place.line, place.column,
               int(kind.size()), kind.data(), int(message.size()), message.data());
  if (!source) return;
  const uint16_t start = std::min(position, text.text_length());
  const uint16_t line_start = text.line_start(start);
  const uint16_t line_end = text.line_end(start);
  std::string shown_line, marks;
  for (uint16_t p = line_start; p < line_end; ++p) {
    const uint8_t ch = text.char_at(p);
    append_shown(shown_line, ch);
    // Tabs are kept so that the carets line up however the tabs are shown.
    if (p < start) marks += ch == '\t' ? '\t' : ' ';
  }
  marks.append(std::max(carets, 1u), '^');
  std::fprintf(out, "%s\n%s\n", shown_line.c_str(), marks.c_str());
}

void print_compile_error(std::FILE* out, const std::string& path, const TextBuffer& text,
                         const CompileError& error) {
  const uint16_t start = std::min(error.token_start.value(), text.text_length());
  // At least one caret; a token spans start..end, and an empty span marks
  // the place before the next character.
  const int span =
      error.token_end >= error.token_start ? error.token_end - error.token_start + 1 : 1;
  print_located(out, path, text, start, source_place(text, start), unsigned(std::max(span, 1)),
                "error", error.message, true);
}

int compile_file(const std::string& path, TextBuffer& text, Compiler& compiler) {
  std::vector<uint8_t> bytes;
  std::string problem;
  if (!read_file(path, bytes, problem)) {
    std::fprintf(stderr, "brimoc: %s\n", shown(problem).c_str());
    return 2;
  }
  return compile_source(path, bytes, text, compiler);
}

int compile_source(const std::string& path, std::vector<uint8_t>& bytes, TextBuffer& text,
                   Compiler& compiler) {
  std::string problem;
  if (!load_source(path, bytes, text, problem)) {
    std::fprintf(stderr, "brimoc: %s\n", shown(problem).c_str());
    return 2;
  }
  const CaseTables cases = case_tables_for(437);
  try {
    compile_program(text, cases, compiler);
  } catch (const CompileError& error) {
    print_compile_error(stderr, shown(path), text, error);
    return 1;
  }
  return 0;
}

}  // namespace brimo::brimoc
