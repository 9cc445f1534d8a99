#pragma once
// What a contact callback is told about the other side. Built for each call and valid only
// during it: keep Refs, never the pointers, to use anything later.
#include <span>

#include "engine/core/math.h"

namespace eng {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vec3 point;
  // Points from the other collider toward this one: the way this side is pushed.
  Vec3 normal;
  // Negative while the shapes overlap.
  float separation = 0;
};

struct Collision {
  // The other side.
  Collider* collider = nullptr;
  GameObject* gameObject = nullptr;
  Rigidbody* rigidbody = nullptr;  // the other collider's rigid body, or null for a static one
  int layer = 0;
  // This side's collider: with a compound, the child that touches.
  Collider* thisCollider = nullptr;
  // Empty for exits.
  std::span<const ContactPoint> contacts;

  Transform& transform() const;
};

}  // namespace eng
