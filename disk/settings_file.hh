#pragma once
// The settings file: "settings" in brimo's directory of the user's
// configuration, $XDG_CONFIG_HOME/brimo, or ~/.config/brimo when
// XDG_CONFIG_HOME is unset, empty or not an absolute path.
//
// Reading takes only a regular file of at most a few kilobytes and never
// waits (a FIFO or a device there is no settings file) nor follows a
// symbolic link in the file's place. Saving writes a new file beside it and
// renames it over the name, so a reader sees the old settings or the new
// ones whole, a link planted under the name is replaced and never followed,
// and a failure (a read-only or full disk, a directory someone else owns)
// leaves the old file and no copy. The directories are made, private to the
// user, when they are missing.
#include <optional>
#include <string>

#include "platform/settings_store.hh"

namespace brimo::disk {

// The directory for the settings, from the environment's values (either may
// be null); nothing when there is none (no absolute HOME either).
std::optional<std::string> settings_directory(const char* xdg_config_home, const char* home);

class SettingsFile final : public platform::SettingsStore {
 public:
  // No directory: nothing is kept.
  explicit SettingsFile(std::optional<std::string> directory);

  std::optional<std::string> load() override;
  bool save(std::string_view bytes) override;

  // Bytes beyond this make a file that is not a settings file.
  static constexpr size_t kMaxBytes = 4096;

 private:
  std::optional<std::string> directory_;
};

}  // namespace brimo::disk
