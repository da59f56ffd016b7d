// The programs' own help and their manual pages name the same commands and
// options, and every option that the help names is accepted by the program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "brimo_version.hh"
#include "fixtures/skip.hh"

namespace {

struct Outcome {
  int status = -1;
  std::string output;
};

std::string shell_quoted(const std::string& arg) {
  std::string q(1, '\'');
  for (char c : arg) {
    if (c == '\'') {
      q.append("'\\''");
    } else {
      q.push_back(c);
    }
  }
  q.push_back('\'');
  return q;
}

// Runs a program with standard input empty (or the file given); stderr
// joins stdout unless dropped, so a failure shows what the program said.
Outcome run(const std::string& program, const std::vector<std::string>& args,
            bool keep_stderr = true, const std::string& input = "/dev/null") {
  std::string command = shell_quoted(program);
  for (const std::string& a : args) {
    command.push_back(' ');
    command.append(shell_quoted(a));
  }
  command += " <" + shell_quoted(input);
  command += keep_stderr ? " 2>&1" : " 2>/dev/null";
  Outcome outcome;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return outcome;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) outcome.output.append(chunk, n);
  int raw = ::pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A manual page's source as plain text: "\-" is a hyphen, font changes and
// the zero-width "\&" go.
std::string man_text(const std::string& path) {
  std::string source = read_file(path);
  source = std::regex_replace(source, std::regex(R"(\\-)"), "-");
  source = std::regex_replace(source, std::regex(R"(\\f[BIRP])"), "");
  source = std::regex_replace(source, std::regex(R"(\\&)"), "");
  return source;
}

// The options a text names: "-x" or "--word" standing at the start of a
// line or after a blank, a bracket or a bar.
std::set<std::string> options_in(const std::string& text) {
  std::set<std::string> found;
  static const std::regex option(R"((^|[\s\[|(])(--?[A-Za-z][A-Za-z0-9-]*))");
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
    found.insert((*it)[2].str());
  }
  return found;
}

bool names(const std::string& text, const std::string& word) {
  std::string escaped = std::regex_replace(word, std::regex(R"([-.|\[\](){}*+?^$\\])"), R"(\$&)");
  return std::regex_search(text, std::regex("(^|[^A-Za-z0-9-])" + escaped + "($|[^A-Za-z0-9-])"));
}

// An option together with the placeholder for its value that the help shows
// after it, if any ("-o IMAGE", "--format bin|hex", "--pot PIN=RAW"), and
// the option it goes with when the help shows it inside that one's brackets
// ("--gtkw" in "[--vcd VCD_FILE [--gtkw SAVE_FILE]]").
struct OptionUse {
  std::string option;
  std::string placeholder;
  std::string within;
};

// Where the bracket that holds `at` on its line opens, or npos.
size_t opening_bracket(const std::string& text, size_t at) {
  int depth = 0;
  for (size_t i = at; i-- > 0 && text[i] != '\n';) {
    if (text[i] == ']') ++depth;
    if (text[i] == '[' && depth-- == 0) return i;
  }
  return std::string::npos;
}

std::vector<OptionUse> option_uses(const std::string& text) {
  std::vector<OptionUse> uses;
  static const std::regex use(R"((^|[\s\[|(])(--?[A-Za-z][A-Za-z0-9-]*)(?: ([^\s\]\[]+))?)");
  static const std::regex placeholder(R"([A-Z][A-Z0-9_=.]*|[a-z0-9]+(\|[a-z0-9]+)+)");
  static const std::regex leading_option(R"(^--?[A-Za-z][A-Za-z0-9-]*)");
  for (std::sregex_iterator it(text.begin(), text.end(), use), end; it != end; ++it) {
    std::string value = (*it)[3].str();
    if (!std::regex_match(value, placeholder)) value.clear();
    const std::string option = (*it)[2].str();
    // The option's own bracket, then the one around it.
    std::string within;
    const size_t own = opening_bracket(text, size_t(it->position(2)));
    const size_t around = own == std::string::npos ? own : opening_bracket(text, own);
    std::smatch m;
    const std::string rest = around == std::string::npos ? "" : text.substr(around + 1);
    if (std::regex_search(rest, m, leading_option) && m.str() != option) within = m.str();
    uses.push_back({option, value, within});
  }
  return uses;
}

// A value that fits a placeholder: the first of a list of choices, a pin
// assignment, a file to write, or a small number.
std::string sample_value(const std::string& placeholder, const std::string& scratch) {
  if (size_t bar = placeholder.find('|'); bar != std::string::npos)
    return placeholder.substr(0, bar);
  if (placeholder.find('=') != std::string::npos) return "0=1";
  if (std::regex_search(placeholder, std::regex("IMAGE|FILE|OUT|PATH")))
    return scratch + "/" + placeholder;
  if (std::regex_search(placeholder, std::regex("TEXT|STRING"))) return "A";
  return "1";
}

