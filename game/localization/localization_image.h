#pragma once
// Puts the current language's picture for `key` on the UI image of its object, at the
// picture's own size, now and after every language switch.
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"

class LocalizationImage : public eng::Component {
 public:
  LocalizationImage() { setHooks(0); }
  static void describe(eng::Fields<LocalizationImage>& f);

  void awake() override;
  void onDestroy() override;
  void setLocalizeImage();

  std::string key;
};
