#pragma once
// The stored form of every message.
//
// An InlineText is a byte string ended by "~": a byte from 0xE0 up sets the
// attribute to that colour role's entry, a backquote prints CR LF, every other
// byte is printed. A PlacedText is a list of (column offset, row offset,
// InlineText) entries relative to the last box, ended by "~" where the next
// column offset would stand.
//
// Texts are written as string_view literals ("..."sv, so that offsets of 0
// survive); end a literal after every \x escape, since a following hex digit
// would otherwise join the escape.
#include <string_view>

namespace brimo {

using InlineText = std::string_view;
using PlacedText = std::string_view;

}  // namespace brimo

// Colour codes for use inside text literals.
#define TEXT_DIALOG "\xE0"
#define TEXT_KEY "\xE1"
#define TEXT_CHOICE "\xE2"
#define TEXT_ERROR "\xE3"
#define TEXT_TITLE "\xE4"
#define TEXT_DEBUG_IDLE "\xEC"
#define TEXT_DEBUG_RECEIVE "\xED"
