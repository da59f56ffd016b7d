// Any bytes from the terminal, in any character set, cut into reads of any
// size: the key decoder never reads outside its buffer or hangs, every key
// it gives is a PC key code, and the keys do not depend on where the reads
// were cut. A control sequence or terminal string of the general form gives
// at most one key and never its bytes as text.
#include "terminal/key_decoder.hh"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/key_code.hh"

namespace {

using brimo::KeyCode;
using brimo::terminal::DecodedKey;
using brimo::terminal::InputCharset;
using brimo::terminal::KeyDecoder;

void check(bool ok) {
  if (!ok) std::abort();
}

// Takes every key that is ready, as the terminal's key wait does.
void take(KeyDecoder& decoder, std::vector<KeyCode>& codes, bool force) {
  DecodedKey key;
  for (size_t guard = 0;; ++guard) {
    check(guard <= KeyDecoder::kCapacity);  // each key takes a byte at least
    KeyDecoder::Result r = decoder.next(key, force);
    if (r != KeyDecoder::Result::Key) {
      // Nothing is left once the wait is over.
      if (force) check(r == KeyDecoder::Result::Empty);
      return;
    }
    KeyCode code = brimo::make_key_code(key.raw.ch, key.raw.scan, key.shift);
    check(code != 0x0000 && code != 0x0100 && code != 0x0200 && code != 0xFFFF);
    codes.push_back(code);
  }
}

// Pushes the bytes in reads of the given sizes (cycled; 0 means as much as
// fits), taking the keys after each read, and forces the rest out at the end.
std::vector<KeyCode> decode(InputCharset charset, const std::string& bytes,
                            const std::vector<size_t>& cuts) {
  KeyDecoder decoder(charset);
  std::vector<KeyCode> codes;
  size_t at = 0, read = 0;
  while (at < bytes.size()) {
    size_t n = cuts.empty() ? 0 : cuts[read++ % cuts.size()];
    if (n == 0 || n > decoder.room()) n = decoder.room();
    if (n > bytes.size() - at) n = bytes.size() - at;
    check(n > 0);  // the decoder always makes room
    decoder.push(reinterpret_cast<const uint8_t*>(bytes.data() + at), n);
    at += n;
    take(decoder, codes, false);
  }
  take(decoder, codes, true);
  check(decoder.room() == KeyDecoder::kCapacity);
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static constexpr InputCharset kCharsets[] = {InputCharset::Utf8, InputCharset::CodePage,
                                               InputCharset::Latin1, InputCharset::Ascii};
  InputCharset charset = kCharsets[data[0] & 3];
  std::vector<size_t> cuts;
  for (int bit = 2; bit < 8; bit += 2) cuts.push_back(size_t(data[0] >> bit & 3));
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // The same keys whether the bytes come at once or in small reads.
  std::vector<KeyCode> whole = decode(charset, bytes, {});
  check(decode(charset, bytes, cuts) == whole);
  check(decode(charset, bytes, {1}) == whole);

  // The bytes as a control sequence's parameters and intermediates, with a
  // final byte, and as a terminal string: between two letters, at most one
  // key comes of it.
  std::string csi = "\x1b[";
  for (size_t i = 1; i + 1 < size; ++i) csi += char(0x20 + data[i] % 0x20);
  csi += char(0x40 + data[size - 1] % 0x3F);
  std::string osc = "\x1b]";
  for (size_t i = 1; i < size; ++i) {
    char c = char(data[i]);
    if (c != 0x07 && c != 0x1B) osc += c;
  }
  osc += '\x07';
  for (const std::string& seq : {csi, osc}) {
    if (seq == "\x1b[M") continue;  // an old-form mouse report, three bytes of any value to come
    std::vector<KeyCode> got = decode(charset, "a" + seq + "z", cuts);
    check(got.size() >= 2 && got.size() <= 3);
    check(got.front() == 'a' && got.back() == 'z');
    if (seq == osc) check(got.size() == 2);
  }
  return 0;
}
