#pragma once
// A body that physics moves. Its compound is made of the solid colliders of its object and of
// its descendants, down to (not into) any descendant with a rigid body of its own; its centre
// of mass is the compound's. Triggers below it follow it but are never part of the compound.
// Bodies never sleep. Adding one at run time takes in those colliders; removing it (destroying
// the component, disabling it, deactivating its object) leaves solid ones behind as static
// colliders that still block.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

template <class T>
class Fields;
template <class E>
struct EnumEntry;
class PhysicsWorld;

namespace physics_detail {
struct BodyState;
}

enum class ForceMode {
  Force,           // mass × units/s², spread over the next step
  Acceleration,    // units/s², over the next step, whatever the mass
  Impulse,         // mass × units/s, at once
  VelocityChange,  // units/s, at once, whatever the mass
};

enum class RigidbodyInterpolation {
  None,
  Interpolate,  // drawn between the last two steps
  Extrapolate,  // drawn ahead of the last step by its velocity
};
std::span<const EnumEntry<RigidbodyInterpolation>> describeEnum(RigidbodyInterpolation);

enum class CollisionDetectionMode {
  Discrete,
  Continuous,
  ContinuousDynamic,
  ContinuousSpeculative
};
std::span<const EnumEntry<CollisionDetectionMode>> describeEnum(CollisionDetectionMode);

// Axes held still, in world axes.
enum class Freeze { PositionX, PositionY, PositionZ, RotationX, RotationY, RotationZ };
std::span<const EnumEntry<Freeze>> describeEnum(Freeze);

namespace RigidbodyConstraints {
constexpr uint32_t None = 0;
constexpr uint32_t FreezePositionX = 1u << static_cast<int>(Freeze::PositionX);
constexpr uint32_t FreezePositionY = 1u << static_cast<int>(Freeze::PositionY);
constexpr uint32_t FreezePositionZ = 1u << static_cast<int>(Freeze::PositionZ);
constexpr uint32_t FreezeRotationX = 1u << static_cast<int>(Freeze::RotationX);
constexpr uint32_t FreezeRotationY = 1u << static_cast<int>(Freeze::RotationY);
constexpr uint32_t FreezeRotationZ = 1u << static_cast<int>(Freeze::RotationZ);
constexpr uint32_t FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
constexpr uint32_t FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
constexpr uint32_t FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // Kilograms; values <= 0 (or not finite) are refused with a log line.
  float mass() const { return mass_; }
  void setMass(float m);
  // Units per second, of the centre of mass.
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  // Radians per second about world axes.
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool g);
  // Per second: each step the velocity is divided by (1 + drag × 0.02).
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  // A kinematic body is moved by its transform (or movePosition) and pushes and carries what
  // it touches; forces and contacts do not move it.
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool k);
  // RigidbodyConstraints bits.
  uint32_t constraints() const;
  void setConstraints(uint32_t bits);
  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void setInterpolation(RigidbodyInterpolation i) { interpolation_ = i; }
  CollisionDetectionMode collisionDetectionMode() const { return collisionDetection_; }
  void setCollisionDetectionMode(CollisionDetectionMode m);

  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  // At the next step only, the body travels toward `p` with the velocity (p − position) / 0.02,
  // set after that step's physics-step hooks; contacts may stop it short. Its own velocity is
  // put back after the step.
  void movePosition(Vec3 p);

  // The object's pose (physics writes it back after every step).
  Vec3 position() const;
  Quat rotation() const;
  Vec3 worldCenterOfMass() const;
  // The pose to draw now: the object's pose, or with interpolation the pose between (or
  // ahead of) the last two steps.
  void drawnPose(Vec3& position, Quat& rotation) const;

  bool inWorld() const { return world_ != nullptr; }

  static void describe(Fields<Rigidbody>& f);

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  void changed();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  std::vector<Freeze> freeze_;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  CollisionDetectionMode collisionDetection_ = CollisionDetectionMode::Discrete;
  // Kept while the body is out of the world.
  Vec3 velocity_;
  Vec3 angularVelocity_;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<physics_detail::BodyState> state_;
};

}  // namespace eng
