#pragma once
// On the root of the persistent object's template: keeps its object across scene loads.
#include "engine/assets/fields.h"
#include "engine/core/component.h"

class DontDestroy : public eng::Component {
 public:
  DontDestroy() { setHooks(0); }
  static void describe(eng::Fields<DontDestroy>&) {}
  void awake() override;
};
