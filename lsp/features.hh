#pragma once
// The answers to the client's questions about a document: semantic tokens,
// hover and completion, from the document's compiler form and the roles of
// its positions.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "compiler/compiler.hh"
#include "lsp/diagnostics.hh"
#include "text/case_tables.hh"
#include "text/syntax_role.hh"
#include "text/text_position.hh"

namespace brimo::lsp {

// The token types of the semantic tokens, in the legend's order.
std::span<const std::string_view> semantic_token_types();

// The tokens of the whole text, encoded as the protocol's relative list.
nlohmann::json semantic_tokens(const std::vector<SyntaxRole>& roles, const Place& place);

// The position of the text that holds the document's character at an offset
// (or the next one the text holds).
TextPosition source_position(const SourceText& source, size_t offset);

struct Question {
  const Place& place;
  const std::vector<SyntaxRole>& roles;
  const CaseTables& cases;
  TextPosition position;
};

// The Hover for a position, or null where there is nothing to say.
nlohmann::json hover(const Question& q, Compiler& compiler, bool markdown);

// The completion items for a position: at a statement's start the
// instructions, directives and variables; elsewhere the variables, named
// constants and clause words; nothing in a comment or a string.
nlohmann::json completion(const Question& q, bool snippets);

// An entry's operands as a snippet body: {name} becomes a numbered
// placeholder, and the snippet's own marks are escaped.
std::string snippet_body(std::string_view word, std::string_view operands);

}  // namespace brimo::lsp
