#pragma once
// Every message a compile can end with. Each is shown in a box exactly as wide
// as the error prefix ("ERROR ", a diamond and a space: 8 cells) and the text.
#include <cstdint>
#include <string_view>

namespace brimo {

enum class CompileMessage : uint8_t {
  ExpectedStatement,
  ExpectedEndOfStatement,
  SymbolAlreadyDefined,
  UnrecognizedCharacter,
  SymbolTooLong,
  SymbolTableFull,
  SymbolNameInvalid,
  ExpectedEqualAfterSymbol,
  ExpectedColonAfterLabel,
  EepromFull,
  EepromLocationHasProgram,
  ExpectedConstant,
  ExpectedConstantOrVariable,
  ExpectedVariable,
  UnknownSymbol,
  ExpectedAddressSymbol,
  ExpectedComma,
  ExpectedLeftParen,
  ExpectedCommaOrRightParen,
  ExpectedCommaOrEnd,
  ExpectedParenHashOrVariable,
  ExpectedEqualAfterVariable,
  ExpectedTo,
  ForNestingExceeded,
  NextWithoutFor,
  IncorrectNextVariable,
  GosubLimitExceeded,
  DebugBufferFull,
  ExpectedDebugItem,
  IllegalTextCharacter,
  ExpectedOperator,
  ExpectedOperatorOrEnd,
  ExpectedAndOrThen,
};

inline constexpr int kCompileMessageCount = int(CompileMessage::ExpectedAndOrThen) + 1;
inline constexpr uint8_t kErrorPrefixWidth = 8;

std::string_view message_text(CompileMessage message);
// A short and stable code for the message: "unknown-symbol", "expected-end".
std::string_view error_code(CompileMessage message);
inline uint8_t box_width(CompileMessage message) {
  return uint8_t(message_text(message).size() + kErrorPrefixWidth);
}

}  // namespace brimo
