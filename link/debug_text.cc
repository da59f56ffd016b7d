#include "link/debug_text.hh"

#include <algorithm>
#include <cstring>

namespace brimo {

DebugText::DebugText(uint8_t rows) : rows_(std::clamp<uint8_t>(rows, 1, kMaxRows)) {
  clear();
}

int DebugText::current_row() const {
  int r = position_ / kColumns;
  return r >= rows_ ? rows_ - 1 : r;
}

void DebugText::clear() {
  if (row_started() && row_left) row_left(row(position_ / kColumns));
  chars_.fill(' ');
  position_ = 0;
}

void DebugText::write(uint8_t ch) {
  const uint16_t full = uint16_t(rows_ * kColumns);
  if (position_ == full) {
    // Rows 1 to rows (the spare included) move up one; the spare row keeps
    // its spaces, so the new last visible row is blank.
    std::memmove(&chars_[0], &chars_[kColumns], full);
    position_ = uint16_t(full - kColumns);
  }
  chars_[position_++] = ch;
  if (position_ % kColumns == 0 && row_left) row_left(row(position_ / kColumns - 1));
}

void DebugText::cr() {
  write(' ');
  while (row_started()) write(' ');
}

void DebugText::start_item() {
  if (row_started()) cr();
}

VariableValue fetch_value(const ModuleRecord& record, uint8_t code) {
  auto ram = [&](int k) -> uint8_t {
    return k == 0 ? record.bytes[wire::kRecordPins] : record.bytes[wire::kRecordRam + k];
  };
  const image::Variable& v = image::decode_variable(code);
  return {image::variable_value(v, ram), v.cls};
}

std::optional<std::span<const uint8_t>> find_descriptor(const DebugTable& table, uint16_t key) {
  // A table that claims more entries than the store holds is read only as
  // far as the store goes.
  const int count = std::min<int>(table.entry_count, DebugTable::kStoreBytes / 4);
  for (int i = 0; i < count; ++i) {
    DebugEntry e = table.entry(i);
    if (e.key != key) continue;
    if (e.descriptor >= DebugTable::kStoreBytes) return std::span<const uint8_t>();
    return std::span<const uint8_t>(table.store).subspan(e.descriptor);
  }
  return std::nullopt;
}

void render_descriptor(DebugText& text, std::span<const uint8_t> d, const ModuleRecord& record) {
  namespace desc = image::descriptor;
  auto out = [&](uint8_t ch) { text.write(ch); };
  for (size_t i = 0; i < d.size(); ++i) {
    switch (d[i]) {
      case desc::End:
        return;
      case desc::Cls:
        text.clear();
        break;
      case desc::Cr:
        text.cr();
        break;
      case desc::NamedItem:
        text.start_item();
        break;
      case desc::Value: {
        if (i + 2 >= d.size()) return;
        VariableValue v = fetch_value(record, d[i + 1]);
        uint8_t format = d[i + 2] & 3;
        i += 2;
        // Codes outside the variable classes are never compiled; show nothing for them.
        if (v.cls == image::VariableClass::None) break;
        switch (image::DebugFormat(format)) {
          case image::DebugFormat::Decimal:
            write_decimal(v.value, out);
            break;
          case image::DebugFormat::Hex:
            write_hex(v.value, v.cls, out);
            break;
          case image::DebugFormat::Binary:
            write_binary(v.value, v.cls, out);
            break;
          case image::DebugFormat::Character:
            out(uint8_t(v.value & 0xFF));
            break;
        }
        break;
      }
      default:
        text.write(d[i]);
        break;
    }
  }
}

bool render_record(DebugText& text, const DebugTable& table, const ModuleRecord& record) {
  uint16_t key = uint16_t(record.bytes[wire::kRecordKey] | record.bytes[wire::kRecordKey + 1] << 8);
  auto descriptor = find_descriptor(table, key);
  if (!descriptor) return false;
  render_descriptor(text, *descriptor, record);
  return true;
}

}  // namespace brimo
