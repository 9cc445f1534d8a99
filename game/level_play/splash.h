#pragma once
// The boot scene: starts game analytics and a second later goes on to "Loading".
#include "engine/assets/fields.h"
#include "engine/core/component.h"

class Splash : public eng::Component {
 public:
  static constexpr double kDelay = 1.0;
  Splash() { setHooks(0); }
  static void describe(eng::Fields<Splash>& f);

  void awake() override;
  void start() override;
  void goLoading();
};
