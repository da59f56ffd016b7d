// Any bytes as the text compile or fail with one of the compile messages; the
// compiler stays inside the text, the image, its tables and its stores.
#include <cstdlib>
#include <memory>

#include "compiler/compile_program.hh"
#include "editor/text_buffer.hh"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto text = std::make_unique<brimo::TextBuffer>();
  static auto compiler = std::make_unique<brimo::Compiler>();
  static const brimo::CaseTables cases = brimo::case_tables_for(850);
  if (size >= brimo::kMaxText) size = brimo::kMaxText - 1;
  // The edit form holds separators (0) and any other byte, as typed text can.
  text->assign(data, uint16_t(size));
  try {
    const brimo::CompileResult& r = brimo::compile_program(*text, cases, *compiler);
    if (r.program_bits < 24) std::abort();
    if (r.debug.entry_count > 126) std::abort();
  } catch (const brimo::CompileError& e) {
    bool known = false;
    for (int i = 0; i < brimo::kCompileMessageCount; ++i) {
      if (e.message == brimo::message_text(brimo::CompileMessage(i))) known = true;
    }
    if (!known || e.width != e.message.size() + 8) std::abort();
    const size_t start = e.token_start.value(), end = e.token_end.value();
    if (start > size || (end > size && e.token_end != e.token_start - 1)) std::abort();
  }
  return 0;
}
