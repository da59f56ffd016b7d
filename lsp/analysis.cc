#include "lsp/analysis.hh"

#include "compiler/compile_program.hh"
#include "compiler/syntax_marks.hh"

namespace brimo::lsp {

Analysis analyse(Compiler& compiler, const CaseTables& cases, const SourceText& source) {
  Analysis a;
  if (source.too_long) return a;
  a.compiled = true;
  try {
    compile_program(source.view(), cases, compiler);
  } catch (const CompileError& e) {
    a.error = e;
  }
  return a;
}

std::vector<SyntaxRole> syntax_roles(Compiler& compiler, const CaseTables& cases,
                                     const SourceText& source) {
  std::vector<SyntaxRole> roles(source.bytes.size() + 1, SyntaxRole::Plain);
  if (!analyse(compiler, cases, source).compiled) return roles;
  const TextView text = source.view();
  TextPosition line(0);
  bool in_string = false;
  for (;;) {
    const LineMarks marks = mark_line(compiler, text, cases, line, in_string, roles.data());
    if (marks.last) break;
    line = marks.next_line;
    in_string = marks.in_string;
  }
  return roles;
}

}  // namespace brimo::lsp
