#pragma once
// The Bullet world behind PhysicsWorld and the contact bookkeeping; internal to
// engine/physics.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"

namespace eng {

namespace physics_detail {

// Pairs only where layers collide, at least one side is a body, and not within one body.
struct OverlapFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Per-child layer filtering inside compounds (Bullet's global hooks).
void installChildFilters();

// An object's unscaled world pose, and a collider's (its centre included).
btTransform poseOf(const Transform& t);
btTransform colliderPose(const Collider& c);

}  // namespace physics_detail

struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::OverlapFilter filter;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Shapes replaced during a sync, freed when nothing can refer to them any more.
  std::vector<std::unique_ptr<btCollisionShape>> retired;
  // Static objects of colliders that joined a large body, still in the broadphase.
  std::vector<std::unique_ptr<btCollisionObject>> leaving;
  physics_detail::ProxyInfo deadInfo;  // theirs: no layers, so nothing pairs with them
  btEmptyShape noShape;
};

struct PhysicsWorld::Contacts {
  struct Point {
    btVector3 onA, onB;
    btVector3 normalOnB;  // from b toward a
    float distance;
  };
  // Collider a has the lower creation id.
  struct Pair {
    uint64_t ka = 0, kb = 0;
    bool trigger = false;
    Ref<Collider> a, b;
    uint32_t first = 0, count = 0;
  };
  enum class Phase { Enter, Stay, Exit };
  struct Event {
    Phase phase;
    bool fromPrevious;
    uint32_t index;
  };
  std::vector<Point> points;
  std::vector<Pair> current, previous, older;
  std::vector<Event> events;
  // Triggers whose sweep this step met another collider.
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> swept;
  std::vector<ContactPoint> scratch;
  std::vector<Rigidbody*> writeOrder;
};

}  // namespace eng
