#pragma once
// Alt-M: the Module window over the editor. And the news the editor's key
// wait brings: when the module has stopped on a fault, or a stepping
// session shows something new, the editor shows it.
namespace brimo {

struct Program;
void module_command(Program& program);
void module_news_command(Program& program);

}  // namespace brimo
