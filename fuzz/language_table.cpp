// The language table: one "key=text" a line.
#include "fuzz/fuzz_support.h"
#include "game/localization/localization_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (fuzz::quietLogs(), true);
  (void)quiet;
  (void)LocalizationManager::parseTable(fuzz::asText(data, size), "Chinese.txt");
  return 0;
}
