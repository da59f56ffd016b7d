/*
 * Maps code-page bytes to line-drawing letters through a 256-entry table built at compile time, so
 * a lookup is a single array read.
 */
#include "terminal/cp437.hh"

#include <array>
#include <initializer_list>

namespace brimo::terminal {

namespace {

// Entries start at 0, and bytes no set() call lists keep it. Single, double and mixed line forms
// share one letter: 0xB3 and 0xBA both become 'x'. A byte listed twice would take the later
// letter.
constexpr std::array<char, 256> make_line_drawing() {
  std::array<char, 256> t{};
  auto set = [&t](char letter, std::initializer_list<int> bytes) {
    for (int b : bytes) t[size_t(b)] = letter;
  };
  set('x', {0xB3, 0xBA});
  set('q', {0xC4, 0xCD});
  set('l', {0xDA, 0xC9, 0xD5, 0xD6});
  set('k', {0xBF, 0xBB, 0xB7, 0xB8});
  set('m', {0xC0, 0xC8, 0xD3, 0xD4});
  set('j', {0xD9, 0xBC, 0xBD, 0xBE});
  set('t', {0xC3, 0xCC, 0xC6, 0xC7});
  set('u', {0xB4, 0xB9, 0xB5, 0xB6});
  set('w', {0xC2, 0xCB, 0xD1, 0xD2});
  set('v', {0xC1, 0xCA, 0xCF, 0xD0});
  set('n', {0xC5, 0xCE, 0xD7, 0xD8});
  set('h', {0xB0});
  set('a', {0xB1, 0xB2});
  // Half blocks draw the colour set's frame edges: as lines they stay edges.
  set('q', {0xDC, 0xDF});
  set('x', {0xDD, 0xDE});
  set('0', {0xDB, 0xFE});
  set('+', {0x1A, 0x10});
  set(',', {0x1B, 0x11});
  set('-', {0x18, 0x1E});
  set('.', {0x19, 0x1F});
  set('`', {0x04});
  set('~', {0x07, 0xF9, 0xFA});
  set('f', {0xF8});
  set('g', {0xF1});
  set('y', {0xF3});
  set('z', {0xF2});
  set('{', {0xE3});
  set('}', {0x9C});
  return t;
}

constexpr std::array<char, 256> kLineDrawing = make_line_drawing();

}  // namespace

char cp437_line_drawing(uint8_t byte) {
  // A uint8_t cannot exceed 255, so the index needs no range check.
  return kLineDrawing[byte];
}

}  // namespace brimo::terminal
