#include "lsp/message_reader.hh"

#include <algorithm>
#include <cctype>

namespace brimo::lsp {

namespace {

constexpr std::string_view kLengthHeader = "content-length:";

char lower(char c) {
  return char(std::tolower(static_cast<unsigned char>(c)));
}

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

bool header_name_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A decimal number, or nothing (also past 2^63).
std::optional<uint64_t> decimal(std::string_view s) {
  if (s.empty() || s.size() > 18) return std::nullopt;
  uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + uint64_t(c - '0');
  }
  return n;
}

}  // namespace

std::string_view fault_text(FrameFault fault) {
  switch (fault) {
    case FrameFault::MissingLength:
      return "message without a Content-Length header";
    case FrameFault::BadLength:
      return "Content-Length is not a number of bytes";
    case FrameFault::TooLarge:
      return "message over the size bound (1 MiB), skipped";
    case FrameFault::HeaderTooLong:
      return "header block over 4096 bytes";
    case FrameFault::BadHeader:
      return "bytes where a header was expected";
  }
  return "bad framing";
}

size_t next_header(std::string_view bytes) {
  if (bytes.size() < kLengthHeader.size()) return std::string_view::npos;
  for (size_t i = 0; i + kLengthHeader.size() <= bytes.size(); ++i) {
    if (lower(bytes[i]) == 'c' &&
        same_letters(bytes.substr(i, kLengthHeader.size()), kLengthHeader))
      return i;
  }
  return std::string_view::npos;
}

void MessageReader::feed(std::string_view bytes) {
  compact();
  buffer_.append(bytes);
}

void MessageReader::unread(std::string_view bytes) {
  compact();
  buffer_.insert(0, bytes);
  if (state_ == State::Resync) state_ = State::Header;
}

void MessageReader::compact() {
  if (consumed_ == 0) return;
  buffer_.erase(0, consumed_);
  consumed_ = 0;
}

std::optional<Frame> MessageReader::next() {
  for (;;) {
    const std::string_view rest = std::string_view(buffer_).substr(consumed_);
    switch (state_) {
      case State::Skip: {
        const size_t n = size_t(std::min<uint64_t>(skip_, rest.size()));
        consumed_ += n;
        skip_ -= n;
        if (skip_ > 0) return std::nullopt;
        state_ = State::Header;
        continue;
      }
      case State::Body:
        if (rest.size() < body_length_) return std::nullopt;
        state_ = State::Header;
        consumed_ += body_length_;
        return Frame{std::nullopt, std::string(rest.substr(0, body_length_))};
      case State::Resync: {
        const size_t at = next_header(rest);
        if (at == std::string_view::npos) {
          // Keep what could be the start of a header cut off by the read.
          consumed_ += rest.size() - std::min(rest.size(), kLengthHeader.size() - 1);
          return std::nullopt;
        }
        consumed_ += at;
        state_ = State::Header;
        continue;
      }
      case State::Header:
        return read_header();
    }
  }
}

std::optional<Frame> MessageReader::read_header() {
  const std::string_view rest = std::string_view(buffer_).substr(consumed_);
  // Line ends between messages are passed over.
  size_t start = 0;
  while (start < rest.size() && (rest[start] == '\r' || rest[start] == '\n')) ++start;
  consumed_ += start;
  const std::string_view block = rest.substr(start);

  std::optional<std::string_view> length;
  size_t at = 0;
  for (;;) {
    const size_t line_start = at;
    const size_t eol = block.find('\n', at);
    if (eol == std::string_view::npos) {
      if (block.size() <= kMaxHeaderBytes) return std::nullopt;
      ++consumed_;
      state_ = State::Resync;
      return Frame{FrameFault::HeaderTooLong, {}};
    }
    std::string_view line = block.substr(at, eol - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at = eol + 1;
    if (at > kMaxHeaderBytes) {
      ++consumed_;
      state_ = State::Resync;
      return Frame{FrameFault::HeaderTooLong, {}};
    }
    if (line.empty()) break;
    const size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    if (colon == std::string_view::npos || name.empty() ||
        !std::all_of(name.begin(), name.end(), header_name_char)) {
      // Not a header: look for the next one after where this line starts.
      consumed_ += line_start + 1;
      state_ = State::Resync;
      return Frame{FrameFault::BadHeader, {}};
    }
    if (same_letters(name, "content-length")) length = trimmed(line.substr(colon + 1));
  }
  consumed_ += at;
  if (!length) {
    state_ = State::Resync;
    return Frame{FrameFault::MissingLength, {}};
  }
  const std::optional<uint64_t> n = decimal(*length);
  if (!n) {
    state_ = State::Resync;
    return Frame{FrameFault::BadLength, {}};
  }
  if (*n > max_body_) {
    skip_ = *n;
    state_ = State::Skip;
    return Frame{FrameFault::TooLarge, {}};
  }
  body_length_ = size_t(*n);
  state_ = State::Body;
  return next();
}

}  // namespace brimo::lsp
