#pragma once
// A strict reader of the Value Change Dumps brimoc run writes: the header's
// sections in order (version, timescale, one scope of wire variables,
// upscope, enddefinitions), then $dumpvars with a value for every variable,
// then timestamps that only rise, each followed by changes of declared
// variables whose values fit their widths and differ from the values before.
// Anything else is an error, with the offending token.
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace brimo::test {

struct VcdChange {
  uint64_t time;
  std::string value;  // "0", "1", or the bits of a vector without the b ("x" unknown)
};

struct VcdVar {
  int width = 0;
  std::string name;
  std::vector<VcdChange> changes;  // the first at time 0, from $dumpvars
};

struct Vcd {
  std::string timescale;
  std::string scope;
  std::map<std::string, VcdVar> by_id;
  std::map<std::string, std::string> id_of;  // variable name to id
  uint64_t end_time = 0;
  std::string error;  // empty when the dump is well formed

  const VcdVar& var(const std::string& name) const { return by_id.at(id_of.at(name)); }
  // The times at which a one-bit variable changes to `value`.
  std::vector<uint64_t> edges(const std::string& name, const std::string& value) const {
    std::vector<uint64_t> times;
    const VcdVar& v = var(name);
    for (size_t i = 1; i < v.changes.size(); ++i)
      if (v.changes[i].value == value) times.push_back(v.changes[i].time);
    return times;
  }
};

inline Vcd read_vcd(const std::string& text) {
  Vcd vcd;
  std::istringstream in(text);
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  size_t i = 0;
  auto fail = [&](const std::string& why) {
    if (vcd.error.empty())
      vcd.error = why + " at token " + std::to_string(i) + " '" +
                  (i < tokens.size() ? tokens[i] : std::string("<end>")) + "'";
    return vcd;
  };
  auto take = [&]() -> std::optional<std::string> {
    if (i >= tokens.size()) return std::nullopt;
    return tokens[i++];
  };
  // A section's words up to its $end.
  auto section = [&](std::vector<std::string>& words) {
    for (;;) {
      std::optional<std::string> t = take();
      if (!t) return false;
      if (*t == "$end") return true;
      words.push_back(*t);
    }
  };
  std::vector<std::string> words;
  if (take() != "$version" || !section(words) || words.empty()) return fail("no $version");
  words.clear();
  if (take() != "$timescale" || !section(words)) return fail("no $timescale");
  for (const std::string& w : words) vcd.timescale += (vcd.timescale.empty() ? "" : " ") + w;
  words.clear();
  if (take() != "$scope" || !section(words) || words.size() != 2 || words[0] != "module")
    return fail("no $scope module");
  vcd.scope = words[1];
  for (;;) {
    std::optional<std::string> t = take();
    if (t == "$upscope") break;
    if (t != "$var") return fail("expected $var or $upscope");
    words.clear();
    if (!section(words) || words.size() != 4 || words[0] != "wire") return fail("bad $var");
    VcdVar v;
    v.width = std::stoi(words[1]);
    v.name = words[3];
    if (v.width < 1 || vcd.by_id.count(words[2]) || vcd.id_of.count(v.name))
      return fail("bad or repeated $var");
    vcd.id_of[v.name] = words[2];
    vcd.by_id[words[2]] = v;
  }
  words.clear();
  if (!section(words) || !words.empty()) return fail("bad $upscope");
  if (take() != "$enddefinitions" || !section(words) || !words.empty())
    return fail("no $enddefinitions");

  std::optional<uint64_t> now;
  bool in_dumpvars = false, dumped = false;
  auto change = [&](const std::string& id, const std::string& value, bool vector) {
    auto it = vcd.by_id.find(id);
    if (it == vcd.by_id.end()) return false;
    VcdVar& v = it->second;
    if (vector != (v.width > 1) || int(value.size()) > v.width) return false;
    for (char c : value)
      if (c != '0' && c != '1' && c != 'x') return false;
    if (!in_dumpvars && (v.changes.empty() || v.changes.back().value == value)) return false;
    if (in_dumpvars && !v.changes.empty()) return false;
    v.changes.push_back({*now, value});
    return true;
  };
  while (i < tokens.size()) {
    const std::string t = *take();
    if (t[0] == '#') {
      const uint64_t time = std::stoull(t.substr(1));
      if (now && time <= *now) return fail("time does not rise");
      if (!now && time != 0) return fail("the dump does not start at 0");
      now = time;
    } else if (t == "$dumpvars") {
      if (dumped || !now) return fail("misplaced $dumpvars");
      in_dumpvars = dumped = true;
    } else if (t == "$end") {
      if (!in_dumpvars) return fail("stray $end");
      in_dumpvars = false;
      for (const auto& [id, v] : vcd.by_id)
        if (v.changes.empty()) return fail("$dumpvars without " + v.name);
    } else if (!now || !dumped) {
      return fail("a value before the dump starts");
    } else if (t[0] == 'b') {
      std::optional<std::string> id = take();
      if (!id || !change(*id, t.substr(1), true)) return fail("bad vector change");
    } else if (t.size() >= 2) {
      if (!change(t.substr(1), t.substr(0, 1), false)) return fail("bad scalar change");
    } else {
      return fail("unknown token");
    }
  }
  if (!dumped || in_dumpvars) return fail("no complete $dumpvars");
  vcd.end_time = now ? *now : 0;
  return vcd;
}

}  // namespace brimo::test
