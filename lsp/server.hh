#pragma once
// The language server: JSON-RPC 2.0 over the framed messages, the
// protocol's life cycle (initialize, initialized, shutdown, exit), the open
// documents with their diagnostics, and the questions about them. It is fed
// the client's bytes and writes its own through an output, so that it runs
// the same over standard input and output and inside a test.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "compiler/compiler.hh"
#include "lsp/analysis.hh"
#include "lsp/document.hh"
#include "lsp/message_reader.hh"
#include "lsp/source_text.hh"
#include "text/case_tables.hh"

namespace brimo::lsp {

// JSON-RPC's and the protocol's error codes.
namespace error_code {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
}  // namespace error_code

// The most documents open at once.
inline constexpr size_t kMaxOpenDocuments = 256;

class Server {
 public:
  // Receives every byte the server sends, a whole message at a time.
  using Output = std::function<void(std::string_view)>;
  explicit Server(Output output);
  ~Server();

  // Bytes from the client, as they come.
  void receive(std::string_view bytes);
  // The client's input has ended.
  void end_of_input() { ended_ = true; }

  // Whether the server is done: exit came, or the input ended.
  bool finished() const { return exited_ || ended_; }
  // The status to end with: 0 after a shutdown, 1 without one.
  int exit_status() const { return shut_down_ ? 0 : 1; }

  // The position encoding agreed on.
  Encoding encoding() const { return encoding_; }

 private:
  struct Open {
    Document document;
    SourceText source;
    Analysis analysis;
  };

  void handle_body(const std::string& body);
  void handle(const nlohmann::json& message);
  void handle_request(const nlohmann::json& id, const std::string& method,
                      const nlohmann::json& params);
  void handle_notification(const std::string& method, const nlohmann::json& params);

  nlohmann::json initialize(const nlohmann::json& params);
  void did_open(const nlohmann::json& params);
  void did_change(const nlohmann::json& params);
  void did_close(const nlohmann::json& params);
  Open& open_document(const nlohmann::json& params);
  void refresh(const std::string& uri, Open& open);

  void send(const nlohmann::json& message);
  void respond(const nlohmann::json& id, nlohmann::json result);
  void respond_error(const nlohmann::json& id, int code, std::string_view message);
  void log(std::string_view message);

  Output output_;
  MessageReader reader_;
  CaseTables cases_;
  std::unique_ptr<Compiler> compiler_;
  std::map<std::string, Open> documents_;

  bool initialized_ = false;
  bool shut_down_ = false;
  bool exited_ = false;
  bool ended_ = false;
  Encoding encoding_ = Encoding::Utf16;
  bool snippets_ = false;
  bool markdown_ = false;
};

}  // namespace brimo::lsp
