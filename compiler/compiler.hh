#pragma once
// The compiler's records, which live for the whole run and which every
// compile overwrites: the symbol table, the compile state and the result that
// the module link reads. During a compile they are tied to the text and the
// case tables being read.
#include "compiler/compile_state.hh"
#include "compiler/symbol_table.hh"
#include "image/compile_result.hh"
#include "text/case_tables.hh"
#include "text/text_view.hh"

namespace brimo {

struct Compiler {
  SymbolTable symbols;
  CompileState state;
  CompileResult result;

  // The text and case tables of the compile in progress.
  TextView text;
  const CaseTables* cases = nullptr;
};

}  // namespace brimo
