#pragma once
// The framing of the language server's messages: each is a header block of
// "Name: value" lines ended by an empty line, then a body of exactly the
// Content-Length bytes it declares. The reader is fed bytes as they come and
// hands out whole bodies, or a fault in the framing; after a fault it finds
// the next header and goes on. It holds at most one message's worth of bytes:
// a body over the bound is skipped as it arrives, never stored.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brimo::lsp {

// The largest body the server takes: a text of 65,535 characters written
// with the longest JSON escapes, with room to spare.
inline constexpr size_t kMaxMessageBytes = size_t(1) << 20;
// The largest header block (the protocol's headers take a few dozen bytes).
inline constexpr size_t kMaxHeaderBytes = 4096;

enum class FrameFault : uint8_t {
  MissingLength,  // a header block without Content-Length
  BadLength,      // a Content-Length that is not a decimal number
  TooLarge,       // a body over kMaxMessageBytes (skipped)
  HeaderTooLong,  // a header block over kMaxHeaderBytes
  BadHeader,      // a header line without a colon
};

struct Frame {
  std::optional<FrameFault> fault;  // a fault, or else a body
  std::string body;
};

// What a fault says to the client.
std::string_view fault_text(FrameFault fault);

class MessageReader {
 public:
  explicit MessageReader(size_t max_body = kMaxMessageBytes) : max_body_(max_body) {}

  void feed(std::string_view bytes);
  // The next body or fault; nothing while more bytes are needed.
  std::optional<Frame> next();
  // Puts bytes back in front of what is still to be read: a body that held
  // the start of the next message (its Content-Length said too much) gives
  // that start back.
  void unread(std::string_view bytes);
  // Whether bytes of an unfinished message are waiting.
  bool mid_message() const { return skip_ > 0 || consumed_ < buffer_.size(); }

 private:
  enum class State : uint8_t { Header, Body, Skip, Resync };
  std::optional<Frame> read_header();
  void compact();

  size_t max_body_;
  State state_ = State::Header;
  std::string buffer_;
  size_t consumed_ = 0;  // bytes of buffer_ already handled
  size_t body_length_ = 0;
  uint64_t skip_ = 0;  // bytes of an over-size body still to drop
};

// Where the next header block starts in bytes: the first "Content-Length:"
// (in any case) at a line start; npos when there is none.
size_t next_header(std::string_view bytes);

}  // namespace brimo::lsp
