// Undo and redo against a plain model: the model keeps a whole copy of what
// the user saw before and after every step and knows the rules (a run of
// typed characters is one step, every other command that changes the text is
// one; a load brings its own clean state), while the editor keeps only the
// changes. Random commands of every kind, over random texts up to the full
// 65,535 characters, files loaded and saved, undo and redo among them; after
// each command the screen state must be the model's.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_loop.hh"
#include "fixtures/files_fixture.hh"

namespace brimo::testing {
namespace {

// What the user has before them between two commands.
struct Seen {
  std::string text;  // "\n" for a separator
  uint16_t cursor = 0;
  uint16_t anchor = 0;
  bool live = false;
  uint16_t top_line = 0;
  uint32_t left_column = 0;
  bool modified = false;
  std::string name;
};

std::string describe(const Seen& s) {
  std::string text = s.text.size() > 40 ? s.text.substr(0, 40) + "..." : s.text;
  return "text(" + std::to_string(s.text.size()) + ")=\"" + text +
         "\" cursor=" + std::to_string(s.cursor) +
         (s.live ? " selection to " + std::to_string(s.anchor) : "") +
         " view=" + std::to_string(s.top_line) + "," + std::to_string(s.left_column) +
         " modified=" + std::to_string(s.modified) + " name=" + s.name;
}

// Equal as the user sees it: the anchor counts only under a live selection.
bool same(const Seen& a, const Seen& b) {
  return a.text == b.text && a.cursor == b.cursor && a.live == b.live &&
         (!a.live || a.anchor == b.anchor) && a.top_line == b.top_line &&
         a.left_column == b.left_column && a.modified == b.modified && a.name == b.name;
}

// Counts the changes the text is told of and hands them on to the history.
class ChangeCounter final : public TextObserver {
 public:
  explicit ChangeCounter(TextObserver& next) : next_(next) {}
  void replacing(const TextBuffer& text, uint16_t p, uint16_t count, const uint8_t* inserted,
                 uint16_t n) override {
    ++changes;
    next_.replacing(text, p, count, inserted, n);
  }
  long changes = 0;

 private:
  TextObserver& next_;
};

// The history as whole copies of what was seen.
class Model {
 public:
  explicit Model(const Seen& start) : clean_(start.modified ? kNone : 0) {}

  // An ordinary command ran from `before` to `after`; `changed` tells whether
  // it changed the text at all (a paste of the same characters does too).
  void command(const Seen& before, const Seen& after, bool changed, bool typed) {
    if (changed) {
      if (typed && run_open_ && pos_ == steps_.size() && pos_ > 0) {
        steps_.back().after = after;
      } else {
        steps_.resize(pos_);
        if (clean_ != kNone && clean_ > long(pos_)) clean_ = kNone;
        steps_.push_back(Step{before, after});
        ++pos_;
        if (!after.modified) {
          // A load: it brings the clean state of its own file.
          Step& s = steps_.back();
          s.loads = true;
          s.clean_before = clean_;
        }
      }
    }
    if (!after.modified) clean_ = long(pos_);
    if (!typed) run_open_ = false;
    if (typed && changed) run_open_ = true;
  }

  Seen undo(Seen now) {
    run_open_ = false;
    now.live = false;  // whatever was selected is not selected again
    if (pos_ == 0) return now;
    Step& s = steps_[--pos_];
    Seen expected = s.before;
    // Only a load that changed the file name brings the old one back.
    if (s.before.name == s.after.name) expected.name = now.name;
    if (s.loads) {
      s.clean_after = clean_;
      clean_ = s.clean_before;
      // The flag as it was before the load.
    } else {
      expected.modified = long(pos_) != clean_;
    }
    return expected;
  }

  Seen redo(Seen now) {
    run_open_ = false;
    now.live = false;
    if (pos_ == steps_.size()) return now;
    Step& s = steps_[pos_++];
    Seen expected = s.after;
    if (s.before.name == s.after.name) expected.name = now.name;
    if (s.loads) clean_ = s.clean_after;
    expected.modified = long(pos_) != clean_;
    return expected;
  }

