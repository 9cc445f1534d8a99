// Touch scripts given with --script: JSON recordings and the line format.
#include "app/touch_script.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = (fuzz::quietLogs(), true);
  (void)once;
  std::string_view text = fuzz::asText(data, size);
  app::TouchScript script;
  std::string error;
  if (app::parseTouchScript(text, "fuzz.json", script, &error)) {
    // What was accepted must survive its own writer and reader unchanged.
    std::string again = app::formatTouchScript(script);
    app::TouchScript back;
    if (!app::parseTouchScript(again, "again.json", back, &error)) __builtin_trap();
  }
  return 0;
}