class HelpAgrees : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/brimo-docs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    scratch_ = pattern;
    source_ = scratch_ + "/SHOW.BAS";
    std::ofstream(source_) << "B0 = 7\r\nHIGH 0\r\nDEBUG B0\r\nEND\r\n";
    // A language server's whole session: initialize, shutdown, exit.
    session_ = scratch_ + "/session";
    std::ofstream session(session_);
    for (const std::string body : {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})",
                                   R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})",
                                   R"({"jsonrpc":"2.0","method":"exit"})"})
      session << "Content-Length: " << body.size() << "\r\n\r\n" << body;
  }

  // A command as it is tried: with the source for the commands that take
  // one; brimoc lsp takes none and speaks on its input, where a whole
  // session lets it end with status 0.
  Outcome try_command(const std::string& command, std::vector<std::string> rest) {
    std::vector<std::string> args{command};
    if (command != "lsp") args.push_back(source_);
    args.insert(args.end(), rest.begin(), rest.end());
    return run(brimoc_, args, true, command == "lsp" ? session_ : "/dev/null");
  }
  void TearDown() override {
    if (!scratch_.empty()) std::system(("rm -rf " + shell_quoted(scratch_)).c_str());
  }

  std::string scratch_;
  std::string source_;
  std::string session_;
  const std::string brimoc_ = std::string(BRIMO_BINARY_DIR) + "/brimoc";
  const std::string brimo_ = std::string(BRIMO_BINARY_DIR) + "/brimo";
  const std::string docs_ = std::string(BRIMO_SOURCE_DIR) + "/docs";
};

// brimoc's help text, or empty while brimoc has no real help yet.
std::string brimoc_help(const std::string& brimoc) {
  if (::access(brimoc.c_str(), X_OK) != 0) return "";
  Outcome help = run(brimoc, {"--help"}, false);
  if (help.status != 0 || help.output.find("--help") == std::string::npos) return "";
  return help.output;
}

// The commands that the help lists: the first word of an indented line.
std::vector<std::string> commands_in(const std::string& help) {
  std::vector<std::string> commands;
  static const std::regex line(R"(^ {1,4}([a-z][a-z-]*)(\s|$))");
  std::istringstream lines(help);
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (std::regex_search(l, m, line)) commands.push_back(m[1].str());
  }
  return commands;
}

