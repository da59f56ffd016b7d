#include "console/system_case_tables.hh"

namespace brimo {

CaseTables build_case_tables(platform::System& system) {
  uint16_t page = 437;
  platform::DosVersion v = system.dos_version();
  if (v.major > 3 || (v.major == 3 && v.minor >= 30)) page = system.code_page();
  return case_tables_for(page);
}

}  // namespace brimo