  size_t done() const { return pos_; }
  bool clean_at_start() const { return clean_ == 0; }
  size_t steps() const { return steps_.size(); }
  const Seen& first_before() const { return steps_.front().before; }
  const Seen& last_after() const { return steps_.back().after; }

 private:
  static constexpr long kNone = -1;
  struct Step {
    Seen before, after;
    bool loads = false;
    long clean_before = kNone, clean_after = kNone;
  };
  std::vector<Step> steps_;
  size_t pos_ = 0;
  long clean_;
  bool run_open_ = false;
};

enum class Kind { Typed, Undo, Redo, Other };

struct Command {
  std::vector<uint16_t> keys;
  Kind kind = Kind::Other;
};

struct Lcg {
  uint32_t state;
  uint32_t next(uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  }
};

class HistoryModel : public FilesTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  HistoryModel() : counter(editor().history) { text().observe(&counter); }
  ~HistoryModel() override { text().observe(&editor().history); }

  Seen seen() {
    Seen s;
    const TextBuffer& t = text();
    s.text.reserve(t.text_length());
    for (uint16_t p = 0; p < t.text_length(); ++p) {
      uint8_t ch = t.char_at(p);
      s.text.push_back(ch == kSeparator ? '\n' : char(ch));
    }
    const EditorState& st = editor().state;
    s.cursor = st.cursor;
    s.anchor = st.anchor;
    s.live = st.selection_count != 0;
    s.top_line = st.top_line;
    s.left_column = st.left_column;
    s.modified = t.modified;
    s.name = file_name();
    return s;
  }

  bool box_waits_for_a_key() {
    for (int r = 0; r < 25; ++r)
      if (host.screen.row_text(r).find("Hit any key") != std::string::npos) return true;
    return false;
  }

  // A random text: short, of many lines, or close to the limit.
  static std::string random_text(Lcg& rng) {
    size_t length;
    switch (rng.next(4)) {
      case 0:
        length = rng.next(40);
        break;
      case 1:
        length = 200 + rng.next(3000);
        break;
      default:
        length = kMaxText - rng.next(80);
        break;
    }
    static const char kChars[] = "ab _1\tab\n";
    std::string s(length, 'a');
    for (char& c : s) c = kChars[rng.next(sizeof kChars - 1)];
    // Lines of at most 60 characters keep the redraw cheap on the big texts.
    for (size_t i = 60; i < s.size(); i += 1 + rng.next(60)) s[i] = '\n';
    return s;
  }

  Command random_command(Lcg& rng) {
    static const uint16_t kTyped[] = {'a', 'b', 'x', ' ', '_', '1'};
    // The editing keys, a second paste, a new text and an unbound key (F1).
    static const std::vector<KeyCode> kKeys = [] {
      std::vector<KeyCode> keys(std::begin(test::kEditingKeys), std::end(test::kEditingKeys));
      keys.insert(keys.end(), {key::AltV, key::AltN, KeyCode(0x013B)});
      return keys;
    }();
    uint32_t pick = rng.next(100);
    if (pick < 30) return {{kTyped[rng.next(std::size(kTyped))]}, Kind::Typed};
    if (pick < 38) return {{rng.next(2) ? key::AltZ : key::CtrlZ}, Kind::Undo};
    if (pick < 44) return {{rng.next(2) ? key::AltY : key::CtrlY}, Kind::Redo};
    if (pick < 46) {
      // Find and replace: a one-character string, a short replacement.
      std::vector<uint16_t> keys = {key::AltF, kTyped[rng.next(3)], key::Enter};
      for (uint32_t i = rng.next(3); i > 0; --i)
        keys.push_back(kTyped[rng.next(std::size(kTyped))]);
      if (rng.next(3) == 0) keys.push_back(key::CtrlEnter);
      keys.push_back(key::Enter);
      return {keys};
    }
    if (pick < 48) return {{key::AltS, 'S', key::Enter}};
    if (pick < 50) {
      // A small file, one at the limit, and one that is not there.
      static const uint16_t kNames[] = {'A', 'B', 'C'};
      return {{key::AltL, kNames[rng.next(3)], key::Enter}};
    }
    return {{kKeys[rng.next(uint32_t(kKeys.size()))]}};
  }

