#pragma once
// The strings a terminal description gives for the capabilities the
// renderer uses, formatted for every count and place on a screen of a size;
// a byte stream is well formed for the terminal when it is made of them, of
// ECMA-48 control sequences (ESC [, parameters, intermediates, a final byte)
// and of glyphs.
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brimo::terminal {

class DescribedStrings {
 public:
  DescribedStrings(const std::string& name, int width, int height);

  // Where the bytes stop being made of the pieces (npos: they are made of
  // them). In UTF-8 no digit and no ';' stands as text: a frame with none
  // would show one only as a sequence's parameter that lost its beginning.
  size_t malformed_at(const std::string& bytes, bool utf8) const;
  // Its sequences that move the cursor and the text are the ECMA-48 ones
  // (as libvterm's are).
  bool ecma48() const { return ecma48_; }

 private:
  void add(const std::string& s);
  std::vector<size_t> matches(const std::string& bytes, size_t at) const;

  std::set<std::string, std::less<>> strings_;
  // The bytes the strings begin with, and the lengths they have.
  bool starts_[256] = {};
  std::set<size_t> lengths_;
  bool ecma48_ = false;
};

}  // namespace brimo::terminal
