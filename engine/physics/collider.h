#pragma once
// Colliders: the shapes physics sees. A solid collider on an object with a rigid body (or under
// one) is part of that body's compound; any other solid collider is static and still blocks.
// A trigger is a volume of its own that reports overlaps and never blocks. Sizes follow the
// object's world scale, re-read at every step and before every query.
//
// A collider leaves the world the moment it is disabled, its object deactivated or destroyed:
// rays stop seeing it and its contacts end without exit callbacks on either side. Enabled
// again while still overlapping something, it reports a fresh enter.
#include <memory>
#include <span>

#include "engine/core/component.h"
#include "engine/core/math.h"

class btCollisionShape;

namespace eng {

template <class T>
class Fields;
template <class E>
struct EnumEntry;
class PhysicsWorld;
class Rigidbody;

namespace physics_detail {
struct ColliderState;
}

// The local axis a capsule or cylinder runs along.
enum class Axis { X = 0, Y = 1, Z = 2 };
std::span<const EnumEntry<Axis>> describeEnum(Axis);

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  // Offset of the shape from the object's origin, in the object's local (scaled) space.
  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);
  bool isTrigger() const { return isTrigger_; }
  // Water turning into ice: a trigger may become solid (and back) at any time.
  void setIsTrigger(bool trigger);

  // The rigid body this collider moves with: on its own object or the nearest ancestor with
  // one; null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // The world box around the shape as the object stands now, disabled or not.
  Bounds bounds() const;
  // Whether a world point lies inside the shape, boundary included.
  bool containsPoint(Vec3 worldPoint) const;
  // Taking part in physics now: enabled, on an active object, in an engine with physics.
  bool inWorld() const { return world_ != nullptr; }

  static void describe(Fields<Collider>& f);

  void onEnable() override;
  void onDisable() override;
  void onLayerChanged() override;
  void onParentChanged() override;

 protected:
  // The shape's sizes at an absolute world scale, in the packing each shape chooses.
  virtual Vec3 dimensions(Vec3 absScale) const = 0;
  virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 dims) const = 0;
  // `p` is relative to the centre, in the shape's unrotated axes.
  virtual bool containsLocal(Vec3 p, Vec3 dims) const = 0;
  // Half sizes of the world box around the shape turned by `rot`.
  virtual Vec3 worldExtents(Quat rot, Vec3 dims) const = 0;
  virtual float volume(Vec3 dims) const = 0;
  // Size setters call it so the shape is rebuilt.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  Vec3 currentDimensions() const;

  Vec3 center_;
  bool isTrigger_ = false;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<physics_detail::ColliderState> state_;
};

class BoxCollider : public Collider {
 public:
  Vec3 size() const { return size_; }
  void setSize(Vec3 s);
  static void describe(Fields<BoxCollider>& f);

 protected:
  Vec3 dimensions(Vec3 absScale) const override;
  std::unique_ptr<btCollisionShape> makeShape(Vec3 dims) const override;
  bool containsLocal(Vec3 p, Vec3 dims) const override;
  Vec3 worldExtents(Quat rot, Vec3 dims) const override;
  float volume(Vec3 dims) const override;

 private:
  Vec3 size_ = Vec3::one();
};

class SphereCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float r);
  static void describe(Fields<SphereCollider>& f);

 protected:
  Vec3 dimensions(Vec3 absScale) const override;
  std::unique_ptr<btCollisionShape> makeShape(Vec3 dims) const override;
  bool containsLocal(Vec3 p, Vec3 dims) const override;
  Vec3 worldExtents(Quat rot, Vec3 dims) const override;
  float volume(Vec3 dims) const override;

 private:
  float radius_ = 0.5f;
};

// Capsules and cylinders share their description: radius, full height, axis.
class RoundCollider : public Collider {
 public:
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  Axis direction() const { return direction_; }
  void setDirection(Axis a);
  static void describe(Fields<RoundCollider>& f);

 protected:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Axis direction_ = Axis::Y;
  // (radius, half height, axis index) at an absolute scale.
  Vec3 dimensions(Vec3 absScale) const override;
};

class CapsuleCollider : public RoundCollider {
 public:
  static void describe(Fields<CapsuleCollider>& f);

 protected:
  Vec3 dimensions(Vec3 absScale) const override;
  std::unique_ptr<btCollisionShape> makeShape(Vec3 dims) const override;
  bool containsLocal(Vec3 p, Vec3 dims) const override;
  Vec3 worldExtents(Quat rot, Vec3 dims) const override;
  float volume(Vec3 dims) const override;
};

class CylinderCollider : public RoundCollider {
 public:
  static void describe(Fields<CylinderCollider>& f);

 protected:
  std::unique_ptr<btCollisionShape> makeShape(Vec3 dims) const override;
  bool containsLocal(Vec3 p, Vec3 dims) const override;
  Vec3 worldExtents(Quat rot, Vec3 dims) const override;
  float volume(Vec3 dims) const override;
};

}  // namespace eng
