#include "lsp/document.hh"

#include <algorithm>

namespace brimo::lsp {

Document::Document(std::string text, int64_t version) : version(version), text_(std::move(text)) {
  index_lines();
}

void Document::index_lines() {
  line_starts_.clear();
  line_starts_.push_back(0);
  const size_t n = text_.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text_[i];
    if (c == '\r') {
      if (i + 1 < n && text_[i + 1] == '\n') ++i;
      line_starts_.push_back(i + 1);
    } else if (c == '\n') {
      line_starts_.push_back(i + 1);
    }
  }
}

size_t Document::line_end(uint32_t line) const {
  if (line + 1 >= line_starts_.size()) return text_.size();
  size_t end = line_starts_[line + 1] - 1;
  if (end > line_starts_[line] && text_[end] == '\n' && text_[end - 1] == '\r') --end;
  return end;
}

size_t Document::offset_of(Position p, Encoding encoding) const {
  if (p.line >= line_starts_.size()) return text_.size();
  const size_t end = line_end(p.line);
  size_t at = line_starts_[p.line];
  uint32_t units = 0;
  while (at < end) {
    const uint8_t lead = uint8_t(text_[at]);
    const uint32_t width = code_units(lead, encoding);
    if (units + width > p.character) break;
    units += width;
    at += utf8_length(lead);
  }
  return std::min(at, end);
}

Position Document::position_of(size_t offset, Encoding encoding) const {
  offset = std::min(offset, text_.size());
  const auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  const uint32_t line = uint32_t(it - line_starts_.begin() - 1);
  uint32_t units = 0;
  for (size_t at = line_starts_[line]; at < offset;) {
    const uint8_t lead = uint8_t(text_[at]);
    units += code_units(lead, encoding);
    at += utf8_length(lead);
  }
  return {line, units};
}

bool Document::replace(size_t from, size_t to, std::string_view with) {
  from = std::min(from, text_.size());
  to = std::clamp(to, from, text_.size());
  if (text_.size() - (to - from) + with.size() > kMaxDocumentBytes) return false;
  text_.replace(from, to - from, with);
  index_lines();
  return true;
}

Position PositionWalker::at(size_t offset) {
  if (!started_ || offset < offset_) {
    position_ = document_.position_of(offset, encoding_);
    offset_ = std::min(offset, document_.text().size());
    started_ = true;
    return position_;
  }
  const std::string& text = document_.text();
  offset = std::min(offset, text.size());
  while (offset_ < offset) {
    const uint8_t lead = uint8_t(text[offset_]);
    if (lead == '\n' ||
        (lead == '\r' && !(offset_ + 1 < text.size() && text[offset_ + 1] == '\n'))) {
      ++position_.line;
      position_.character = 0;
      ++offset_;
    } else if (lead == '\r') {
      // CR LF: the LF ends the line.
      ++position_.character;
      ++offset_;
    } else {
      position_.character += code_units(lead, encoding_);
      offset_ += utf8_length(lead);
    }
  }
  return position_;
}

}  // namespace brimo::lsp
