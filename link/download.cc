#include "link/download.hh"

#include "platform/wire_protocol.hh"

namespace brimo {

DownloadResult download_image(Link& link, const image::Bytes& image, DownloadProgress* progress) {
  DownloadProgress quiet;
  DownloadProgress& watcher = progress != nullptr ? *progress : quiet;
  platform::Transfer transfer(link.ports());
  DownloadResult result;
  std::optional<FoundModule> found = link.find_link_port();
  if (!found) return result;
  result.port = found->port;
  result.version = found->version;
  if (!wire::accepted_version(found->version)) {
    result.outcome = DownloadOutcome::WrongFirmware;
    return result;
  }
  watcher.downloading();
  link.send_byte(result.port, wire::kDownloadStart);
  // Image byte i is EEPROM address 255 - i.
  for (int address = 0; address < image::kImageBytes; ++address) {
    watcher.sending(address);
    const uint8_t sent = image[image::kImageBytes - 1 - address];
    link.send_byte(result.port, sent);
    std::optional<uint8_t> answer = link.receive_byte(result.port);
    if (!answer || *answer != sent) result.address = uint16_t(address);
    if (!answer) {
      result.outcome = DownloadOutcome::LostContact;
      return result;
    }
    if (*answer != sent) {
      result.outcome = DownloadOutcome::VerifyFailed;
      result.sent = sent;
      result.answer = *answer;
      return result;
    }
  }
  link.send_byte(result.port, wire::kDownloadEnd);
  result.outcome = DownloadOutcome::Started;
  return result;
}

}  // namespace brimo
