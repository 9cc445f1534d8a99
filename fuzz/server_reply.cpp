// Server replies after decryption: the verification and IP-lookup records.
#include "engine/platform/json_record.h"
#include "fuzz/fuzz_support.h"
#include "game/compliance/http_util.h"
#include "game/compliance/web_request_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::quietLogs(), true);
  (void)quiet;
  std::string_view text = fuzz::asText(data, size);
  std::vector<std::string> errors;
  BaseResponse base;
  eng::readRecord(text, base, &errors);
  IpAddressResponse ip;
  eng::readRecord(text, ip, &errors);
  Vexmoor::PostCardInfo card;
  eng::readRecord(text, card, &errors);
  Vexmoor::PostIPInfo post;
  eng::readRecord(text, post, &errors);
  for (const auto& e : errors)
    if (e.size() > 1000) __builtin_trap();  // error texts stay short whatever the reply
  return 0;
}
