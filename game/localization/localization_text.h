#pragma once
// Puts the current language's text for `key` on the UI text of its object, now and after
// every language switch.
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"

class LocalizationText : public eng::Component {
 public:
  LocalizationText() { setHooks(0); }
  static void describe(eng::Fields<LocalizationText>& f);

  void awake() override;
  void onDestroy() override;
  void setLocalizeText();

  std::string key;
};
