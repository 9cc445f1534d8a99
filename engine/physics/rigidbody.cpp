/*
 * Holds the settings and velocities of a rigid body component and passes them to a Bullet body
 * while the component belongs to a physics world. Enabling it joins the world and disabling or
 * destroying it leaves; in between, setters store the value first and then notify the world or
 * write to the Bullet body directly. Outside a world the stored values stand alone, so a body can
 * be configured before it joins. Non-finite vectors are refused with a log entry and leave the
 * state as it was. For drawing, a pose between or beyond the fixed steps is worked out from the
 * last simulated ones.
 */
#include "engine/physics/rigidbody.h"

#include <array>
#include <cmath>

#include "engine/assets/fields.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"

namespace eng {

using physics_detail::fromBt;
using physics_detail::toBt;

namespace {

constexpr std::array<EnumEntry<RigidbodyInterpolation>, 3> kInterpolationNames{{
    {"None", RigidbodyInterpolation::None},
    {"Interpolate", RigidbodyInterpolation::Interpolate},
    {"Extrapolate", RigidbodyInterpolation::Extrapolate},
}};

constexpr std::array<EnumEntry<CollisionDetectionMode>, 4> kDetectionNames{{
    {"Discrete", CollisionDetectionMode::Discrete},
    {"Continuous", CollisionDetectionMode::Continuous},
    {"ContinuousDynamic", CollisionDetectionMode::ContinuousDynamic},
    {"ContinuousSpeculative", CollisionDetectionMode::ContinuousSpeculative},
}};

// setConstraints also walks this table, so an axis without an entry here could not be frozen
// through it.
constexpr std::array<EnumEntry<Freeze>, 6> kFreezeNames{{
    {"FreezePositionX", Freeze::PositionX},
    {"FreezePositionY", Freeze::PositionY},
    {"FreezePositionZ", Freeze::PositionZ},
    {"FreezeRotationX", Freeze::RotationX},
    {"FreezeRotationY", Freeze::RotationY},
    {"FreezeRotationZ", Freeze::RotationZ},
}};

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Zeroes the components whose bit is set, x at firstBit, then y and z. This relies on the X, Y and
// Z enumerators of each Freeze group being consecutive.
Vec3 masked(Vec3 v, uint32_t bits, int firstBit) {
  for (int i = 0; i < 3; ++i)
    if (bits & (1u << (firstBit + i))) v[i] = 0;
  return v;
}

}  // namespace

// The argument only selects the overload. The span stays valid because the table has static
// storage.
std::span<const EnumEntry<RigidbodyInterpolation>> describeEnum(RigidbodyInterpolation) {
  return kInterpolationNames;
}
std::span<const EnumEntry<CollisionDetectionMode>> describeEnum(CollisionDetectionMode) {
  return kDetectionNames;
}
std::span<const EnumEntry<Freeze>> describeEnum(Freeze) {
  return kFreezeNames;
}

Rigidbody::Rigidbody() : state_(std::make_unique<physics_detail::BodyState>(this)) {
  setHooks(0);
}

Rigidbody::~Rigidbody() {
  // Runs while state_ still exists, since members are destroyed after this body; the world keeps
  // plain pointers to its bodies.
  if (world_) world_->removeBody(*this);
}

void Rigidbody::describe(Fields<Rigidbody>& f) {
  f.field("mass", &Rigidbody::mass_);
  f.field("drag", &Rigidbody::drag_);
  f.field("angularDrag", &Rigidbody::angularDrag_);
  f.field("useGravity", &Rigidbody::useGravity_);
  f.field("isKinematic", &Rigidbody::isKinematic_);
  // Stored as a list of named axes; constraints() folds it into the bit mask the code works with.
  f.field("constraints", &Rigidbody::freeze_);
  f.field("interpolation", &Rigidbody::interpolation_);
  f.field("collisionDetection", &Rigidbody::collisionDetection_);
}

void Rigidbody::onEnable() {
  if (auto* w = engine().module<PhysicsWorld>()) w->addBody(*this);
}

void Rigidbody::onDisable() {
  if (world_) world_->removeBody(*this);
}

void Rigidbody::changed() {
  if (world_) world_->bodyChanged(*this);
}

void Rigidbody::setMass(float m) {
  // Zero is refused too, because Bullet treats a body of zero mass as static.
  if (!std::isfinite(m) || m <= 0) {
    logError("kvt rigid body '{}': mass {} refused", gameObject().name(), m);
    return;
  }
  mass_ = m;
  changed();
}

Vec3 Rigidbody::velocity() const {
  // Inside a world the simulated value counts, not the last one set.
  if (world_) return fromBt(state_->body->getLinearVelocity());
  return velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
  if (!finite(v)) {
    logError("kvt rigid body '{}': velocity is not finite", gameObject().name());
    return;
  }
  v = masked(v, constraints(), static_cast<int>(Freeze::PositionX));
  velocity_ = v;
  // A kinematic body only has the value stored; its Bullet velocity is left alone.
  if (world_ && !isKinematic_) state_->body->setLinearVelocity(toBt(v));
}

Vec3 Rigidbody::angularVelocity() const {
  if (world_) return fromBt(state_->body->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  if (!finite(w)) {
    logError("kvt rigid body '{}': angular velocity is not finite", gameObject().name());
    return;
  }
  w = masked(w, constraints(), static_cast<int>(Freeze::RotationX));
  angularVelocity_ = w;
  if (world_ && !isKinematic_) state_->body->setAngularVelocity(toBt(w));
}

void Rigidbody::setUseGravity(bool g) {
  if (g == useGravity_) return;
  useGravity_ = g;
  if (world_) world_->bodyGravityChanged(*this);
}

void Rigidbody::setDrag(float d) {
  if (!std::isfinite(d) || d < 0) {
    logError("kvt rigid body '{}': drag {} refused", gameObject().name(), d);
    return;
  }
  // No notice to the world is needed, as drag is applied by the step and not by a Bullet property
  // set here.
  drag_ = d;
}

void Rigidbody::setAngularDrag(float d) {
  if (!std::isfinite(d) || d < 0) {
    logError("kvt rigid body '{}': angular drag {} refused", gameObject().name(), d);
    return;
  }
  angularDrag_ = d;
}

void Rigidbody::setIsKinematic(bool k) {
  if (k == isKinematic_) return;
  isKinematic_ = k;
  changed();
}

uint32_t Rigidbody::constraints() const {
  uint32_t bits = 0;
  // Duplicate entries in the list are harmless, since they set the same bit again.
  for (Freeze f : freeze_) bits |= 1u << static_cast<int>(f);
  return bits;
}

void Rigidbody::setConstraints(uint32_t bits) {
  freeze_.clear();
  // Bits that match no table entry are dropped, and the list ends up in table order without
  // duplicates.
  for (const auto& n : kFreezeNames)
    if (bits & (1u << static_cast<int>(n.value))) freeze_.push_back(n.value);
  changed();
}

void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode m) {
  if (m == collisionDetection_) return;
  collisionDetection_ = m;
  changed();
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  if (!finite(force)) {
    logError("kvt rigid body '{}': force is not finite", gameObject().name());
    return;
  }
  // Forces are not kept for later: outside a world or on a kinematic body the call has no effect.
  if (!world_ || isKinematic_) return;
  btRigidBody& b = *state_->body;
  switch (mode) {
    case ForceMode::Force:
      b.applyCentralForce(toBt(force));
      break;
    case ForceMode::Acceleration:
      // Multiplying by mass cancels Bullet's division: 3 units per second squared on mass 2
      // becomes a force of 6, which again accelerates by 3.
      b.applyCentralForce(toBt(force * mass_));
      break;
    case ForceMode::Impulse:
      b.applyCentralImpulse(toBt(force));
      break;
    case ForceMode::VelocityChange:
      // setLinearVelocity ignores the linear factor, unlike the force and impulse calls, so it is
      // applied by hand to keep an axis with factor 0 still.
      b.setLinearVelocity(b.getLinearVelocity() + toBt(force) * b.getLinearFactor());
      break;
  }
}

void Rigidbody::movePosition(Vec3 p) {
  if (!finite(p)) {
    logError("kvt rigid body '{}': move target is not finite", gameObject().name());
    return;
  }
  // Only records the target, for the next step to turn into a velocity; a later call before then
  // replaces it.
  state_->hasMove = true;
  state_->moveTarget = p;
}

Vec3 Rigidbody::position() const {
  return transform().position();
}
Quat Rigidbody::rotation() const {
  return transform().rotation();
}

Vec3 Rigidbody::worldCenterOfMass() const {
  const Transform& t = transform();
  // The frame's origin is the centre of mass relative to the object. It is rotated but not scaled
  // here.
  return t.position() + t.rotation() * fromBt(state_->frame.getOrigin());
}

void Rigidbody::drawnPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  const auto& s = *state_;
  // A version that differs from the one physics last saw means the transform was changed since, so
  // its own pose is used and a teleport shows at once instead of being blended.
  if (!world_ || interpolation_ == RigidbodyInterpolation::None || !s.poseValid ||
      t.version() != s.seenVersion) {
    position = t.position();
    rotation = t.rotation();
    return;
  }
  // Share of a fixed step that has built up but not yet run: with a quarter of the 0.02 s step
  // pending, alpha is 0.25.
  float alpha =
      static_cast<float>(engine().time().pendingStepTicks()) / static_cast<float>(kFixedStepTicks);
  btTransform com;
  if (interpolation_ == RigidbodyInterpolation::Interpolate) {
    // Blends the last two simulated poses, so the drawn body trails the simulation by up to one
    // step.
    com.setOrigin(s.previous.getOrigin().lerp(s.current.getOrigin(), alpha));
    com.setRotation(s.previous.getRotation().slerp(s.current.getRotation(), alpha));
  } else {
    // Carries the latest pose forward at the current velocities instead; alpha 0.25 predicts 0.005
    // s ahead.
    btTransformUtil::integrateTransform(s.current, s.body->getLinearVelocity(),
                                        s.body->getAngularVelocity(), alpha * kFixedStep, com);
  }
  // Both branches yield a centre of mass pose; the inverse frame turns it back into the object's
  // pose.
  btTransform pose = com * s.frameInv;
  position = fromBt(pose.getOrigin());
  rotation = fromBt(pose.getRotation());
}

}  // namespace eng
