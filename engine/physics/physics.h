#pragma once
// Ray casts and layer names for game code, through the engine's physics world. Without a
// physics world every cast misses (and says so once in the log).
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

namespace eng {

class Engine;

class Physics {
 public:
  static constexpr float kInfinity = PhysicsWorld::kInfinity;
  static constexpr uint32_t kAllLayers = PhysicsWorld::kAllLayers;

  static bool raycast(Engine& engine, Vec3 origin, Vec3 direction, RaycastHit& hit,
                      float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::UseGlobal);
  static bool raycast(Engine& engine, const Ray& ray, RaycastHit& hit,
                      float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::UseGlobal) {
    return raycast(engine, ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
  }
  static bool raycast(Engine& engine, Vec3 origin, Vec3 direction, RaycastHit& hit,
                      float maxDistance, LayerMask mask,
                      QueryTriggers triggers = QueryTriggers::UseGlobal) {
    return raycast(engine, origin, direction, hit, maxDistance, mask.bits, triggers);
  }
  static std::vector<RaycastHit> raycastAll(Engine& engine, Vec3 origin, Vec3 direction,
                                            float maxDistance = kInfinity,
                                            uint32_t layerMask = kAllLayers,
                                            QueryTriggers triggers = QueryTriggers::UseGlobal);

  // Layer index by name, -1 when no layer has it.
  static int nameToLayer(Engine& engine, std::string_view name);
  // The bits of the named layers (unknown names are logged and add nothing).
  static uint32_t mask(Engine& engine, std::initializer_list<std::string_view> names);
  // Every layer but the named ones.
  static uint32_t allBut(Engine& engine, std::initializer_list<std::string_view> names) {
    return ~mask(engine, names);
  }
};

}  // namespace eng
