#pragma once
// Where the instructions of the last compile came from: for each statement
// that wrote an instruction, its bit address in the image and the position
// and line of its first token in the text. It lives beside the image (the
// image format has no room for it), so a fault the module reports by bit
// address can be named by its line.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "image/bit_address.hh"
#include "text/text_position.hh"
#include "text/text_view.hh"

namespace brimo {

struct StatementPlace {
  BitAddress bit;         // where the instruction starts in the image
  TextPosition position;  // the text position of the statement's first token
  uint16_t line = 0;      // its line, counted from 1
};

class SourceMap {
 public:
  // One instruction takes at least 5 bits of the 2029 after the header.
  static constexpr int kCapacity = 406;

  void clear() {
    count_ = 0;
    end_ = BitAddress();
    end_place_ = {};
  }
  // Statements in source order, hence in rising bit addresses.
  void add(BitAddress bit, TextPosition position);
  // Where the final END that the compiler adds begins: no statement wrote
  // it, and nothing from there on is a statement's.
  void set_end(BitAddress final_end_bit) { end_ = final_end_bit; }
  // Counts the lines of the text up to each statement.
  void number_lines(const TextView& text);

  // The statement whose instruction holds the bit address, when one does.
  std::optional<StatementPlace> find(BitAddress bit) const;
  int size() const { return count_; }
  // The statements in source order.
  std::span<const StatementPlace> places() const {
    return std::span<const StatementPlace>(places_.data(), size_t(count_));
  }

  // Where the program runs its statements as the text has them: the one
  // that starts at the bit address, or the final END, which stands for the
  // text's end (its last line). Nothing for a bit inside or outside the
  // program.
  std::optional<StatementPlace> statement_at(BitAddress bit) const;
  // The first statement on the line or after it, or the final END when
  // none is: where a breakpoint on a line without a statement acts.
  std::optional<StatementPlace> statement_from_line(uint16_t line) const;
  // The text's last line (0 before the lines are counted).
  uint16_t last_line() const { return end_place_.line; }

 private:
  std::array<StatementPlace, kCapacity> places_{};
  int count_ = 0;
  BitAddress end_;
  // The final END's place: the text's end and its last line (0 until the
  // lines are counted).
  StatementPlace end_place_;
};

}  // namespace brimo
