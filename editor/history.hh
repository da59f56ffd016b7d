#pragma once
// The edit history behind undo and redo. Every change to the text is kept,
// grouped in steps: a run of typed characters is one step, every other
// command that changes the text is one. A step remembers the cursor, the
// selection and the view from before it and the cursor after it; a step that
// left the text as a file's (a load) remembers the modified flag from before
// it, and both file names when the load changed the name.
//
// The modified flag follows the history: a step back or forth to the text as
// last saved or loaded clears it, any other sets it.
//
// Bounded: at most 4,096 steps and 1 MiB of recorded characters (a step of
// the largest kind, a load or a paste over a selection of a full text, takes
// about 128 KiB). When either bound is reached the oldest steps go; an edit
// never fails for want of history. All storage is reserved at startup.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "editor/editor_state.hh"
#include "editor/text_buffer.hh"

namespace brimo {

using FileName = std::array<uint8_t, 33>;

enum class CommandKind {
  // An ordinary character typed: it joins the run of characters typed before it.
  Typing,
  // Any other key: it ends a run of typed characters.
  Other,
};

class History final : public TextObserver {
 public:
  static constexpr uint32_t kStepLimit = 4096;
  static constexpr uint32_t kByteLimit = uint32_t(1) << 20;

  History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // The editor loop brackets every command with these two; the changes made
  // between them form the command's step. A change made outside any command
  // (a test setting up its text) cannot be undone, nor anything before it.
  void begin_command(CommandKind kind, const TextBuffer& text, const EditorState& state,
                     const FileName& name);
  void end_command(const TextBuffer& text, const EditorState& state, const FileName& name);

  // One step back or forth; false when there is none.
  bool undo(TextBuffer& text, EditorState& state, FileName& name);
  bool redo(TextBuffer& text, EditorState& state, FileName& name);

  uint32_t undo_steps() const { return uint32_t(current_ - oldest_); }
  uint32_t redo_steps() const { return uint32_t(newest_ - current_); }
  // Recorded characters (and file names) of the steps kept.
  uint32_t bytes_kept() const { return uint32_t(byte_end_ - bytes_begin()); }

  void replacing(const TextBuffer& text, uint16_t p, uint16_t count, const uint8_t* inserted,
                 uint16_t n) override;

 private:
  static constexpr uint32_t kChangeLimit = 2 * kStepLimit;
  static constexpr uint64_t kNoPosition = ~uint64_t(0);
  static constexpr uint32_t kNameBytes = 2 * sizeof(FileName);

  // Where the user was: restored by undo.
  struct Place {
    uint16_t cursor = 0;
    uint16_t anchor = 0;
    bool selection_live = false;
    uint16_t top_line = 0;
    uint32_t left_column = 0;
  };
  // `removed` characters at `p` replaced by `inserted` ones; the characters
  // lie in the byte ring from `bytes` on, the removed ones first.
  struct Change {
    uint64_t bytes;
    uint16_t p;
    uint16_t removed;
    uint16_t inserted;
  };
  struct Step {
    // Absolute indices into the change and byte rings.
    uint64_t first_change, end_change;
    uint64_t first_byte, end_byte;
    Place before, after;
    // A load that changed the file name: the names before and after end the
    // step's bytes.
    bool names;
    // The step left the text as a file's (a load): undoing it brings back the
    // file before it, with that file's clean position and modified flag.
    bool loads_file;
    bool modified_before;
    uint64_t clean_before, clean_after;
  };

  Step& step(uint64_t i) { return steps_.get()[i % kStepLimit]; }
  Change& change(uint64_t i) { return changes_[i % kChangeLimit]; }
  uint64_t bytes_begin() const;
  uint64_t changes_begin() const;
  Step* command_step();
  bool make_room(uint64_t bytes, uint64_t changes);
  void drop_oldest();
  void lose_everything();
  void forget_all();
  void push(uint8_t b) { bytes_[byte_end_++ % kByteLimit] = b; }
  uint8_t byte_at(uint64_t i) const { return bytes_[i % kByteLimit]; }
  void insert_recorded(TextBuffer& text, uint16_t p, uint64_t from, uint16_t n);
  void read_name(uint64_t from, FileName& name) const;
  static Place place_of(const EditorState& state);

  std::unique_ptr<uint8_t[]> bytes_;
  std::unique_ptr<Change[]> changes_;
  struct Free {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<Step, Free> steps_;
  // Steps kept: [oldest_, newest_); those below current_ are done (undo
  // takes current_ - 1), the rest undone (redo takes current_). Positions
  // count steps since startup, so they survive the oldest going.
  uint64_t oldest_ = 0, current_ = 0, newest_ = 0;
  uint64_t change_end_ = 0, byte_end_ = 0;
  // The position whose text is the file as last saved or loaded.
  uint64_t clean_ = 0;

  // The command under way.
  bool in_command_ = false;
  CommandKind kind_ = CommandKind::Other;
  Place pending_;
  bool pending_modified_ = false;
  FileName pending_name_{};
  bool has_step_ = false;     // the command's changes go into step current_ - 1
  bool opened_step_ = false;  // ... which this command opened
  bool lost_ = false;         // the command outgrew the bounds: it is not recorded
  // The last step is a run of typed characters that the next one may join.
  bool run_open_ = false;
  bool applying_ = false;  // undo or redo at work: its changes are not recorded
};

}  // namespace brimo
