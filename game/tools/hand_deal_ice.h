#pragma once
// Base of everything the ice tool reacts with (springs, water, enemies). The tool calls
// toIce on every press and drag whose ray hits the object, so a reaction must tolerate
// being called again.
#include "engine/assets/fields.h"
#include "engine/core/component.h"

class HandDealIce : public eng::Component {
 public:
  HandDealIce() = default;
  static void describe(eng::Fields<HandDealIce>& f);

  // Nothing in the base: an object marked with it alone does not freeze.
  virtual void toIce() {}
};
