#pragma once
// What the compiler says about a document: one compile of its text, and
// the role of every position as the compiler reads it (the roles assist mode
// colours by), both from the server's one compiler.
#include <optional>
#include <vector>

#include "compiler/compile_error.hh"
#include "compiler/compiler.hh"
#include "lsp/source_text.hh"
#include "text/case_tables.hh"
#include "text/syntax_role.hh"

namespace brimo::lsp {

struct Analysis {
  // Whether the text was compiled (not when it is longer than brimo holds).
  bool compiled = false;
  // The compile's first error.
  std::optional<CompileError> error;
};

// Compiles the text; the compiler's symbol table then holds its names.
Analysis analyse(Compiler& compiler, const CaseTables& cases, const SourceText& source);

// The role of every position of the text, its end included. Compiles the
// text first, so that its labels and SYMBOL names are known.
std::vector<SyntaxRole> syntax_roles(Compiler& compiler, const CaseTables& cases,
                                     const SourceText& source);

}  // namespace brimo::lsp
