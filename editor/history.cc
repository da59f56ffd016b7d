#include "editor/history.hh"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace brimo {

History::History()
    : bytes_(new uint8_t[kByteLimit]),
      changes_(new Change[kChangeLimit]),
      // Zeroed by the system as they are first used (a step is all zero
      // before it is written), so that the storage reserved costs no memory
      // until the history grows into it.
      steps_(static_cast<Step*>(std::calloc(kStepLimit, sizeof(Step)))) {
  if (!steps_) throw std::bad_alloc();
}

uint64_t History::bytes_begin() const {
  return oldest_ < newest_ ? steps_.get()[oldest_ % kStepLimit].first_byte : byte_end_;
}

uint64_t History::changes_begin() const {
  return oldest_ < newest_ ? steps_.get()[oldest_ % kStepLimit].first_change : change_end_;
}

History::Place History::place_of(const EditorState& state) {
  return Place{state.cursor, state.anchor, state.selection_count != 0, state.top_line,
               state.left_column};
}

void History::begin_command(CommandKind kind, const TextBuffer& text, const EditorState& state,
                            const FileName& name) {
  in_command_ = true;
  kind_ = kind;
  if (kind != CommandKind::Typing) run_open_ = false;
  // An unmodified text is the file's as it is.
  if (!text.modified) clean_ = current_;
  pending_ = place_of(state);
  pending_modified_ = text.modified;
  pending_name_ = name;
  has_step_ = false;
  opened_step_ = false;
  lost_ = false;
}

void History::end_command(const TextBuffer& text, const EditorState& state, const FileName& name) {
  // A step that leaves the text as a file's is a load: it may bring a name.
  const bool loads_file = has_step_ && opened_step_ && !text.modified;
  if (loads_file && name != pending_name_) {
    if (make_room(kNameBytes, 0)) {
      for (uint8_t b : pending_name_) push(b);
      for (uint8_t b : name) push(b);
      // The names count as the step's last 66 bytes: undo reads the old one from end_byte - 66,
      // redo the new one from end_byte - 33.
      step(current_ - 1).end_byte = byte_end_;
      step(current_ - 1).names = true;
    }
  }
  // Asked again because make_room may just have lost the step.
  if (has_step_) {
    Step& s = step(current_ - 1);
    s.after = place_of(state);
    if (loads_file) s.loads_file = true;
    // A step that ends in names takes no more typing, as new characters would land behind the
    // names.
    run_open_ = kind_ == CommandKind::Typing && !s.names;
  }
  // Whatever left the text unmodified left it as the file is.
  if (!text.modified) clean_ = current_;
  in_command_ = false;
}

History::Step* History::command_step() {
  if (has_step_) return &step(current_ - 1);
  // Typing joins the last step only while nothing is undone. The joined step keeps its first
  // `before`, so one undo takes back the whole run.
  if (kind_ == CommandKind::Typing && run_open_ && current_ == newest_ && current_ > oldest_) {
    has_step_ = true;
    return &step(current_ - 1);
  }
  if (newest_ > current_) {
    // A new change after undos: the undone steps go.
    Step& first_undone = step(current_);
    // The undone steps' room in the rings is used again from here. With current_ 3, newest_ 5 and
    // clean_ 4, the clean text can no longer be reached, so clean_ becomes kNoPosition.
    change_end_ = first_undone.first_change;
    byte_end_ = first_undone.first_byte;
    newest_ = current_;
    if (clean_ != kNoPosition && clean_ > current_) clean_ = kNoPosition;
  }
  // With 4,096 steps kept, newest_ and oldest_ fall on the same slot, so the oldest must go before
  // the new step is written.
  if (newest_ - oldest_ == kStepLimit) drop_oldest();
  Step& s = step(newest_);
  s.first_change = s.end_change = change_end_;
  s.first_byte = s.end_byte = byte_end_;
  s.before = pending_;
  s.after = pending_;
  s.names = false;
  s.loads_file = false;
  s.modified_before = pending_modified_;
  s.clean_before = clean_;
  s.clean_after = kNoPosition;
  current_ = ++newest_;
  has_step_ = true;
  opened_step_ = true;
  return &s;
}

void History::drop_oldest() {
  ++oldest_;
}

void History::forget_all() {
  oldest_ = newest_ = current_;
  has_step_ = false;
  run_open_ = false;
  clean_ = kNoPosition;
}

void History::lose_everything() {
  forget_all();
  lost_ = true;
}

// Drops the oldest steps until the bytes and changes fit beside the ones kept.
// The command's own step stays; when even it alone would not fit, the whole
// history goes and the rest of the command is not recorded.
bool History::make_room(uint64_t bytes, uint64_t changes) {
  // With 1,048,000 bytes kept and 1,000 wanted, 1,049,000 exceeds the limit of 1,048,576; dropping
  // an oldest step of 500 bytes leaves 1,048,500, which fits.
  for (;;) {
    bool bytes_fit = byte_end_ + bytes - bytes_begin() <= kByteLimit;
    bool changes_fit = change_end_ + changes - changes_begin() <= kChangeLimit;
    if (bytes_fit && changes_fit) return true;
    uint64_t own = has_step_ ? 1 : 0;
    if (newest_ - oldest_ <= own) {
      lose_everything();
      return false;
    }
    drop_oldest();
  }
}

