#pragma once
// Position, rotation and scale of an object, and its place in the hierarchy. Every object
// has exactly one; UI elements use the same transforms as the 3D world.
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);
  Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

  Vec3 position() const;
  Quat rotation() const;
  // The world scale, ignoring skew from rotated non-uniform parents.
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
  void setPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
  // Rotates about the object's own axes (local space), in degrees.
  void rotateLocal(Vec3 eulerDeg) { setLocalRotation(localRot_ * Quat::euler(eulerDeg)); }
  // Turns +z toward the point keeping the world's up; a target straight along up (or at the
  // object's own position) leaves the rotation as it was.
  void lookAt(Vec3 worldPoint, Vec3 worldUp = Vec3::up());

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const { return localToWorld().inverse(); }
  Vec3 transformPoint(Vec3 local) const { return localToWorld().transformPoint(local); }
  Vec3 inverseTransformPoint(Vec3 world) const { return worldToLocal().transformPoint(world); }
  Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(Vec3 d) const { return rotation().inverse() * d; }

  Transform* parent() const { return parent_; }
  // Keeps the world pose when `keepWorld` (the default), as a detach needs.
  void setParent(Transform* parent, bool keepWorld = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int i) const;
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  void setSiblingIndex(int i);
  void setAsLastSibling();
  // A child by name, or a path of names ("Hit/Gun"); nullptr when absent.
  Transform* find(std::string_view path) const;
  // The first descendant with that name, depth first in child order.
  Transform* findDeep(std::string_view name) const;
  Transform& root();
  bool isChildOf(const Transform& other) const;

  // Increases on every change of this transform or of any parent; physics and rendering
  // compare it to see what moved.
  uint64_t version() const { return version_; }

 private:
  friend class GameObject;
  friend class Engine;
  void markDirty();
  void removeChild(Transform* c);

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPos_;
  Quat localRot_;
  Vec3 localScale_ = Vec3::one();
  mutable Mat4 world_;
  mutable bool dirty_ = true;
  uint64_t version_ = 1;
};

}  // namespace eng
