// Placeholder until the terminal's signal handling lands.
#include "platform/signals.hh"

namespace brimo::platform {

void check_pending_signal() {}

}  // namespace brimo::platform
