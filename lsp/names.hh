#pragma once
// The program's own names (labels and SYMBOL names) as the client asks
// about them: where one is defined, where it is used, the outline of the
// document (with its EEPROM data), renaming one, and what one names. All of
// it comes from the names the compile found, with their definitions and
// uses; a request it cannot serve throws a RequestFault whose message says
// why, for the user.
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/diagnostics.hh"
#include "lsp/diagnostics.hh"
#include "text/case_tables.hh"
#include "text/text_position.hh"

namespace brimo::lsp {

// The name whose definition or use covers a position (from its first
// character to just after its last), and that definition or use.
struct NameAt {
  const ProgramSymbol& symbol;
  const SourceSpan& span;
};
std::optional<NameAt> name_at(const CompileOutcome& outcome, TextPosition p);

// The name as its definition spells it, in UTF-8.
std::string written_name(const ProgramSymbol& symbol, const SourceText& source);
// What a name stands for: "label", "constant 5", "byte variable B2".
std::string what_it_names(const ProgramSymbol& symbol);
// How often a name is used: "not used", "used once", "used 3 times".
std::string use_count(const ProgramSymbol& symbol);

// The Location of the definition of the name at a position, or null.
nlohmann::json definition(const Place& place, const CompileOutcome& outcome, TextPosition p);

// The Locations of the uses of the name at a position, in text order, its
// definition among them when asked for; null off a name.
nlohmann::json references(const Place& place, const CompileOutcome& outcome, TextPosition p,
                          bool include_declaration);

// The document's labels, SYMBOL names and EEPROM data in text order: as
// DocumentSymbols, or as SymbolInformation for a client that takes no
// hierarchy.
nlohmann::json document_symbols(const Place& place, const CompileOutcome& outcome,
                                bool hierarchical);

// The range and spelling of the name at a position that a rename would
// change; refused (a RequestFault) for anything but a label or SYMBOL name.
nlohmann::json prepare_rename(const Place& place, const CompileOutcome& outcome,
                              const CaseTables& cases, TextPosition p);

// The WorkspaceEdit that renames the name at a position, its definition and
// every use; refused where prepare_rename refuses, and for a new name that
// is not a valid name or that is already a keyword or another name.
nlohmann::json rename(const Place& place, const CompileOutcome& outcome, const CaseTables& cases,
                      TextPosition p, std::string_view new_name);

}  // namespace brimo::lsp
