#pragma once
// The remove-ads badge of the level screen; it removes itself for good once ads are removed.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

class HomeNoAds : public eng::Component {
 public:
  HomeNoAds() { setHooks(0); }
  static void describe(eng::Fields<HomeNoAds>&) {}

  void awake() override;
  void start() override;
  void onDestroy() override;
  void checkStatus();
  // There is no purchase flow; the badge only reads the stored flag.
  void onClick() {}

 private:
  eng::Ref<eng::Button> btn_;
};
