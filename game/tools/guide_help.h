#pragma once
// On the object whose contact with the thorns finishes the first tutorial step.
#include "engine/assets/fields.h"
#include "engine/core/component.h"

class GuideHelp : public eng::Component {
 public:
  GuideHelp() { setHooks(0); }
  static void describe(eng::Fields<GuideHelp>&) {}

  void onCollisionEnter(const eng::Collision& c) override;
};
