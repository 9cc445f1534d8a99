#pragma once
// The shooting hero's gun: fires one bullet per call and draws the aiming line.
//
// Prefab "Shoot/Gun" (under the hero's hand): "bulletPrefab" "Shoot/Bullet", "bulletSpeed"
// (45), "line" (a two-point world-space LineRenderer); "shootBack" and "shootAnchor" are
// points on the model that nothing reads.
#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/line_renderer.h"

// The class keeps the name the scenes know it by.
class gun : public eng::Component {  // NOLINT(readability-identifier-naming)
 public:
  gun() { setHooks(0); }
  static void describe(eng::Fields<gun>& f);

  void shoot(eng::Vec3 startPos, eng::Vec3 dir);
  void updateLine(eng::Vec3 startPos, eng::Vec3 endPos);
  void setLineVisibility(bool visible);

  eng::PrefabRef bulletPrefab;
  float bulletSpeed = 45.0f;
  eng::Ref<eng::LineRenderer> line;
  eng::Ref<eng::GameObject> shootBack;
  eng::Ref<eng::GameObject> shootAnchor;
};
