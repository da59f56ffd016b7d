#pragma once
// The diagnostics of a document as the client receives them: the compile's
// and the notes on characters brimo cannot hold, each with its range in the
// client's positions.
#include <nlohmann/json_fwd.hpp>

#include "compiler/compile_error.hh"
#include "lsp/analysis.hh"
#include "lsp/document.hh"
#include "lsp/source_text.hh"

namespace brimo::lsp {

// Where a diagnostic stands: the document, its compiler form and the
// client's position encoding.
struct Place {
  const Document& document;
  const SourceText& source;
  Encoding encoding;
};

// One diagnostic of the compiler as the protocol's Diagnostic.
nlohmann::json compile_diagnostic(const CompileError& error, const Place& place);
// One note on a character.
nlohmann::json note_diagnostic(const TextNote& note, const Place& place);

// Every diagnostic of the document, in text order.
nlohmann::json diagnostics(const Analysis& analysis, const Place& place);

// A range of the protocol between two offsets in the document.
nlohmann::json range_json(size_t from, size_t to, const Document& document, Encoding encoding);

}  // namespace brimo::lsp
