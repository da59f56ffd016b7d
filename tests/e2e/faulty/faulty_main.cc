// brimo with faults to inject, for the end-to-end tests of what a crash does:
// the real program on the real host, except that F1 to F5 make it fault
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) where a key is read, inside the
// editor with its text live. Built with the tests only, never installed.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "app/command_line.hh"
#include "app/program.hh"
#include "app/real_host.hh"

namespace {

[[gnu::noinline]] void fault(uint8_t scan) {
  switch (scan) {
    case 0x3B: {  // F1: a write to a page without access
      void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      *static_cast<volatile int*>(page) = 1;
      break;
    }
    case 0x3C: {  // F2: a read of a mapped file beyond its end
      int fd = memfd_create("brimo-fault", 0);
      void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
      (void)*static_cast<volatile int*>(page);
      break;
    }
    case 0x3D: {  // F3: an integer division by zero
      volatile int one = 1, zero = 0;
      volatile int quotient = one / zero;
      (void)quotient;
      break;
    }
    case 0x3E:  // F4: an undefined instruction
      __builtin_trap();
    case 0x3F:  // F5: a failed check
      std::abort();
  }
}

class FaultyKeyboard : public brimo::platform::Keyboard {
 public:
  explicit FaultyKeyboard(brimo::platform::Keyboard& real) : real_(real) {}
  bool key_waiting() override { return real_.key_waiting(); }
  void wait_for_key() override { real_.wait_for_key(); }
  brimo::platform::RawKey read_key() override {
    const brimo::platform::RawKey key = real_.read_key();
    if (key.ch == 0 && key.scan >= 0x3B && key.scan <= 0x3F) fault(key.scan);
    return key;
  }
  bool shift_held() override { return real_.shift_held(); }

 private:
  brimo::platform::Keyboard& real_;
};

class FaultyHost : public brimo::platform::Host {
 public:
  explicit FaultyHost(brimo::RealHost& real) : real_(real), keys_(real.keyboard()) {}
  brimo::platform::Display& display() override { return real_.display(); }
  brimo::platform::Keyboard& keyboard() override { return keys_; }
  brimo::platform::System& system() override { return real_.system(); }
  brimo::platform::DosFiles& files() override { return real_.files(); }
  brimo::platform::PrinterPorts& printer_ports() override { return real_.printer_ports(); }
  std::string link_notice() override { return real_.link_notice(); }
  std::string full_screen_problem() override { return real_.full_screen_problem(); }
  std::vector<std::string> emergency_directories() override {
    return real_.emergency_directories();
  }

 private:
  brimo::RealHost& real_;
  FaultyKeyboard keys_;
};

}  // namespace

int main(int argc, char** argv) {
  auto real = brimo::make_real_host();
  FaultyHost host(*real);
  brimo::Program program(host);
  const brimo::CommandLine line = brimo::make_command_line(argc, argv);
  return brimo::run_program(program, line.tail, line.directory);
}
