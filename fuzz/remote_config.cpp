// The remote configuration: as downloaded or cached, and the engine's remote switches file.
#include <filesystem>

#include "engine/platform/remote_settings.h"
#include "fuzz/fuzz_support.h"
#include "game/startup/remote_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::quietLogs(), true);
  (void)quiet;
  std::string_view text = fuzz::asText(data, size);
  if (auto config = RemoteConfig::parse(text, "download")) {
    (void)config->getLevelOrder();
  }
  eng::RemoteSettings remote(fuzz::writeScratch("remote.json", text));
  (void)remote.ads();
  (void)remote.getBool("is_banner_open", false);
  return 0;
}
