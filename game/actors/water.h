#pragma once
// A pool, placed as a trigger volume. Every physics step each body inside is pushed up by
// how deep its bottom lies under the surface, times the pool's own horizontal size, and gets
// the water's drag. The hero drowns at the first touch; a guard dies and floats on; springs
// are ignored. The ice tool turns it into solid ice, with what floats in it fixed in place.
//
// Prefab "Level/Water": a unit cube scaled to the pool's size (a level sets "scale"), on
// layer "Water", with a trigger BoxCollider, the material "Level/Mat/Water" and the child
// "Top" marking the surface. Fields: "waterDrag" (5), "waterTop", "iceMat"
// ("Level/Mat/WaterIce").
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "game/tools/hand_deal_ice.h"

namespace eng {
template <class T>
class Fields;
class Collider;
class Rigidbody;
}  // namespace eng

class Water : public HandDealIce {
 public:
  float g = 9.81f;
  float density = 1.0f;
  float waterDrag = 5.0f;
  eng::Ref<eng::GameObject> waterTop;
  eng::Asset<eng::Material> iceMat;
  bool isIce = false;
  // One entry per entering collider on a body's own object: a body with two colliders is
  // pushed twice. Entries of bodies removed since read empty.
  std::vector<eng::Ref<eng::Rigidbody>> objInWater;

  Water();
  static void describe(eng::Fields<Water>& f);

  void calFloatage(eng::Rigidbody& rb);
  void toIce() override;

  void fixedUpdate() override;
  void onTriggerEnter(eng::Collider& other) override;
  void onTriggerExit(eng::Collider& other) override;
};
