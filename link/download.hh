#pragma once
// The download conversation: connects to the module, writes the image into
// its EEPROM with every byte checked against the module's read-back, and ends
// the download, after which the module runs the program. It draws nothing:
// the result says how it went, and a progress watcher hears of each stage as
// it begins.
#include <cstdint>

#include "image/image_format.hh"
#include "link/link_layer.hh"

namespace brimo {

enum class DownloadOutcome {
  Started,        // every byte verified, 0xFF sent: the module runs the program
  NotFound,       // no port showed the module, or the handshake failed
  WrongFirmware,  // the module's version byte is not accepted; nothing was sent
  VerifyFailed,   // an answer differed from the byte sent
  LostContact,    // an answer did not come
};

struct DownloadResult {
  DownloadOutcome outcome = DownloadOutcome::NotFound;
  LinkPort port = 0;     // where the module was found (every outcome but NotFound)
  uint8_t version = 0;   // the module's version byte (every outcome but NotFound)
  uint16_t address = 0;  // VerifyFailed, LostContact: the EEPROM address
  uint8_t sent = 0;      // VerifyFailed: the byte sent and the module's answer
  uint8_t answer = 0;
  bool started() const { return outcome == DownloadOutcome::Started; }
};

class DownloadProgress {
 public:
  virtual ~DownloadProgress() = default;
  // The module's version is accepted: the image goes out next.
  virtual void downloading() {}
  // The byte for EEPROM address `address` (0 to 255) goes out next.
  virtual void sending(int address) { (void)address; }
};

// The whole conversation is one transfer. After a failure nothing further is
// sent to the module; after a verify failure or a lost answer the module
// holds the new bytes up to the failing address.
DownloadResult download_image(Link& link, const image::Bytes& image,
                              DownloadProgress* progress = nullptr);

}  // namespace brimo