// Must run while the text still holds the characters to be removed, since it copies them from
// there. Adjoining changes within a step are merged: one character typed at 10 and the next at 11
// become a single change at 10 with inserted 2.
void History::replacing(const TextBuffer& text, uint16_t p, uint16_t count, const uint8_t* inserted,
                        uint16_t n) {
  if (applying_ || lost_) return;
  if (!in_command_) {
    // The steps kept no longer fit the text.
    forget_all();
    return;
  }
  Step* s = command_step();
  if (s->end_change > s->first_change) {
    Change& last = change(s->end_change - 1);
    if (n == 0 && last.inserted == 0 && p == last.p) {
      // Deleting on at the same place (Del, a cut, a selection going).
      if (!make_room(count, 0)) return;
      for (uint16_t i = 0; i < count; ++i) push(text.char_at(uint16_t(p + i)));
      last.removed = uint16_t(last.removed + count);
      step(current_ - 1).end_byte = byte_end_;
      return;
    }
    if (count == 0 && p == last.p + last.inserted) {
      // Inserting on after what this step inserted (typing, a paste).
      if (!make_room(n, 0)) return;
      for (uint16_t i = 0; i < n; ++i) push(inserted[i]);
      last.inserted = uint16_t(last.inserted + n);
      step(current_ - 1).end_byte = byte_end_;
      return;
    }
  }
  if (!make_room(uint64_t(count) + n, 1)) return;
  s = &step(current_ - 1);
  Change& c = change(change_end_++);
  c.bytes = byte_end_;
  c.p = p;
  c.removed = count;
  c.inserted = n;
  for (uint16_t i = 0; i < count; ++i) push(text.char_at(uint16_t(p + i)));
  for (uint16_t i = 0; i < n; ++i) push(inserted[i]);
  s->end_change = change_end_;
  s->end_byte = byte_end_;
}

void History::insert_recorded(TextBuffer& text, uint16_t p, uint64_t from, uint16_t n) {
  // The characters may run over the ring's end: then in two pieces.
  uint32_t at = uint32_t(from % kByteLimit);
  // From offset 1,048,570, ten characters split into 6 and 4; when nothing wraps, the second piece
  // is empty.
  uint16_t first = uint16_t(std::min<uint32_t>(n, kByteLimit - at));
  p = text.insert_run(p, bytes_.get() + at, first);
  text.insert_run(p, bytes_.get(), uint16_t(n - first));
}

void History::read_name(uint64_t from, FileName& name) const {
  for (size_t i = 0; i < name.size(); ++i) name[i] = byte_at(from + i);
}

bool History::undo(TextBuffer& text, EditorState& state, FileName& name) {
  if (current_ == oldest_) return false;
  Step& s = step(current_ - 1);
  applying_ = true;
  // The last change goes first, since each p counts in the text as it stood when that change was
  // made.
  for (uint64_t i = s.end_change; i-- > s.first_change;) {
    const Change& c = change(i);
    text.delete_run(c.p, c.inserted);
    insert_recorded(text, c.p, c.bytes, c.removed);
  }
  applying_ = false;
  --current_;
  state.cursor = s.before.cursor;
  state.anchor = s.before.anchor;
  state.selection_count = s.before.selection_live ? 2 : 0;
  state.top_line = s.before.top_line;
  state.left_column = s.before.left_column;
  if (s.names) read_name(s.end_byte - kNameBytes, name);
  if (s.loads_file) {
    // A save after the load may have moved clean_ on: with the load ending at position 4 and a
    // save at 5, redo must put back 5, so that position 4 counts as modified.
    s.clean_after = clean_;
    clean_ = s.clean_before;
    text.modified = s.modified_before;
  } else {
    text.modified = current_ != clean_;
  }
  return true;
}

bool History::redo(TextBuffer& text, EditorState& state, FileName& name) {
  if (current_ == newest_) return false;
  Step& s = step(current_);
  applying_ = true;
  for (uint64_t i = s.first_change; i < s.end_change; ++i) {
    const Change& c = change(i);
    text.delete_run(c.p, c.removed);
    // Skips the removed characters, which precede the inserted ones in the record.
    insert_recorded(text, c.p, c.bytes + c.removed, c.inserted);
  }
  applying_ = false;
  ++current_;
  state.cursor = s.after.cursor;
  // Redo brings no selection back, so the anchor joins the cursor.
  state.anchor = s.after.cursor;
  state.selection_count = 0;
  state.top_line = s.after.top_line;
  state.left_column = s.after.left_column;
  if (s.names) read_name(s.end_byte - sizeof(FileName), name);
  if (s.loads_file) clean_ = s.clean_after;
  text.modified = current_ != clean_;
  return true;
}

}  // namespace brimo
