#pragma once
// The program's records, all in one object that main creates over a host
// and passes by reference; a test builds a fresh one over a scripted host.
#include "app/assist_mode.hh"
#include "app/command_line.hh"
#include "app/emergency_copy.hh"
#include "app/stepping_session.hh"
#include "compiler/compiler.hh"
#include "console/console.hh"
#include "console/file_state.hh"
#include "editor/editor.hh"
#include "editor/editor_loop.hh"
#include "files/load_area.hh"
#include "link/link_layer.hh"
#include "platform/host.hh"
#include "windows/module_desk.hh"

namespace brimo {

struct Program;
// Whether the editor must hear of the module at once: it has stopped on a
// fault the editor has not shown, or something a stepping session shows
// has changed.
bool module_has_news(Program& program);

struct Program {
  explicit Program(platform::Host& host)
      : host(host),
        console(host.display(), host.keyboard(), host.system()),
        link(host.printer_ports()),
        assist(console.cases),
        stepping(*this) {
    editor.assist.source = &assist;
    editor.stepping.source = &stepping;
    // The module runs on while keys are awaited; the editor hears at once
    // when it stops on a fault.
    console.set_background(host.background());
    console.set_news([this] { return module_has_news(*this); });
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  platform::Host& host;
  Console console;
  FileState files;
  Editor editor;
  LoadArea load_area;
  Compiler compiler;
  Link link;
  ModuleDesk desk;
  EmergencyCopy emergency;
  // What assist mode shows, from a compiler of its own.
  CompilerAssist assist;
  // Stepping through the program on the simulated module.
  SteppingSession stepping;
};

// The commands that GlobalKeys binds, in table order.
using GlobalCommand = void (*)(Program&);
using GlobalKeys = std::span<const DispatchEntry<GlobalCommand>>;
GlobalKeys global_keys();

// Startup as main runs it, from the command tail to the end of the program;
// returns the exit code (always 0). A directory, when given, is entered once
// the command line has been read, before anything is loaded.
int run_program(Program& program, std::string_view command_tail, std::string_view directory = {});
// The same for the command line made from the arguments: one that refused
// an argument prints why below the banner and ends.
int run_program(Program& program, const CommandLine& line);

}  // namespace brimo
