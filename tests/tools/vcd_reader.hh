#pragma once
// A strict reader of the Value Change Dumps brimoc run writes: the header's
// sections in order (version, comments, timescale, one scope of wire,
// integer and event variables, upscope, enddefinitions), then $dumpvars
// with a value for every variable but the events, then timestamps that
// only rise, each followed by changes of declared variables whose values
// fit their widths and differ from the values before (an event may occur
// again), and comments. Anything else is an error, with the offending
// token.
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace brimo::test {

struct VcdChange {
  uint64_t time;
  std::string value;  // "0", "1", "x", "z", or a vector's bits without the b
  friend bool operator==(const VcdChange&, const VcdChange&) = default;
};

struct VcdVar {
  std::string type;  // wire, integer or event
  int width = 0;
  std::string name;
  std::vector<VcdChange> changes;  // the first at time 0, from $dumpvars (not for an event)
};

struct Vcd {
  std::string timescale;
  std::string scope;
  std::vector<std::string> order;  // the variables' names as declared
  std::map<std::string, VcdVar> by_id;
  std::map<std::string, std::string> id_of;                // variable name to id
  std::vector<std::pair<uint64_t, std::string>> comments;  // in the changes, with their time
  uint64_t end_time = 0;
  std::string error;  // empty when the dump is well formed

  bool has(const std::string& name) const { return id_of.count(name) != 0; }
  const VcdVar& var(const std::string& name) const { return by_id.at(id_of.at(name)); }
  // The times at which a variable changes to `value` (an event: occurs).
  std::vector<uint64_t> edges(const std::string& name, const std::string& value = "1") const {
    std::vector<uint64_t> times;
    const VcdVar& v = var(name);
    for (size_t i = v.type == "event" ? 0 : 1; i < v.changes.size(); ++i)
      if (v.changes[i].value == value) times.push_back(v.changes[i].time);
    return times;
  }
  // The value a variable holds at `time` (its last change at or before it).
  std::string at(const std::string& name, uint64_t time) const {
    std::string value;
    for (const VcdChange& c : var(name).changes)
      if (c.time <= time) value = c.value;
    return value;
  }
  // A vector's value as a number (its bits).
  static uint64_t number(const std::string& bits) { return std::stoull(bits, nullptr, 2); }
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
  auto join = [](const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
    return s;
  };
  std::vector<std::string> words;
  if (take() != "$version" || !section(words) || words.empty()) return fail("no $version");
  std::optional<std::string> t = take();
  while (t == "$comment") {
    words.clear();
    if (!section(words)) return fail("an open $comment");
    t = take();
  }
  words.clear();
  if (t != "$timescale" || !section(words)) return fail("no $timescale");
  vcd.timescale = join(words);
  words.clear();
  if (take() != "$scope" || !section(words) || words.size() != 2 || words[0] != "module")
    return fail("no $scope module");
  vcd.scope = words[1];
  for (;;) {
    t = take();
    if (t == "$upscope") break;
    if (t != "$var") return fail("expected $var or $upscope");
    words.clear();
    if (!section(words) || words.size() != 4) return fail("bad $var");
    VcdVar v;
    v.type = words[0];
    v.width = std::stoi(words[1]);
    v.name = words[3];
    const bool known = v.type == "wire" || v.type == "integer" || v.type == "event";
    if (!known || v.width < 1 || (v.type == "event" && v.width != 1) || vcd.by_id.count(words[2]) ||
        vcd.id_of.count(v.name))
      return fail("bad or repeated $var");
    vcd.id_of[v.name] = words[2];
    vcd.by_id[words[2]] = v;
    vcd.order.push_back(v.name);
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
    if (vector != (v.width > 1 || v.type == "integer") || int(value.size()) > v.width) return false;
    for (char c : value)
      if (c != '0' && c != '1' && c != 'x' && c != 'z') return false;
    if ((value.find_first_of("xz") != std::string::npos) && value.size() != 1) return false;
    if (v.type == "event") {
      if (in_dumpvars || value != "1") return false;
    } else if (in_dumpvars ? !v.changes.empty()
                           : v.changes.empty() || v.changes.back().value == value) {
      // Once each in the values at 0; after them only a change.
      return false;
    }
    v.changes.push_back({*now, value});
    return true;
  };
  while (i < tokens.size()) {
    const std::string token = *take();
    if (token[0] == '#') {
      const uint64_t time = std::stoull(token.substr(1));
      if (now && time <= *now) return fail("time does not rise");
      if (!now && time != 0) return fail("the dump does not start at 0");
      now = time;
    } else if (token == "$dumpvars") {
      if (dumped || !now) return fail("misplaced $dumpvars");
      in_dumpvars = dumped = true;
    } else if (token == "$comment") {
      words.clear();
      if (!now || in_dumpvars || !section(words)) return fail("misplaced $comment");
      vcd.comments.push_back({*now, join(words)});
    } else if (token == "$end") {
      if (!in_dumpvars) return fail("stray $end");
      in_dumpvars = false;
      for (const auto& [id, v] : vcd.by_id)
        if (v.changes.empty() && v.type != "event") return fail("$dumpvars without " + v.name);
    } else if (!now || !dumped) {
      return fail("a value before the dump starts");
    } else if (token[0] == 'b') {
      std::optional<std::string> id = take();
      if (!id || !change(*id, token.substr(1), true)) return fail("bad vector change");
    } else if (token.size() >= 2) {
      if (!change(token.substr(1), token.substr(0, 1), false)) return fail("bad scalar change");
    } else {
      return fail("unknown token");
    }
  }
  if (!dumped || in_dumpvars) return fail("no complete $dumpvars");
  vcd.end_time = now ? *now : 0;
  return vcd;
}

}  // namespace brimo::test
