// The language server on the largest sources (65,535 characters): a change
// typed into the text and the diagnostics that answer it, the semantic
// tokens and a hover, in the server itself; and the same change through the
// real brimoc lsp over its pipes, with the resident memory of that process
// (counters rss_kib and peak_rss_kib).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "largest_sources.hh"
#include "lsp/server.hh"

namespace {

using json = nlohmann::json;

std::string framed(const json& message) {
  const std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The source in the client's form: LF line ends.
std::string client_text(std::string source) {
  std::replace(source.begin(), source.end(), '\r', '\n');
  return source;
}

std::string initialize() {
  return framed(
      {{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", json::object()}});
}

std::string open(const std::string& text) {
  return framed(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params",
        {{"textDocument",
          {{"uri", "file:///big.bas"}, {"languageId", "bas"}, {"version", 1}, {"text", text}}}}}});
}

// A blank typed at the start of line 10 (every even version) and taken out
// again (every odd one): the text stays the size it is and compiles whole.
std::string change(int version) {
  const bool insert = version % 2 == 0;
  json range = {{"start", {{"line", 10}, {"character", 0}}},
                {"end", {{"line", 10}, {"character", insert ? 0 : 1}}}};
  return framed({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", {{"uri", "file:///big.bas"}, {"version", version}}},
                   {"contentChanges", {{{"range", range}, {"text", insert ? " " : ""}}}}}}});
}

std::string request(int id, const char* method, json params) {
  params["textDocument"] = {{"uri", "file:///big.bas"}};
  return framed({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

// A server with the source open.
struct Session {
  explicit Session(const std::string& source)
      : server([this](std::string_view bytes) { sent += bytes.size(); }) {
    server.receive(initialize());
    server.receive(open(client_text(source)));
  }
  size_t sent = 0;
  brimo::lsp::Server server;
};

void diagnostics_after_change(benchmark::State& state, const std::string& source) {
  Session s(source);
  int version = 2;
  for (auto _ : state) {
    const size_t before = s.sent;
    s.server.receive(change(version++));
    if (s.sent == before) state.SkipWithError("no diagnostics published");
  }
}

void BM_DiagnosticsAfterChange(benchmark::State& state) {
  diagnostics_after_change(state, brimo::bench::maximal_source());
}
BENCHMARK(BM_DiagnosticsAfterChange)->Unit(benchmark::kMicrosecond);

void BM_DiagnosticsAfterChangeDense(benchmark::State& state) {
  diagnostics_after_change(state, brimo::bench::dense_source());
}
BENCHMARK(BM_DiagnosticsAfterChangeDense)->Unit(benchmark::kMicrosecond);

void BM_SemanticTokensFull(benchmark::State& state) {
  Session s(brimo::bench::dense_source());
  const std::string ask = request(2, "textDocument/semanticTokens/full", json::object());
  for (auto _ : state) s.server.receive(ask);
  state.counters["bytes_sent"] = double(s.sent) / double(state.iterations());
}
BENCHMARK(BM_SemanticTokensFull)->Unit(benchmark::kMicrosecond);

void BM_HoverOnAKeyword(benchmark::State& state) {
  Session s(brimo::bench::maximal_source());
  const std::string ask =
      request(2, "textDocument/hover", {{"position", {{"line", 3}, {"character", 10}}}});
  for (auto _ : state) s.server.receive(ask);
}
BENCHMARK(BM_HoverOnAKeyword)->Unit(benchmark::kMicrosecond);

// The real server process.
class Brimoc {
 public:
  Brimoc() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      const std::string brimoc = std::string(BRIMO_BINARY_DIR) + "/brimoc";
      execl(brimoc.c_str(), brimoc.c_str(), "lsp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~Brimoc() {
    if (pid_ <= 0) return;
    close(to_);
    close(from_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool running() const { return pid_ > 0; }

  bool send(const std::string& bytes) {
    return write(to_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  }
  // Reads until a whole message has come that holds `what`.
  bool wait_for(std::string_view what) {
    for (;;) {
      const size_t end = got_.find("\r\n\r\n");
      if (end != std::string::npos) {
        const size_t length = std::stoul(got_.substr(16, end - 16));
        if (got_.size() >= end + 4 + length) {
          const bool found = got_.compare(end + 4, length, std::string()) != 0 &&
                             got_.substr(end + 4, length).find(what) != std::string::npos;
          got_.erase(0, end + 4 + length);
          if (found) return true;
          continue;
        }
      }
      char buf[65536];
      const ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) return false;
      got_.append(buf, size_t(n));
    }
  }
  // A line of /proc/PID/status, in KiB.
  double status_kib(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
    return 0;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string got_;
};

void BM_BrimocLspChangeToDiagnostics(benchmark::State& state) {
  Brimoc brimoc;
  if (!brimoc.running() || !brimoc.send(initialize()) || !brimoc.wait_for("capabilities") ||
      !brimoc.send(open(client_text(brimo::bench::dense_source()))) ||
      !brimoc.wait_for("publishDiagnostics")) {
    state.SkipWithError("brimoc lsp did not start");
    return;
  }
  // Every request once, so the peak counts them.
  brimoc.send(request(2, "textDocument/semanticTokens/full", json::object()));
  brimoc.wait_for("\"id\":2");
  brimoc.send(
      request(3, "textDocument/completion", {{"position", {{"line", 0}, {"character", 0}}}}));
  brimoc.wait_for("\"id\":3");
  int version = 2;
  for (auto _ : state) {
    if (!brimoc.send(change(version++)) || !brimoc.wait_for("publishDiagnostics")) {
      state.SkipWithError("brimoc lsp stopped answering");
      return;
    }
  }
  state.counters["rss_kib"] = brimoc.status_kib("VmRSS");
  state.counters["peak_rss_kib"] = brimoc.status_kib("VmHWM");
}
BENCHMARK(BM_BrimocLspChangeToDiagnostics)->Unit(benchmark::kMicrosecond);

}  // namespace
