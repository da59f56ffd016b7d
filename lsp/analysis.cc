#include "lsp/analysis.hh"

#include "compiler/syntax_marks.hh"

namespace brimo::lsp {

void analyse(Compiler& compiler, const CaseTables& cases, const SourceText& source,
             Analysis& analysis) {
  analysis.compiled = !source.too_long;
  if (!analysis.compiled) {
    analysis.outcome.clear();
    return;
  }
  compile(source.view(), cases, compiler, CompileOptions{}, analysis.outcome);
}

std::vector<SyntaxRole> syntax_roles(Compiler& compiler, const CaseTables& cases,
                                     const SourceText& source, const Analysis& analysis) {
  std::vector<SyntaxRole> roles(source.bytes.size() + 1, SyntaxRole::Plain);
  if (!analysis.compiled) return roles;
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
