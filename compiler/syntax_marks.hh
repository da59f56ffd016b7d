#pragma once
// What each position of the text is as the compiler reads it, for assist
// mode's colours: the lexer reads one line at a time, the names resolved
// through the symbol table as the last compile left it (so labels and SYMBOL
// aliases are known wherever that compile defined them), and the only rules
// above the lexer are the two the statement loop applies to it: REM starts a
// comment at the start of a statement, and a DEBUG statement reads $ and %
// as its formats.
#include <cstdint>

#include "compiler/compiler.hh"
#include "compiler/token.hh"
#include "text/syntax_role.hh"
#include "text/text_position.hh"

namespace brimo {

// Where the next line starts, and what carries over to it from this one:
// whether a string is open (a line end does not close it).
struct LineMarks {
  TextPosition next_line;
  bool in_string;
  // This line ended the text; next_line is then the text's length.
  bool last;
};

// Writes the role of every position of the line that starts at `line`, its
// line end included (the separator, or the text's end after the last line),
// into roles[position]; in_string tells whether a string is open where the
// line starts. Changes the compile state; the symbol table only is read.
LineMarks mark_line(Compiler& compiler, TextView text, const CaseTables& cases, TextPosition line,
                    bool in_string, SyntaxRole* roles);

// The token that covers position p, reading from `from` as the compiler
// reads outside a string and outside DEBUG (from the start of a run of
// positions in one role, for the language server's hover), or the first
// token that ends beyond p. Changes the compile state; the symbol table
// only is read.
Token token_at(Compiler& compiler, TextView text, const CaseTables& cases, TextPosition from,
               TextPosition p);

}  // namespace brimo
