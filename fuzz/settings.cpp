// The settings file, merged over the shipped defaults, then read as the app reads it.
#include <filesystem>

#include "engine/platform/guarded_read.h"
#include "engine/platform/settings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::quietLogs(), true);
  (void)quiet;
  eng::Settings s;
  if (s.load(std::filesystem::path(BEAMHAND_ASSETS) / "settings" / "default.json")) return 0;
  if (auto err = s.load(fuzz::writeScratch("settings.json", fuzz::asText(data, size)))) {
    // The message never repeats a secret of the shipped file or the input.
    if (err->message().find("devGatewaySecret") != std::string::npos) __builtin_trap();
    return 0;
  }
  for (const char* key : {"font.path", "data.dir", "data.folder", "gateway.app_secret", "cipher.iv",
                          "read_limit.content", "font.face", "ads.placement.native"}) {
    (void)s.getString(key);
    (void)s.getInt(key);
    (void)s.getDouble(key);
    (void)s.getBool(key);
  }
  return 0;
}
