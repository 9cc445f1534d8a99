#include "game/actors/effects/blood_pool.h"

#include <algorithm>

#include "engine/assets/fields.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "game/level_play/tag_layer.h"

namespace {

// The ray down starts this far above the disc, inside the dead hero, whose collider is off.
constexpr float kLift = 0.3f;
// A surface steeper than this is a wall or an edge, not a floor.
constexpr float kFlatNormalY = 0.7f;
// Gap left between the disc and the surface, against z-fighting.
constexpr float kClearance = 0.005f;

}  // namespace

void BloodPool::describe(eng::Fields<BloodPool>& f) {
  f.field("reach", &BloodPool::reach);
  f.field("minSize", &BloodPool::minSize);
}

void BloodPool::awake() {
  restLocal_ = transform().localPosition();
  fullScale_ = transform().localScale();
  measured_ = true;
}

void BloodPool::hide() {
  if (auto* r = getComponent<eng::MeshRenderer>()) r->setEnabled(false);
}

void BloodPool::onEnable() {
  if (!measured_) awake();
  eng::Transform* parent = transform().parent();
  const eng::Vec3 rest = parent ? parent->transformPoint(restLocal_) : restLocal_;
  // Other bodies lie on the floor, not under the pool: the hero's own layer, cut pieces, coins.
  const uint32_t mask = eng::Physics::allBut(
      engine(), {TagLayer::LAYER_MAN, TagLayer::LAYER_BODY, TagLayer::LAYER_MONEY});
  eng::RaycastHit floor;
  if (!eng::Physics::raycast(engine(), rest + eng::Vec3{0, kLift, 0}, {0, -1, 0}, floor,
                             kLift + reach, mask, eng::QueryTriggers::Ignore) ||
      floor.normal.y < kFlatNormalY || !floor.collider) {
    hide();
    return;
  }

  // Cut to the surface's own extent, then to whatever stands on it beside the hero.
  const eng::Bounds surface = floor.collider->bounds();
  const float rx = fullScale_.x * 0.5f, rz = fullScale_.z * 0.5f;
  float left = std::max(rest.x - rx, surface.min().x);
  float right = std::min(rest.x + rx, surface.max().x);
  const float front = std::max(rest.z - rz, surface.min().z);
  const float back = std::min(rest.z + rz, surface.max().z);
  const eng::Vec3 low{rest.x, floor.point.y + fullScale_.y + kClearance, rest.z};
  eng::RaycastHit wall;
  if (eng::Physics::raycast(engine(), low, {-1, 0, 0}, wall, rx, mask, eng::QueryTriggers::Ignore))
    left = std::max(left, wall.point.x);
  if (eng::Physics::raycast(engine(), low, {1, 0, 0}, wall, rx, mask, eng::QueryTriggers::Ignore))
    right = std::min(right, wall.point.x);
  if (right - left < minSize || back - front < minSize) {
    hide();
    return;
  }

  if (auto* r = getComponent<eng::MeshRenderer>()) r->setEnabled(true);
  // The disc is a cylinder of height 2 × scale.y; square to the world, whichever way he faced.
  transform().setPositionAndRotation(
      {(left + right) * 0.5f, floor.point.y + fullScale_.y + kClearance, (front + back) * 0.5f},
      eng::Quat::identity());
  transform().setLocalScale({right - left, fullScale_.y, back - front});
}
