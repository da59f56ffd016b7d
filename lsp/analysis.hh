#pragma once
// What the compiler says about a document: one compile of its text with
// every error, warning and name it finds, and the role of every position as
// the compiler reads it (the roles assist mode colours by), both from the
// server's one compiler.
#include <vector>

#include "compiler/compiler.hh"
#include "compiler/diagnostics.hh"
#include "lsp/source_text.hh"
#include "text/case_tables.hh"
#include "text/syntax_role.hh"

namespace brimo::lsp {

struct Analysis {
  // Whether the text was compiled (not when it is longer than brimo holds).
  bool compiled = false;
  // The compile's diagnostics, the program's names and its EEPROM data.
  CompileOutcome outcome;
};

// Compiles the text into the analysis; the compiler's symbol table then
// holds its names.
void analyse(Compiler& compiler, const CaseTables& cases, const SourceText& source,
             Analysis& analysis);

// The role of every position of the text, its end included. The compiler's
// last compile must have been of this text, so that its labels and SYMBOL
// names are known.
std::vector<SyntaxRole> syntax_roles(Compiler& compiler, const CaseTables& cases,
                                     const SourceText& source, const Analysis& analysis);

}  // namespace brimo::lsp