  // Runs `count` random commands, then undoes everything and redoes it all,
  // checking each command against the model.
  void run_seed(uint32_t seed, int count) {
    Lcg rng{seed};
    dir.write("A.BAS", "10 HIGH 1\r\n20 LOW 1\r\n");
    std::string big = random_text(rng);
    big.resize(kMaxText - 1, 'a');
    for (size_t i = 50; i < big.size(); i += 57) big[i] = '\r';
    dir.write("B.BAS", big);

    set_text(random_text(rng));
    std::string start = text_string();
    for (char& c : start) c = c == '\n' ? char(kSeparator) : c;
    set_text(start);
    text().modified = false;
    editor().state.cursor = uint16_t(rng.next(text().text_length() + 1u));

    std::optional<Model> model;
    Seen before, initial;
    Command last;
    long changes_before = 0;
    int left = count;
    enum class Phase { Random, UndoAll, RedoAll } phase = Phase::Random;
    int phase_keys = 0;
    bool failed = false;

    host.keys.on_wait = [&] {
      if (failed) return;
      if (box_waits_for_a_key()) {
        host.keys.key('x');  // the overflow or file error box
        return;
      }
      Seen now = seen();
      if (!model) {
        model.emplace(now);
        initial = now;
      } else {
        bool changed = counter.changes != changes_before;
        std::optional<Seen> expected;
        if (last.kind == Kind::Undo) expected = model->undo(before);
        if (last.kind == Kind::Redo) expected = model->redo(before);
        if (expected && !same(*expected, now)) {
          ADD_FAILURE() << "seed " << seed << ", command " << (count - left) << " key 0x"
                        << std::hex << last.keys[0] << std::dec << "\n  expected "
                        << describe(*expected) << "\n  got      " << describe(now)
                        << "\n  before   " << describe(before);
          failed = true;
          return;
        }
        if (!expected) model->command(before, now, changed, last.kind == Kind::Typed);
      }
      // The next command.
      if (phase == Phase::Random && left-- <= 0) {
        phase = Phase::UndoAll;
        phase_keys = int(model->done()) + 2;
      }
      if (phase == Phase::UndoAll && phase_keys-- <= 0) {
        // Back at the start: the first text, the cursor from before the first
        // change, and the first modified flag unless a save moved the clean
        // state on.
        EXPECT_EQ(now.text, initial.text) << "seed " << seed;
        if (model->steps() > 0) {
          EXPECT_EQ(now.cursor, model->first_before().cursor) << "seed " << seed;
        }
        if (model->clean_at_start()) {
          EXPECT_EQ(now.modified, initial.modified) << "seed " << seed;
        }
        phase = Phase::RedoAll;
        phase_keys = int(model->steps()) + 2;
      }
      if (phase == Phase::RedoAll && phase_keys-- <= 0) {
        if (model->steps() > 0) {
          EXPECT_EQ(now.text, model->last_after().text) << "seed " << seed;
          EXPECT_EQ(now.cursor, model->last_after().cursor) << "seed " << seed;
        }
        return;  // the script ends
      }
      switch (phase) {
        case Phase::Random:
          last = random_command(rng);
          break;
        case Phase::UndoAll:
          last = {{key::AltZ}, Kind::Undo};
          break;
        case Phase::RedoAll:
          last = {{key::AltY}, Kind::Redo};
          break;
      }
      before = now;
      changes_before = counter.changes;
      for (uint16_t k : last.keys) host.keys.key(k);
    };
    FileContext file_context = context();
    GlobalKeyTable<FileContext> file_keys(file_context, kFileKeys);
    EXPECT_THROW(editor_loop(console(), editor(), files(), file_keys), testing::ScriptEnd);
    EXPECT_FALSE(failed);
    EXPECT_EQ(phase, Phase::RedoAll) << "seed " << seed << ": the run stopped early";
  }

  ChangeCounter counter;
};

TEST_P(HistoryModel, RandomCommandsUndoneAndRedoneStepByStep) {
  run_seed(GetParam(), 400);
}

INSTANTIATE_TEST_SUITE_P(Seeds, HistoryModel, ::testing::Range(uint32_t(1), uint32_t(13)));

}  // namespace
}  // namespace brimo::testing
