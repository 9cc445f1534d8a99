/*
 * Forwards ray casts to the engine's physics world and layer lookups to its resources. Casts go
 * through worldOf, which copes with an engine that has no physics; layer names need no physics
 * world at all.
 */
#include "engine/physics/physics.h"

#include "engine/assets/layers.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

namespace {

PhysicsWorld* worldOf(Engine& engine) {
  PhysicsWorld* w = engine.module<PhysicsWorld>();
  // Shared by all engines in the process, so the message appears once overall, not once per
  // engine.
  static bool told = false;
  if (!w && !told) {
    told = true;
    logError("kvt ray cast in an engine without physics: it hits nothing");
  }
  return w;
}

}  // namespace

bool Physics::raycast(Engine& engine, Vec3 origin, Vec3 direction, RaycastHit& hit,
                      float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  PhysicsWorld* w = worldOf(engine);
  // Without a world the result is false and hit is left as the caller passed it.
  return w && w->raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(Engine& engine, Vec3 origin, Vec3 direction,
                                            float maxDistance, uint32_t layerMask,
                                            QueryTriggers triggers) {
  PhysicsWorld* w = worldOf(engine);
  if (!w) return {};
  return w->raycastAll(origin, direction, maxDistance, layerMask, triggers);
}

int Physics::nameToLayer(Engine& engine, std::string_view name) {
  return engine.resources().layers().index(name);
}

uint32_t Physics::mask(Engine& engine, std::initializer_list<std::string_view> names) {
  return engine.resources().layers().mask(names);
}

}  // namespace eng
