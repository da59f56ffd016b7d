#include "tools/brimoc_csv.hh"

#include "link/debug_text.hh"
#include "link/debug_values.hh"
#include "tools/brimoc_trace.hh"

namespace brimo::brimoc {

DebugCsv::DebugCsv(const DebugTable& table, const VariableNames& names)
    : table_(table), names_(names), text_("time,name,value\n") {}

void DebugCsv::record(uint64_t at_ns, const ModuleRecord& record) {
  DebugItems items;
  const int count = record_items(table_, record, items);
  const std::string time = seconds_text(at_ns);
  for (int i = 0; i < count; ++i) {
    const DebugItem& item = items[size_t(i)];
    text_ += time;
    text_ += ',';
    text_ += item_name(item, names_);
    text_ += ',';
    text_ += std::to_string(fetch_value(record, item.code).value);
    text_ += '\n';
  }
}

}  // namespace brimo::brimoc
