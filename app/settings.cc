/*
 * Turns settings into text and back, so that what format_settings writes parses to the same value.
 * Parsing is all or nothing: one bad line discards the whole text, and load_settings then falls
 * back to the defaults.
 */
#include "app/settings.hh"

namespace brimo {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A carriage return is dropped only at the end, which lets lines ending in CR LF parse.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<bool> on_or_off(std::string_view value) {
  if (value == "on") return true;
  if (value == "off") return false;
  return std::nullopt;
}

}  // namespace

std::optional<Settings> parse_settings(std::string_view text) {
  if (text.size() > kMaxSettingsBytes) return std::nullopt;
  for (char c : text) {
    // Unsigned, so that bytes from 0x80 up pass even where char is signed and they would compare
    // below 0x20.
    const auto b = uint8_t(c);
    if (b < 0x20 && b != '\n' && b != '\r' && b != '\t') return std::nullopt;
    if (b == 0x7F) return std::nullopt;
  }
  Settings settings;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    // A last line without a newline uses up the rest, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    // The first "=" splits: "assist = on = off" has the value "on = off" and is refused.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view name = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    // When the name is repeated, the last line wins.
    if (name == "assist") {
      const std::optional<bool> on = on_or_off(value);
      if (!on) return std::nullopt;
      settings.assist = *on;
    }
  }
  return settings;
}

std::string format_settings(const Settings& settings) {
  std::string text = "# brimo settings\n";
  text += settings.assist ? "assist = on\n" : "assist = off\n";
  return text;
}

Settings load_settings(platform::SettingsStore& store) {
  const std::optional<std::string> text = store.load();
  if (!text) return Settings{};
  return parse_settings(*text).value_or(Settings{});
}

bool save_settings(platform::SettingsStore& store, const Settings& settings) {
  return store.save(format_settings(settings));
}

}  // namespace brimo
