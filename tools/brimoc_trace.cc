#include "tools/brimoc_trace.hh"

#include <algorithm>

#include "image/variable_code.hh"
#include "simulator/image_dump.hh"
#include "text/text_view.hh"
#include "tools/brimoc_output.hh"

namespace brimo::brimoc {

namespace {

constexpr uint8_t kFirstByteCode = 32;  // PINS; DIRS, then B0 to B13
constexpr uint8_t kFirstWordCode = 50;  // W0

// The statement's text from its first character: up to a colon or a
// comment outside a string, or the line's end, without the blanks after it.
std::string statement_from(std::string_view text, size_t from) {
  std::string s;
  bool quoted = false;
  for (size_t p = from; p < text.size() && text[p] != char(kSeparator); ++p) {
    const char c = text[p];
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ':' || c == '\'')) break;
    s += c;
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string binary(uint8_t v) {
  std::string bits = "%";
  for (int b = 7; b >= 0; --b) bits += (v >> b) & 1 ? '1' : '0';
  return bits;
}

// "B2/COUNT": the variable's own name and, when SYMBOL gave it one, that.
std::string named(uint8_t code, const VariableNames& names) {
  std::string s(image::decode_variable(code).name.view());
  if (std::string_view n = names.of(code); !n.empty()) {
    s += '/';
    s += shown(n);
  }
  return s;
}

uint16_t word_at(const sim::Ram& ram, int byte) {
  return uint16_t(ram[size_t(byte)] | ram[size_t(byte) + 1] << 8);
}

// The bits SYMBOL named in a byte that changed (or in any byte: `all`).
void named_bits(std::string& out, const sim::Ram& before, const sim::Ram& after,
                const VariableNames& names, bool all) {
  for (uint8_t code = 0; code < kFirstByteCode; ++code) {
    if (names.of(code).empty()) continue;
    const image::Variable& v = image::decode_variable(code);
    const int now = (after[size_t(v.byte())] >> v.bit()) & 1;
    if (!all && now == ((before[size_t(v.byte())] >> v.bit()) & 1)) continue;
    if (!out.empty()) out += ' ';
    out += named(code, names) + "=" + std::to_string(now);
  }
}

}  // namespace

StatementNames::StatementNames(const SourceMap& source, std::string_view text) : source_(&source) {
  for (const StatementPlace& place : source.places())
    texts_.emplace_back(place.bit.value(), statement_from(text, place.position.value()));
}

StatementNames::StatementNames(const image::Bytes& image)
    : texts_(sim::dump_statements(image, nullptr)) {}

std::string StatementNames::where(uint16_t address) const {
  if (source_) {
    if (std::optional<StatementPlace> place = source_->statement_at(BitAddress(address)))
      return "line " + std::to_string(place->line);
  }
  return "bit " + std::to_string(address);
}

std::string StatementNames::text(uint16_t address) const {
  auto at = std::lower_bound(texts_.begin(), texts_.end(), address,
                             [](const auto& entry, uint16_t a) { return entry.first < a; });
  if (at != texts_.end() && at->first == address) return shown(at->second);
  // The END the compiler adds after the last statement.
  return "END";
}

std::string changed_variables(const sim::Ram& before, const sim::Ram& after,
                              const VariableNames& names) {
  std::string out;
  auto add = [&out](const std::string& item) {
    if (!out.empty()) out += ' ';
    out += item;
  };
  if (before[0] != after[0]) add("PINS=" + binary(after[0]));
  if (before[1] != after[1]) add("DIRS=" + binary(after[1]));
  for (int byte = 2; byte < 16; ++byte) {
    const bool low = byte % 2 == 0;
    const uint8_t word = uint8_t(kFirstWordCode + 2 * ((byte - 2) / 2));
    const uint8_t code = uint8_t(kFirstByteCode + byte);
    const bool word_named = !names.of(word).empty() && names.of(code).empty();
    if (word_named) {
      // The word once, at its low byte, whichever of its bytes changed.
      if (low && word_at(before, byte) != word_at(after, byte))
        add(named(word, names) + "=" + std::to_string(word_at(after, byte)));
      continue;
    }
    if (before[size_t(byte)] != after[size_t(byte)])
      add(named(code, names) + "=" + std::to_string(after[size_t(byte)]));
  }
  named_bits(out, before, after, names, false);
  return out;
}

std::string variable_rows(const sim::Ram& ram, const VariableNames& names,
                          std::span<const std::string> returns) {
  std::string out;
  auto row = [&out](const std::string& items) {
    out += "  ";
    out += items;
    out += '\n';
  };
  auto item = [](std::string& items, uint8_t code, const VariableNames& names, unsigned value) {
    if (!items.empty()) items += ' ';
    items += named(code, names);
    items += '=';
    items += std::to_string(value);
  };
  for (int half = 0; half < 2; ++half) {
    std::string items;
    for (int b = half * 7; b < half * 7 + 7; ++b)
      item(items, uint8_t(kFirstByteCode + 2 + b), names, ram[size_t(b) + 2]);
    row(items);
  }
  std::string words;
  for (int w = 0; w < 7; ++w)
    item(words, uint8_t(kFirstWordCode + 2 * w), names, word_at(ram, 2 + 2 * w));
  row(words);
  std::string pins = "PINS=" + binary(ram[0]) + " DIRS=" + binary(ram[1]);
  std::string bits;
  named_bits(bits, ram, ram, names, true);
  row(bits.empty() ? pins : pins + " " + bits);
  std::string stack = "GOSUB returns to:";
  for (const std::string& r : returns) stack += " " + r;
  row(returns.empty() ? "GOSUB stack empty" : stack);
  return out;
}

std::string seconds_text(uint64_t ns) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%06llu",
                static_cast<unsigned long long>(ns / 1'000'000'000),
                static_cast<unsigned long long>(ns / 1000 % 1'000'000));
  return text;
}

void StatementTrace::executed(uint64_t at_ns, uint16_t address, const sim::Ram& before,
                              const sim::Ram& after) {
  const std::string changed = changed_variables(before, after, names_);
  std::fprintf(out_, "%s %s: %s%s%s\n", seconds_text(at_ns - module_.started_ns()).c_str(),
               statements_.where(address).c_str(), statements_.text(address).c_str(),
               changed.empty() ? "" : " -> ", changed.c_str());
}

}  // namespace brimo::brimoc
