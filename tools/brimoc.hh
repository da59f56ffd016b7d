#pragma once
// brimoc's subcommands; each takes the arguments after its name and returns
// the exit status.
#include <string>
#include <vector>

namespace brimo::brimoc {

using Args = std::vector<std::string>;

int build_command(const Args& args);
int dump_command(const Args& args);
int run_command(const Args& args);
int lsp_command(const Args& args);

}  // namespace brimo::brimoc
