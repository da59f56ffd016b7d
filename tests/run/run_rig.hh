#pragma once
// A Program over a scripted machine whose bus is the unpaced simulated PC
// with the wire-level module on printer port 1, running a scripted program
// after a download. The keyboard lets a test act at every poll (the DEBUG
// display and the Pot tool poll between records), and the bus counts port
// accesses made while interrupts were enabled.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program.hh"
#include "compiler/compile_result.hh"
#include "link/link_layer.hh"
#include "platform/scripted.hh"
#include "platform/simulated_bus.hh"
#include "simulator/scripted_program.hh"
#include "simulator/simulated_module_bus.hh"
#include "simulator/wire_module.hh"

namespace brimo::test {

// Forwards to the scripted keyboard, calling `on_poll` before each poll.
class PolledKeyboard : public platform::Keyboard {
 public:
  explicit PolledKeyboard(platform::ScriptedKeyboard& keys) : keys_(keys) {}
  bool key_waiting() override {
    if (on_poll) on_poll();
    return keys_.key_waiting();
  }
  void wait_for_key() override { keys_.wait_for_key(); }
  platform::RawKey read_key() override { return keys_.read_key(); }
  bool shift_held() override { return keys_.shift_held(); }
  std::function<void()> on_poll;

 private:
  platform::ScriptedKeyboard& keys_;
};

// Forwards to the simulated bus and watches the interrupt flag.
class WatchedBus : public platform::Bus {
 public:
  explicit WatchedBus(std::unique_ptr<platform::SimulatedBus> bus) : sim(std::move(bus)) {}
  void out(uint16_t port, uint8_t value) override {
    watch();
    sim->out(port, value);
    if (on_access) on_access();
  }
  uint8_t in(uint16_t port) override {
    watch();
    uint8_t value = sim->in(port);
    if (on_access) on_access();
    return value;
  }
  uint16_t printer_slot(int slot) override { return sim->printer_slot(slot); }
  void disable_interrupts() override { sim->disable_interrupts(); }
  void enable_interrupts() override { sim->enable_interrupts(); }

  std::unique_ptr<platform::SimulatedBus> sim;
  uint64_t accesses_with_interrupts = 0;
  // Called after every port access (tests look at the screen there).
  std::function<void()> on_access;

 private:
  void watch() {
    if (sim->interrupts_enabled()) ++accesses_with_interrupts;
  }
};

class RunMachine : public platform::ScriptedMachine {
 public:
  explicit RunMachine(uint8_t rows = 25) : ScriptedMachine(80, rows) {}
  platform::Keyboard& keyboard() override { return polled; }
  PolledKeyboard polled{keys};
};

struct RunRig {
  explicit RunRig(sim::WireModuleConfig config = {}, std::vector<sim::ScriptedStep> steps = {},
                  bool repeat = false, uint8_t rows = 25)
      : machine(rows) {
    auto scripted = std::make_unique<sim::ScriptedProgram>(std::move(steps), repeat);
    module_program = scripted.get();
    auto sim_bus =
        sim::make_simulated_module_bus(platform::Pacing::Unpaced, std::move(scripted), config);
    module = &sim::simulated_module(*sim_bus);
    auto watched = std::make_unique<WatchedBus>(std::move(sim_bus));
    bus = watched.get();
    machine.io_bus = std::move(watched);
    program = std::make_unique<Program>(machine);
    program->console.screen.init_video();
    link = std::make_unique<Link>(machine.bus());
  }

  Console& console() { return program->console; }
  // Lets the module finish the character on the wire (the PC's last byte
  // is complete once its stop bit has lasted a bit period).
  void settle() {
    sim().advance(2'000'000);
    sim().in(sim::kSimulatedModuleBase + 1);
  }
  platform::SimulatedBus& sim() { return *bus->sim; }
  const platform::Cell& cell(int row, int col) { return machine.screen.at(row, col); }
  // Characters of a run of cells inside the last box opened.
  std::string box_text(int row, int col, int count) {
    const DialogBox& box = console().box;
    return machine.screen.text(box.origin_row + row, box.origin_col + col, count);
  }
  const platform::Cell& box_cell(int row, int col) {
    const DialogBox& box = console().box;
    return cell(box.origin_row + row, box.origin_col + col);
  }
  uint8_t colour(ColourRole role) { return console().screen.colour(role); }

  RunMachine machine;
  sim::ScriptedProgram* module_program;
  sim::WireModule* module;
  WatchedBus* bus;
  std::unique_ptr<Program> program;
  std::unique_ptr<Link> link;
};

// A record as the running module sends it: the DEBUG key at offsets 8 and 9,
// the measurement at 10 and 11, RAM bytes B0 and B1 at 18 and 19.
inline sim::RecordBytes module_record(uint16_t key, uint16_t measurement = 0, uint8_t b0 = 0,
                                      uint8_t b1 = 0) {
  sim::RecordBytes r{};
  r[8] = uint8_t(key);
  r[9] = uint8_t(key >> 8);
  r[10] = uint8_t(measurement);
  r[11] = uint8_t(measurement >> 8);
  r[18] = b0;
  r[19] = b1;
  return r;
}

// Appends a DebugTable entry; descriptors are laid out after room for 16
// entries.
inline void add_debug_entry(CompileResult& result, uint16_t key, const std::vector<uint8_t>& desc,
                            uint16_t& next_descriptor) {
  if (next_descriptor == 0) next_descriptor = 64;
  uint8_t* e = &result.debug.store[size_t(result.debug.entry_count) * 4];
  e[0] = uint8_t(key);
  e[1] = uint8_t(key >> 8);
  e[2] = uint8_t(next_descriptor);
  e[3] = uint8_t(next_descriptor >> 8);
  for (uint8_t b : desc) result.debug.store[next_descriptor++] = b;
  ++result.debug.entry_count;
  result.has_debug = true;
}

}  // namespace brimo::test
