#include "link/debug_values.hh"

#include "link/debug_text.hh"

namespace brimo {

int debug_items(std::span<const uint8_t> d, DebugItems& out) {
  namespace desc = image::descriptor;
  int count = 0;
  // Where the name of the named item being read starts, and its length.
  size_t name_at = 0;
  size_t name_length = 0;
  bool naming = false;
  for (size_t i = 0; i < d.size() && d[i] != desc::End; ++i) {
    const uint8_t b = d[i];
    if (b == desc::NamedItem) {
      naming = true;
      name_at = i + 1;
      name_length = 0;
      continue;
    }
    if (b == desc::Value) {
      if (i + 2 >= d.size()) break;
      const uint8_t code = d[i + 1];
      i += 2;
      bool seen = false;
      for (int k = 0; k < count; ++k) seen = seen || out[size_t(k)].code == code;
      if (!seen && count < kMaxDebugItems &&
          image::decode_variable(code).cls != image::VariableClass::None) {
        std::string_view name;
        if (name_length > 0)
          name = std::string_view(reinterpret_cast<const char*>(d.data() + name_at), name_length);
        out[size_t(count++)] = {code, name};
      }
      naming = false;
      name_length = 0;
      continue;
    }
    // A named item's name runs up to the blank before its " = ".
    if (naming) {
      if (b == ' ')
        naming = false;
      else
        ++name_length;
    }
  }
  return count;
}

int record_items(const DebugTable& table, const ModuleRecord& record, DebugItems& out) {
  const uint16_t key =
      uint16_t(record.bytes[wire::kRecordKey] | record.bytes[wire::kRecordKey + 1] << 8);
  const std::optional<std::span<const uint8_t>> descriptor = find_descriptor(table, key);
  return descriptor ? debug_items(*descriptor, out) : 0;
}

std::string item_name(const DebugItem& item, const VariableNames& names) {
  if (!item.name.empty()) return std::string(item.name);
  if (std::string_view n = names.of(item.code); !n.empty()) return std::string(n);
  return std::string(image::decode_variable(item.code).name.view());
}

}  // namespace brimo
