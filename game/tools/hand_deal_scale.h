#pragma once
// Marks an object the scale tool may shrink. The starting scale is taken when the object
// first becomes active, so the floor is relative to how the level placed it.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

class HandDealScale : public eng::Component {
 public:
  HandDealScale() { setHooks(0); }
  static void describe(eng::Fields<HandDealScale>& f);

  void awake() override;

  // The local scale when the object first became active.
  eng::Vec3 initScale = eng::Vec3::one();

 private:
  bool recorded_ = false;
};
