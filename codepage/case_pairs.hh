#pragma once
// The letters of the code pages the program knows, as pairs of a lower-case
// byte and its upper-case byte. The case tables of the editor and the file
// services' matching of names both fold case with these.
#include <array>
#include <cstdint>

namespace brimo::codepage {

// A code page's number and its (lower, upper) pairs beyond ASCII.
struct CodePageCases {
  uint16_t code_page;
  const uint8_t* pairs;  // lower, upper, lower, upper, ..., 0
};
extern const std::array<CodePageCases, 6> kCodePageCases;

// The pairs of one code page; those of 437 for a page the table does not hold.
const uint8_t* case_pairs(uint16_t code_page);

// The upper-case byte of code page 437 (ASCII letters and the pairs above).
uint8_t cp437_upper(uint8_t byte);

}  // namespace brimo::codepage
