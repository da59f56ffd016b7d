#pragma once
// A 16-bit position as a type of its own. A text position, a bit address and
// a count are all 16-bit numbers here; giving each position its own type
// keeps a call that passes them in the wrong order from compiling. A position
// moves by a number of units and two positions of one kind are a number of
// units apart; the number itself comes out only by value(). Arithmetic wraps
// at 16 bits, as on the plain number.
#include <compare>
#include <cstdint>

namespace brimo {

// Real is the position type itself: struct TextPosition : StrongPosition<TextPosition>.
template <class Real>
class StrongPosition {
 public:
  constexpr StrongPosition() = default;
  explicit constexpr StrongPosition(uint16_t value) : value_(value) {}
  constexpr uint16_t value() const { return value_; }

  friend constexpr Real operator+(Real p, int n) { return Real(uint16_t(p.value() + n)); }
  friend constexpr Real operator-(Real p, int n) { return Real(uint16_t(p.value() - n)); }
  // How many units b lies before a (negative when after).
  friend constexpr int operator-(Real a, Real b) { return int(a.value()) - int(b.value()); }
  constexpr Real& operator+=(int n) {
    value_ = uint16_t(value_ + n);
    return self();
  }
  constexpr Real& operator++() { return *this += 1; }
  constexpr Real& operator--() { return *this += -1; }
  constexpr Real operator++(int) {
    const Real before = self();
    ++*this;
    return before;
  }

  friend constexpr bool operator==(Real a, Real b) { return a.value() == b.value(); }
  friend constexpr std::strong_ordering operator<=>(Real a, Real b) {
    return a.value() <=> b.value();
  }

 private:
  constexpr Real& self() { return static_cast<Real&>(*this); }

  uint16_t value_ = 0;
};

}  // namespace brimo
