#include "lsp/server.hh"

#include <algorithm>

#include "brimo_version.hh"
#include "lsp/diagnostics.hh"
#include "lsp/features.hh"

namespace brimo::lsp {

namespace {

using json = nlohmann::json;

// The protocol's code for a well-formed request that cannot be served.
constexpr int kRequestFailed = -32803;

// A request that gets an error in place of its result.
struct RequestFault {
  int code;
  std::string message;
};

// How deep a message may nest its arrays and objects.
constexpr int kMaxNesting = 64;

// The protocol's message types of window/logMessage.
constexpr int kLogError = 1;

// The capabilities the server has, and only those.
json capabilities(Encoding encoding) {
  json legend_types = json::array();
  for (std::string_view t : semantic_token_types()) legend_types.push_back(t);
  return {
      {"positionEncoding", encoding == Encoding::Utf8 ? "utf-8" : "utf-16"},
      // Open and close, and changes by range (a change without one is a
      // whole new text).
      {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
      {"hoverProvider", true},
      {"completionProvider", {{"resolveProvider", false}}},
      {"semanticTokensProvider",
       {{"legend", {{"tokenTypes", legend_types}, {"tokenModifiers", json::array()}}},
        {"full", true}}},
  };
}

// A member of an object, or nothing when it is missing or the value is not
// an object.
const json* member(const json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

const json* path(const json& object, std::initializer_list<std::string_view> names) {
  const json* at = &object;
  for (std::string_view name : names) {
    at = member(*at, name);
    if (!at) return nullptr;
  }
  return at;
}

bool holds_string(const json* list, std::string_view value) {
  if (!list || !list->is_array()) return false;
  return std::any_of(list->begin(), list->end(),
                     [&](const json& v) { return v.is_string() && v.get<std::string>() == value; });
}

const std::string& uri_of(const json& params) {
  return params.at("textDocument").at("uri").get_ref<const std::string&>();
}

Position position_from(const json& p) {
  const auto line = p.at("line").get<int64_t>();
  const auto character = p.at("character").get<int64_t>();
  if (line < 0 || character < 0 || line > UINT32_MAX || character > UINT32_MAX)
    throw RequestFault{error_code::kInvalidParams, "position out of range"};
  return {uint32_t(line), uint32_t(character)};
}

}  // namespace

Server::Server(Output output)
    : output_(std::move(output)),
      cases_(case_tables_for(437)),
      compiler_(std::make_unique<Compiler>()) {}

Server::~Server() = default;

void Server::receive(std::string_view bytes) {
  reader_.feed(bytes);
  while (!exited_) {
    std::optional<Frame> frame = reader_.next();
    if (!frame) return;
    if (frame->fault) {
      respond_error(nullptr, error_code::kParseError, fault_text(*frame->fault));
      continue;
    }
    handle_body(frame->body);
  }
}

void Server::handle_body(const std::string& body) {
  // The protocol nests a few levels deep; deeper nesting is refused before it
  // takes memory out of all proportion to its bytes.
  struct TooDeep {};
  json message;
  try {
    message = json::parse(
        body,
        [](int depth, json::parse_event_t, json&) {
          if (depth > kMaxNesting) throw TooDeep{};
          return true;
        },
        false);
  } catch (const TooDeep&) {
    respond_error(nullptr, error_code::kInvalidRequest, "the message nests too deep");
    return;
  }
  if (message.is_discarded()) {
    respond_error(nullptr, error_code::kParseError, "the message is not JSON");
    // A Content-Length that said too much took in the next message's start.
    const size_t at = next_header(body);
    if (at != std::string::npos) reader_.unread(std::string_view(body).substr(at));
    return;
  }
  handle(message);
}

void Server::handle(const json& message) {
  const json* id = member(message, "id");
  const bool valid_id = !id || id->is_string() || id->is_number();
  const json reply_id = id && valid_id ? *id : json();
  const json* version = member(message, "jsonrpc");
  if (!message.is_object() || !version || *version != "2.0" || !valid_id) {
    respond_error(reply_id, error_code::kInvalidRequest, "not a JSON-RPC 2.0 message");
    return;
  }
  const json* method = member(message, "method");
  if (!method) {
    // A response: the server asks the client nothing, so it waits for none.
    if (member(message, "result") || member(message, "error")) return;
    respond_error(reply_id, error_code::kInvalidRequest, "a message without a method");
    return;
  }
  if (!method->is_string()) {
    if (id) respond_error(reply_id, error_code::kInvalidRequest, "the method is not a string");
    return;
  }
  static const json kNoParams = json::object();
  const json* params = member(message, "params");
  if (params && !params->is_object() && !params->is_array()) {
    if (id)
      respond_error(reply_id, error_code::kInvalidRequest, "params is neither object nor array");
    return;
  }
  const std::string& name = method->get_ref<const std::string&>();
  try {
    if (id) {
      handle_request(reply_id, name, params ? *params : kNoParams);
    } else {
      handle_notification(name, params ? *params : kNoParams);
    }
  } catch (const RequestFault& fault) {
    if (id) {
      respond_error(reply_id, fault.code, fault.message);
    } else {
      log(name + ": " + fault.message);
    }
  } catch (const json::exception&) {
    if (id) {
      respond_error(reply_id, error_code::kInvalidParams, "the parameters do not fit " + name);
    } else {
      log(name + ": the parameters do not fit");
    }
  }
}

void Server::handle_request(const json& id, const std::string& method, const json& params) {
  if (method == "initialize") {
    if (initialized_) {
      respond_error(id, error_code::kInvalidRequest, "initialize came already");
      return;
    }
    respond(id, initialize(params));
    return;
  }
  if (!initialized_) {
    respond_error(id, error_code::kServerNotInitialized, "initialize comes first");
    return;
  }
  if (shut_down_) {
    respond_error(id, error_code::kInvalidRequest, "the server is shut down");
    return;
  }
  if (method == "shutdown") {
    shut_down_ = true;
    respond(id, nullptr);
    return;
  }
  if (method == "textDocument/hover" || method == "textDocument/completion" ||
      method == "textDocument/semanticTokens/full") {
    const bool tokens = method == "textDocument/semanticTokens/full";
    const Position at = tokens ? Position{} : position_from(params.at("position"));
    Open& open = open_document(params);
    const Place place{open.document, open.source, encoding_};
    const std::vector<SyntaxRole> roles = syntax_roles(*compiler_, cases_, open.source);
    if (tokens) {
      respond(id, semantic_tokens(roles, place));
      return;
    }
    const Question q{place, roles, cases_,
                     source_position(open.source, open.document.offset_of(at, encoding_))};
    respond(id, method == "textDocument/hover" ? hover(q, *compiler_, markdown_)
                                               : completion(q, snippets_));
    return;
  }
  respond_error(id, error_code::kMethodNotFound, "no method " + method);
}

void Server::handle_notification(const std::string& method, const json& params) {
  if (method == "exit") {
    exited_ = true;
    return;
  }
  // Before initialize and after shutdown, notifications are dropped.
  if (!initialized_ || shut_down_) return;
  if (method == "textDocument/didOpen") return did_open(params);
  if (method == "textDocument/didChange") return did_change(params);
  if (method == "textDocument/didClose") return did_close(params);
  // initialized, $/cancelRequest, $/setTrace, didSave and the rest: nothing
  // to do.
}

json Server::initialize(const json& params) {
  const json* encodings = path(params, {"capabilities", "general", "positionEncodings"});
  encoding_ = holds_string(encodings, "utf-8") ? Encoding::Utf8 : Encoding::Utf16;
  const json* snippets = path(
      params, {"capabilities", "textDocument", "completion", "completionItem", "snippetSupport"});
  snippets_ = snippets && snippets->is_boolean() && snippets->get<bool>();
  markdown_ = holds_string(path(params, {"capabilities", "textDocument", "hover", "contentFormat"}),
                           "markdown");
  initialized_ = true;
  return {{"capabilities", capabilities(encoding_)},
          {"serverInfo", {{"name", "brimoc"}, {"version", BRIMO_VERSION}}}};
}

Server::Open& Server::open_document(const json& params) {
  const std::string& uri = uri_of(params);
  const auto it = documents_.find(uri);
  if (it == documents_.end())
    throw RequestFault{kRequestFailed, "the document is not open: " + uri};
  return it->second;
}

void Server::did_open(const json& params) {
  const json& item = params.at("textDocument");
  const std::string& uri = item.at("uri").get_ref<const std::string&>();
  const std::string& text = item.at("text").get_ref<const std::string&>();
  const int64_t version = item.at("version").get<int64_t>();
  if (text.size() > kMaxDocumentBytes)
    throw RequestFault{kRequestFailed, "the text is too long: " + uri};
  if (documents_.size() == kMaxOpenDocuments && !documents_.count(uri))
    throw RequestFault{kRequestFailed, "too many open documents: " + uri};
  documents_.insert_or_assign(uri, Open{Document(text, version), {}, {}});
  refresh(uri, documents_.at(uri));
}

void Server::did_change(const json& params) {
  Open& open = open_document(params);
  const std::string& uri = uri_of(params);
  Document& d = open.document;
  for (const json& change : params.at("contentChanges")) {
    const std::string& text = change.at("text").get_ref<const std::string&>();
    bool applied;
    if (const json* range = member(change, "range")) {
      const size_t from = d.offset_of(position_from(range->at("start")), encoding_);
      const size_t to = d.offset_of(position_from(range->at("end")), encoding_);
      applied = d.replace(from, std::max(from, to), text);
    } else {
      applied = d.replace(0, d.text().size(), text);
    }
    if (!applied) throw RequestFault{kRequestFailed, "the text would grow too long: " + uri};
  }
  if (const json* version = path(params, {"textDocument", "version"});
      version && version->is_number_integer())
    d.version = version->get<int64_t>();
  refresh(uri, open);
}

void Server::did_close(const json& params) {
  const std::string uri = uri_of(params);
  open_document(params);
  documents_.erase(uri);
  send({{"jsonrpc", "2.0"},
        {"method", "textDocument/publishDiagnostics"},
        {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
}

void Server::refresh(const std::string& uri, Open& open) {
  open.source = source_text(open.document.text());
  open.analysis = analyse(*compiler_, cases_, open.source);
  const Place place{open.document, open.source, encoding_};
  send({{"jsonrpc", "2.0"},
        {"method", "textDocument/publishDiagnostics"},
        {"params",
         {{"uri", uri},
          {"version", open.document.version},
          {"diagnostics", diagnostics(open.analysis, place)}}}});
}

void Server::send(const json& message) {
  const std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
  output_("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

void Server::respond(const json& id, json result) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::respond_error(const json& id, int code, std::string_view message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

void Server::log(std::string_view message) {
  send({{"jsonrpc", "2.0"},
        {"method", "window/logMessage"},
        {"params", {{"type", kLogError}, {"message", message}}}});
}

}  // namespace brimo::lsp
