#pragma once
// brimoc run's reports on statements: where each one is and what it says
// (its line and text from the source, or for an image its bit address and
// its instruction as the dump writes it), the variables a statement changed
// (--trace), and every variable where the run halted (--break).
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image/image_format.hh"
#include "image/source_map.hh"
#include "image/variable_names.hh"
#include "simulator/interpreter.hh"

namespace brimo::brimoc {

class StatementNames {
 public:
  // From the source: the compile's map and the text in the edit form.
  StatementNames(const SourceMap& source, std::string_view text);
  // From an image.
  explicit StatementNames(const image::Bytes& image);

  // "line 12", or "bit 123" for an image.
  std::string where(uint16_t address) const;
  // The statement as written, without a comment after it.
  std::string text(uint16_t address) const;

 private:
  const SourceMap* source_ = nullptr;
  std::vector<std::pair<uint16_t, std::string>> texts_;  // by rising address
};

// The variables that differ between the two: "B2/COUNT=1 PINS=%00000001",
// a byte by its name and the name SYMBOL gave it, a word instead of its
// bytes when SYMBOL named the word and not the byte, a bit that SYMBOL
// named beside its byte.
std::string changed_variables(const sim::Ram& before, const sim::Ram& after,
                              const VariableNames& names);

// Every variable, in indented rows: B0 to B13, W0 to W6, PINS, DIRS and the
// bits that SYMBOL named, then the lines the GOSUB stack returns to.
std::string variable_rows(const sim::Ram& ram, const VariableNames& names,
                          std::span<const std::string> returns);

// "12.345678": module time in seconds, to the microsecond.
std::string seconds_text(uint64_t ns);

// --trace: a line for each statement completed, "0.000250 line 10: HIGH 0
// -> PINS=%00000001 DIRS=%00000001", its time counted from the program's
// start.
class StatementTrace final : public sim::StatementWatcher {
 public:
  StatementTrace(std::FILE* out, const sim::Interpreter& module, const StatementNames& statements,
                 const VariableNames& names)
      : out_(out), module_(module), statements_(statements), names_(names) {}
  void executed(uint64_t at_ns, uint16_t address, const sim::Ram& before,
                const sim::Ram& after) override;

 private:
  std::FILE* out_;
  const sim::Interpreter& module_;
  const StatementNames& statements_;
  const VariableNames& names_;
};

}  // namespace brimo::brimoc
