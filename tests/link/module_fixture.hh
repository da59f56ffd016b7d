#pragma once
// A PC with the wire-level module on printer port 1 and the link over it,
// unpaced, and the PC side of a download as the download conversation runs it.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "link/link_layer.hh"
#include "platform/simulated_bus.hh"
#include "simulator/scripted_program.hh"
#include "simulator/simulated_module_bus.hh"
#include "simulator/wire_module.hh"

namespace brimo::test {

inline sim::RecordBytes record_with(uint8_t seed) {
  sim::RecordBytes r{};
  for (int i = 0; i < 32; ++i) r[i] = static_cast<uint8_t>(seed + 7 * i);
  return r;
}

struct ModuleRig {
  explicit ModuleRig(sim::WireModuleConfig config = {}, std::vector<sim::ScriptedStep> steps = {}) {
    auto program = std::make_unique<sim::ScriptedProgram>(std::move(steps));
    this->program = program.get();
    bus = sim::make_simulated_module_bus(platform::Pacing::Unpaced, std::move(program), config);
    module = &sim::simulated_module(*bus);
    link = std::make_unique<Link>(*bus);
  }

  // Sends 0xAA, the 256 bytes for EEPROM addresses 0 to 255 and, when every
  // answer came, 0xFF. Returns the answers received (fewer after a lost one).
  std::vector<uint8_t> download(const std::array<uint8_t, 256>& bytes) {
    std::vector<uint8_t> answers;
    link->send_byte(port(), 0xAA);
    for (int a = 0; a < 256; ++a) {
      link->send_byte(port(), bytes[a]);
      auto answer = link->receive_byte(port());
      if (!answer) return answers;
      answers.push_back(*answer);
    }
    link->send_byte(port(), 0xFF);
    return answers;
  }

  // Tries for records the way the DEBUG display does, until one arrives or
  // `attempts` receive_record calls have failed.
  RecordResult next_record(const std::function<void()>* marker = nullptr, int attempts = 100) {
    RecordResult result;
    for (int i = 0; i < attempts && !result.ok(); ++i) {
      result = link->receive_record(port(), RecordMode::Record, marker);
    }
    return result;
  }

  LinkPort port() const { return sim::kSimulatedModuleBase; }

  std::unique_ptr<platform::SimulatedBus> bus;
  sim::WireModule* module;
  sim::ScriptedProgram* program;
  std::unique_ptr<Link> link;
};

inline std::array<uint8_t, 256> every_byte_value() {
  std::array<uint8_t, 256> bytes{};
  // Every value once, in an order that puts neighbours far apart.
  for (int a = 0; a < 256; ++a) bytes[a] = static_cast<uint8_t>(a * 167 + 13);
  return bytes;
}

}  // namespace brimo::test
