#pragma once
// Joints between two rigid bodies, enough for ragdolls. A joint sits on an object with a
// rigid body and ties it to `connectedBody` (or to its place in the world when that is empty).
// The rest pose is the pose the two bodies have when the joint is made: when both bodies are
// in the world, and again after either body's shape changes.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

class btRigidBody;
class btTypedConstraint;

namespace eng {

template <class T>
class Fields;
class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
 public:
  Joint();
  ~Joint() override;

  Ref<Rigidbody> connectedBody() const { return connectedBody_; }
  void setConnectedBody(Rigidbody* body);
  // In this object's local space.
  Vec3 anchor() const { return anchor_; }
  void setAnchor(Vec3 a);
  Vec3 axis() const { return axis_; }
  void setAxis(Vec3 a);
  // Whether the two bodies still collide with each other.
  bool enableCollision() const { return enableCollision_; }
  void setEnableCollision(bool e);
  // The joint holds the two bodies now.
  bool active() const { return constraint_ != nullptr; }

  static void describe(Fields<Joint>& f);

  void onEnable() override;
  void onDisable() override;

 protected:
  struct Frames {
    // Pivot and axes in each body's centre-of-mass frame; `axis` is the hinge (or twist) axis.
    Vec3 pivotA, pivotB, axisA, axisB, normalA, normalB;
  };
  // `b` is null for a joint held to the world; its frame is then the world's.
  virtual std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody* b,
                                                            const Frames& f) const = 0;
  void changed();

  Ref<Rigidbody> connectedBody_;
  Vec3 anchor_;
  Vec3 axis_ = Vec3::right();
  bool enableCollision_ = false;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btTypedConstraint> constraint_;
  // The bodies the constraint holds, while it exists.
  Rigidbody* bodyA_ = nullptr;
  Rigidbody* bodyB_ = nullptr;
  bool reported_ = false;  // a joint that cannot be made says why once
};

// Turns about `axis` through `anchor`; with limits, between minAngle and maxAngle degrees.
class HingeJoint : public Joint {
 public:
  bool useLimits() const { return useLimits_; }
  float minAngle() const { return minAngle_; }
  float maxAngle() const { return maxAngle_; }
  void setLimits(bool use, float minDeg, float maxDeg);
  static void describe(Fields<HingeJoint>& f);

 protected:
  std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody* b,
                                                    const Frames& f) const override;

 private:
  bool useLimits_ = false;
  float minAngle_ = -90.0f;
  float maxAngle_ = 90.0f;
};

// A shoulder or hip: swings within a cone around `axis` and twists about it, in degrees.
class ConeTwistJoint : public Joint {
 public:
  float swingSpan1() const { return swingSpan1_; }
  float swingSpan2() const { return swingSpan2_; }
  float twistSpan() const { return twistSpan_; }
  void setSpans(float swing1Deg, float swing2Deg, float twistDeg);
  static void describe(Fields<ConeTwistJoint>& f);

 protected:
  std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody* b,
                                                    const Frames& f) const override;

 private:
  float swingSpan1_ = 45.0f;
  float swingSpan2_ = 45.0f;
  float twistSpan_ = 20.0f;
};

}  // namespace eng