TEST_F(HelpAgrees, EveryBrimocCommandAndOptionIsInTheManualPageAndAccepted) {
  const std::string help = brimoc_help(brimoc_);
  if (help.empty()) BRIMO_SKIP("brimoc has no --help yet");
  const std::string page = man_text(docs_ + "/brimoc.1");
  ASSERT_FALSE(page.empty());

  const std::vector<std::string> commands = commands_in(help);
  ASSERT_FALSE(commands.empty()) << help;

  // Each command's options: those on its line of the main help and those its
  // own help names. Options elsewhere in the main help stand alone. Where
  // the help shows an option more than once, a list of choices is the most
  // telling placeholder ("--format bin|hex" over "--format FORM").
  using Options = std::map<std::string, std::string>;
  // An option that goes with another is tried with it.
  std::map<std::string, std::string> within;
  auto add = [&within](Options& into, const std::vector<OptionUse>& uses) {
    for (const OptionUse& use : uses) {
      if (!use.within.empty()) within[use.option] = use.within;
      std::string& held = into[use.option];
      if (held.empty() ||
          (held.find('|') == std::string::npos && use.placeholder.find('|') != std::string::npos)) {
        if (!use.placeholder.empty()) held = use.placeholder;
      }
    }
  };
  std::map<std::string, Options> per_command;
  Options global;
  static const std::regex command_line(R"(^ {1,4}([a-z][a-z-]*)(\s|$))");
  std::istringstream lines(help);
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    add(std::regex_search(l, m, command_line) ? per_command[m[1].str()] : global, option_uses(l));
  }
  // A command that is still a stand-in says so; its options cannot be tried
  // yet, and the page may name options that only it will have.
  std::vector<std::string> unfinished;
  for (const std::string& command : commands) {
    if (try_command(command, {}).output.find("not available") != std::string::npos) {
      unfinished.push_back(command);
      per_command.erase(command);
    }
  }
  for (const std::string& command : commands) {
    SCOPED_TRACE("brimoc " + command);
    EXPECT_TRUE(names(page, "brimoc " + command)) << "the manual page has no brimoc " << command;
    if (std::find(unfinished.begin(), unfinished.end(), command) != unfinished.end()) continue;
    // A command's own help, where it has one, may name more options.
    Outcome own = run(brimoc_, {command, "--help"}, false);
    if (own.status == 0) add(per_command[command], option_uses(own.output));
  }

  std::set<std::string> named_by_help;
  for (const auto& [option, placeholder] : global) {
    SCOPED_TRACE("brimoc " + option);
    named_by_help.insert(option);
    EXPECT_TRUE(names(page, option)) << "not in brimoc.1";
    std::vector<std::string> args{option};
    if (!placeholder.empty()) args.push_back(sample_value(placeholder, scratch_));
    Outcome outcome = run(brimoc_, args);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
  }
  for (const auto& [command, options] : per_command) {
    for (const auto& [option, placeholder] : options) {
      SCOPED_TRACE("brimoc " + command + " " + option + " " + placeholder);
      named_by_help.insert(option);
      EXPECT_TRUE(names(page, option)) << "not in brimoc.1";
      std::vector<std::string> args;
      if (auto outer = within.find(option); outer != within.end()) {
        args.push_back(outer->second);
        if (const std::string& value = options.at(outer->second); !value.empty())
          args.push_back(sample_value(value, scratch_));
      }
      args.push_back(option);
      if (!placeholder.empty()) args.push_back(sample_value(placeholder, scratch_));
      Outcome outcome = try_command(command, args);
      // A run may also end because a limit ran out (--steps).
      EXPECT_TRUE(outcome.status == 0 || (command == "run" && outcome.status == 4))
          << outcome.output;
    }
    // An option no help names is refused, so the checks above mean something.
    Outcome unknown = try_command(command, {"--no-such-option"});
    EXPECT_NE(unknown.status, 0) << "brimoc " << command << " took --no-such-option";
  }
  EXPECT_NE(run(brimoc_, {"--no-such-option"}).status, 0);

  if (!unfinished.empty()) {
    std::string names_of;
    for (const std::string& command : unfinished) names_of += " " + command;
    BRIMO_SKIP("not yet available:" << names_of);
  }
  // And the manual page names no option that the program does not have:
  // each is in some help or, like a short spelling of one, works alone.
  for (const std::string& option : options_in(page)) {
    if (named_by_help.count(option)) continue;
    EXPECT_EQ(run(brimoc_, {option}).status, 0)
        << "brimoc.1 names " << option << ", which no help names and brimoc refuses";
  }
}

TEST_F(HelpAgrees, BrimoCommandOptionsAreInTheManualPageAndAccepted) {
  ASSERT_EQ(::access(brimo_.c_str(), X_OK), 0);
  const std::string page = man_text(docs_ + "/brimo.1");
  ASSERT_FALSE(page.empty());

  // A command line brimo refuses prints its options and ends at once.
  Outcome usage = run(brimo_, {"/h"});
  ASSERT_EQ(usage.status, 0);
  ASSERT_NE(usage.output.find("Command options:"), std::string::npos) << usage.output;

  std::set<std::string> options;
  static const std::regex slash_option(R"((^|[\s{])(/[A-Z]))");
  for (std::sregex_iterator it(usage.output.begin(), usage.output.end(), slash_option), end;
       it != end; ++it) {
    options.insert((*it)[2].str());
  }
  ASSERT_FALSE(options.empty()) << usage.output;
  for (const std::string& option : options) {
    SCOPED_TRACE("brimo " + option);
    EXPECT_TRUE(names(page, option)) << "not in brimo.1";
    // Accepted: brimo goes on to look for its terminal instead of printing
    // the options (here it has none, so it says so and ends).
    Outcome outcome = run(brimo_, {option, "NAME"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output.find("Command options:"), std::string::npos) << outcome.output;
  }
}

// The version is written once, in the project; the programs show it and the
// manual pages' headers carry it.
TEST_F(HelpAgrees, ProgramsAndPagesShowTheProjectVersion) {
  const std::string version = BRIMO_VERSION;
  Outcome usage = run(brimo_, {"/h"});
  EXPECT_NE(usage.output.find("\r\n===== BASIC Brimo v" + version + "  [/h for help]\r\n"),
            std::string::npos)
      << usage.output;
  if (::access(brimoc_.c_str(), X_OK) == 0) {
    EXPECT_EQ(run(brimoc_, {"--version"}).output, "brimoc (BASIC Brimo) " + version + "\n");
  }
  for (const char* page : {"brimo.1", "brimoc.1"}) {
    std::istringstream source(read_file(docs_ + "/" + page));
    std::string header;
    std::getline(source, header);
    EXPECT_NE(header.find("\"brimo " + version + "\""), std::string::npos)
        << page << ": " << header;
  }
}

}  // namespace
