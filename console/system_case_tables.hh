#pragma once
// The case tables of the code page the system runs with: the console folds
// typed letters with them, and the compiler reads names by them.
#include "platform/system.hh"
#include "text/case_tables.hh"

namespace brimo {

// Builds the tables for the code page the system reports (437 when the system
// is older than 3.30 or reports a page the table does not hold).
CaseTables build_case_tables(platform::System& system);

}  // namespace brimo
