#pragma once
// Alt-M: the Module window over the editor. And the news the editor's key
// wait brings: when the module has stopped on a fault, a box says why and
// where ("RETURN without GOSUB at line 12") until a key is pressed.
namespace brimo {

struct Program;
void module_command(Program& program);
void module_news_command(Program& program);

}  // namespace brimo
