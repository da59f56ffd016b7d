#pragma once
// Reading a stored program back out of the module's EEPROM: the header, one
// instruction at a time field by field, the gosub_table. The fields are read
// as the instruction table lists them (image/instruction_format.hh), the
// table the compiler writes them by.
#include <array>
#include <cstdint>

#include "image/image_format.hh"
#include "image/instruction_format.hh"

namespace brimo::sim {

// EEPROM address a is eeprom[a]; image byte i is EEPROM address 255 - i.
using Eeprom = std::array<uint8_t, image::kImageBytes>;

// The EEPROM contents of an image, and back.
Eeprom eeprom_from_image(const image::Bytes& image);
image::Bytes image_from_eeprom(const Eeprom& eeprom);

// Reads fields most significant bit first from bit addresses of the image
// held in an EEPROM. A field that would reach past bit 2047 sets `past_end`
// and reads as 0.
class ImageReader {
 public:
  explicit ImageReader(const Eeprom& eeprom, uint16_t bit = 0) : eeprom_(&eeprom), bit_(bit) {}
  uint16_t read(int count) {
    if (bit_ + count > image::kImageBits) {
      past_end = true;
      bit_ = image::kImageBits;
      return 0;
    }
    const int byte = bit_ >> 3;
    uint32_t window = uint32_t((*eeprom_)[255 - byte]) << 16;
    if (byte + 1 < image::kImageBytes) window |= uint32_t((*eeprom_)[254 - byte]) << 8;
    if (byte + 2 < image::kImageBytes) window |= (*eeprom_)[253 - byte];
    const int shift = 24 - (bit_ & 7) - count;
    bit_ = uint16_t(bit_ + count);
    return uint16_t((window >> shift) & ((1u << count) - 1));
  }
  uint16_t bit() const { return bit_; }
  bool past_end = false;

 private:
  const Eeprom* eeprom_;
  uint16_t bit_;
};

struct ImageHeader {
  uint8_t data_limit = 0;
  uint16_t gosub_table = 0;  // as stored: 11 bits
  // Where the compiler put the gosub_table. A program that fills the image
  // puts it at 2048, which the 11 bits keep as 0; no compiled program has
  // its table below bit 24 otherwise.
  uint16_t table_bit() const {
    return gosub_table == 0 ? uint16_t(image::kImageBits) : gosub_table;
  }
  // EEPROM locations below this hold data. The stored limit wraps to 253 to
  // 255 when the program reaches into the last bytes; then there are none.
  int data_locations() const { return data_limit > kMaxDataLimit ? 0 : data_limit; }
  // The smallest program (an END and no GOSUB) ends in image byte 3.
  static constexpr uint8_t kMaxDataLimit = 252;
};
ImageHeader read_header(const Eeprom& eeprom);

// An operand field: a variable (its code) or a constant (its value and the
// width it was stored in).
struct Operand {
  uint16_t value = 0;  // the constant, or the variable code
  uint8_t width = 0;   // constant width 1, 4, 8 or 16; 0 for a variable
  bool is_variable() const { return width == 0; }
};

// One item of an instruction's list. Which members count depends on the
// instruction: LOOKUP/LOOKDOWN the operand; SOUND duration (`operand`, stored
// first) and note (`second`); SEROUT the operand and the `#` flag; BRANCH the
// label; LET the operand and its operator code; IF the right side, the left
// variable and the 5-bit condition field; SERIN a qualifier (operand) or a
// variable (code, `#` flag).
struct ListItem {
  Operand operand;
  Operand second;
  uint16_t label = 0;
  uint8_t code = 0;
  uint8_t field = 0;
  bool flag = false;
};

// The shortest list item takes 5 bits, so no image holds more items than this.
inline constexpr int kMaxListItems = image::kImageBits / 5 + 1;

enum class DecodeFault : uint8_t { None, PastEnd, BadVariable, BadOperator, BadComparison };
const char* decode_fault_text(DecodeFault fault);

// A decoded instruction. The operand fields in the order the instruction holds
// them go to `operands`; the one variable field to `variable`; a label, next
// address or loop address to `label`; a small number (GOSUB number, LET's
// first operator, NEXT's direction, SERIN's qualifier form) to `number`; the
// items of a list, a LET's chain, an IF's comparisons or a SERIN's qualifiers
// and variables to `items`.
struct DecodedInstruction {
  image::Instruction op = image::Instruction::End;
  uint16_t address = 0;    // bit address of the instruction number
  uint16_t end = 0;        // bit address after its last field
  uint16_t field_end = 0;  // after a next address field (for DEBUG the record key)
  std::array<Operand, 6> operands{};
  uint8_t operand_count = 0;
  uint8_t variable = 0;
  uint16_t label = 0;
  uint8_t number = 0;
  uint16_t qualifier_count = 0;    // SERIN: items before this are qualifiers
  uint16_t qualifier_restart = 0;  // SERIN: the address after the first qualifier
  uint16_t count = 0;
  std::array<ListItem, kMaxListItems> items;
};

// Decodes the instruction at `address`. On a fault `out.end` is where it was
// found and the result names it.
DecodeFault decode_instruction(const Eeprom& eeprom, uint16_t address, DecodedInstruction& out);

// GOSUB table entry n: the return address, or nothing when it lies past the image.
bool gosub_entry(const Eeprom& eeprom, int n, uint16_t& address);

}  // namespace brimo::sim
