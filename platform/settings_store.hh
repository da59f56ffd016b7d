#pragma once
// The few bytes of the program's settings, which the host keeps between
// runs. Neither operation fails loudly or waits: settings that cannot be
// read are none, and settings that cannot be saved are not saved.
#include <optional>
#include <string>
#include <string_view>

namespace brimo::platform {

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The bytes last saved, or nothing when there are none or they cannot be
  // read.
  virtual std::optional<std::string> load() = 0;
  // Replaces the saved bytes as a whole; false when they could not be
  // written, and the bytes saved before stay.
  virtual bool save(std::string_view bytes) = 0;
};

// A host with no place for settings keeps none.
class NoSettings final : public SettingsStore {
 public:
  std::optional<std::string> load() override { return std::nullopt; }
  bool save(std::string_view) override { return false; }
};

}  // namespace brimo::platform
