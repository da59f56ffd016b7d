#pragma once
// The diagnostics of a document as the client receives them: the compile's
// and the notes on characters brimo cannot hold, each with its range in the
// client's positions.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "compiler/diagnostics.hh"
#include "lsp/analysis.hh"
#include "lsp/document.hh"
#include "lsp/source_text.hh"

namespace brimo::lsp {

// Where an answer stands: the document, its compiler form, the client's
// position encoding and the document's URI.
struct Place {
  const Document& document;
  const SourceText& source;
  Encoding encoding;
  std::string_view uri;
};

// One diagnostic of the compile as the protocol's Diagnostic: its code,
// severity and message, and its notes (the hints and the places it refers
// to) as related information, or, for a client that takes none, as lines
// of the message.
nlohmann::json compile_diagnostic(const Diagnostic& diagnostic, const Place& place,
                                  bool related_information);
// One note on a character.
nlohmann::json note_diagnostic(const TextNote& note, const Place& place);

// Every diagnostic of the document: the notes on its characters in text
// order, then the compile's in its order (the error Alt-R shows first).
nlohmann::json diagnostics(const Analysis& analysis, const Place& place, bool related_information);

// A range of the protocol between two offsets in the document.
nlohmann::json range_json(size_t from, size_t to, const Document& document, Encoding encoding);
// The range of a span of the compiler's text; it never reaches past its
// line's end, so an error at a line end is a point there.
nlohmann::json span_range(const SourceSpan& span, const Place& place);
// The protocol's Location of a span.
nlohmann::json location_json(const SourceSpan& span, const Place& place);

// Text of the compiler's (code page 437) in UTF-8.
std::string utf8_text(std::string_view cp437);

}  // namespace brimo::lsp
