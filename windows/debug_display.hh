#pragma once
// The DEBUG window: after a download of a program with DEBUG statements it
// receives the module's records, renders each through its descriptor and
// shows the text area, until a key is pressed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/console.hh"
#include "image/compile_result.hh"
#include "link/link_layer.hh"

namespace brimo {

// Text rows of the window: the screen's rows less 10, in 8-bit arithmetic,
// at most 50 (15 on 25 rows); at least 1, so a very short screen still gets
// a window that can show text.
uint8_t debug_rows(uint8_t screen_rows);

// Called after the download's 0xFF; returns when a key is pressed (the key
// is consumed). Each record is received as a transfer of its own, and the
// keyboard is polled between them. `stopped`, when given, is asked between
// records too: words it gives (the module has stopped on a fault) take the
// hint row; and so is `halted`: when it holds, the window closes by itself.
void debug_display(Console& console, Link& link, LinkPort port, const DebugTable& table,
                   const std::function<std::optional<std::string>()>& stopped = {},
                   const std::function<bool()>& halted = {});

}  // namespace brimo
