#pragma once
// The program's settings, kept between runs in the host's settings store as
// a small text of lines "name = value": today only assist mode (assist = on
// or off). Settings that are missing, cannot be read or do not read as
// settings are the defaults; lines starting with # and blank lines are
// comments, and names the program does not know are passed over.
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings_store.hh"

namespace brimo {

struct Settings {
  bool assist = false;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings a text holds, or nothing when it is not a settings text (a
// line without "=", a value other than on and off, a control character, or
// more than kMaxSettingsBytes).
inline constexpr size_t kMaxSettingsBytes = 4096;
std::optional<Settings> parse_settings(std::string_view text);
std::string format_settings(const Settings& settings);

// The saved settings, or the defaults.
Settings load_settings(platform::SettingsStore& store);
// False when they could not be saved; nothing else is affected.
bool save_settings(platform::SettingsStore& store, const Settings& settings);

}  // namespace brimo
