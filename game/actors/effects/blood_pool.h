#pragma once
// The hero's blood pool, laid where he fell when it appears: flat on the surface under him,
// cut back to that surface and to the walls beside him, so that it never spills through a
// pit's wall, over a ledge's edge or out of the ground's front. A hero who died with nothing
// close below him (caught in mid-air) leaves no pool. Placed on the flat disc Man*/Blood/Pool
// (a cylinder scaled to the widest pool); its parents are unscaled.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
template <class T>
class Fields;
}

class BloodPool : public eng::Component {
 public:
  BloodPool() { setHooks(0); }
  static void describe(eng::Fields<BloodPool>& f);
  void awake() override;
  void onEnable() override;

  // How far below the disc's resting place (the hero's feet) a surface may lie.
  float reach = 0.5f;
  // A pool cut narrower or shallower than this is not drawn.
  float minSize = 0.15f;

 private:
  void hide();
  eng::Vec3 restLocal_;  // where the disc sits under the hero, and its full size
  eng::Vec3 fullScale_;
  bool measured_ = false;
};
