#pragma once
// Bullet-side state of colliders and bodies; internal to engine/physics.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace eng {
class Collider;
class Rigidbody;
}  // namespace eng

namespace eng::physics_detail {

inline btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion toBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vec3 fromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quat fromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

struct ColliderState;
struct BodyState;

// The user pointer of every collision object the world adds.
struct ProxyInfo {
  ColliderState* collider = nullptr;  // a collider's own object; null for a body
  BodyState* body = nullptr;          // the body it is, or the body a trigger follows
  uint32_t layers = 0;                // layer bits of the colliders inside
  uint32_t collides = 0;              // the layers those collide with
};

// The collider a shape stands for: the child `index` of a compound, or the shape itself.
ColliderState* colliderAt(const btCollisionObject* o, int index);

inline ProxyInfo* infoOf(const btCollisionObject* o) {
  return static_cast<ProxyInfo*>(o->getUserPointer());
}

struct ColliderState {
  explicit ColliderState(Collider* c) : owner(c) {}
  Collider* owner;
  std::unique_ptr<btCollisionShape> shape;  // its user pointer is this state
  Vec3 dims;                                // effective sizes the shape was made for
  // A static collider or a trigger: an object of its own.
  std::unique_ptr<btCollisionObject> object;
  ProxyInfo info;
  // The body it belongs to: part of its compound when solid, a follower when a trigger.
  BodyState* body = nullptr;
  bool member = false;   // solid part of body's compound
  btTransform relative;  // member: pose relative to the body's object, when last built
  uint64_t seenVersion = 0;
  uint32_t layerBit = 0;
  uint32_t collideMask = 0;
  int index = -1;        // in PhysicsWorld::colliders_
  bool pending = false;  // to be placed at the next sync
  bool refresh = false;  // placed afresh: shape, flags and filter rebuilt
  bool badPose = false;  // its transform is not finite; it stays where it was
};

struct BodyState {
  explicit BodyState(Rigidbody* b) : owner(b) {}
  Rigidbody* owner;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;  // two or more solid colliders
  std::unique_ptr<btCompoundShape> empty;     // none
  std::vector<Collider*> solids;
  std::vector<Collider*> triggers;
  // Centre-of-mass frame relative to the object's unscaled pose.
  btTransform frame = btTransform::getIdentity();
  btTransform frameInv = btTransform::getIdentity();
  ProxyInfo info;
  uint64_t seenVersion = 0;
  int index = -1;  // in PhysicsWorld::bodies_
  bool dirty = false;
  bool inBullet = false;
  // movePosition
  bool hasMove = false;
  Vec3 moveTarget;
  bool restoreVelocity = false;
  btVector3 savedVelocity{0, 0, 0};
  bool kinematicMoved = false;
  // Before the step: frozen axes are held exactly.
  btVector3 preStepOrigin{0, 0, 0};
  // Interpolation: centre-of-mass poses at the last two steps.
  btTransform previous = btTransform::getIdentity();
  btTransform current = btTransform::getIdentity();
  bool poseValid = false;
  bool badPose = false;
};

}  // namespace eng::physics_detail
