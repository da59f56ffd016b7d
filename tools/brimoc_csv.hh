#pragma once
// brimoc run --csv: the values the program's DEBUG statements show, a row
// each, for spreadsheets and plotting tools: "time,name,value", then the
// module time in seconds from the program's start (to the microsecond), the
// variable's name as the statement shows it (or as SYMBOL named it, or its
// own) and its value in decimal, whatever format the statement shows it in.
#include <cstdint>
#include <string>

#include "image/compile_result.hh"
#include "link/link_layer.hh"

namespace brimo::brimoc {

class DebugCsv {
 public:
  DebugCsv(const DebugTable& table, const VariableNames& names);
  // A record the program sent `at_ns` after its start.
  void record(uint64_t at_ns, const ModuleRecord& record);
  const std::string& text() const { return text_; }

 private:
  const DebugTable& table_;
  const VariableNames& names_;
  std::string text_;
};

}  // namespace brimo::brimoc
