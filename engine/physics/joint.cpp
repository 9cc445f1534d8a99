/*
 * Keeps joint settings and builds the Bullet constraint for them on request. Enabling a joint
 * hands it to the physics world, if the engine has one; each accepted setting then goes through
 * changed() so the world can react. makeConstraint receives pivots and axes already expressed in
 * the bodies' frames and adds the limits, which are stored in degrees and converted to radians
 * only there.
 */
#include "engine/physics/joint.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/assets/fields.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace eng {

using physics_detail::toBt;

namespace {

// A frame whose x axis is the joint axis, as both constraint types want.
btTransform frameOf(Vec3 pivot, Vec3 axis, Vec3 normal) {
  // The normal must not be zero and should be perpendicular to the axis, since only the lengths
  // are corrected here; z completes a right-handed frame.
  btVector3 x = toBt(axis).normalized();
  btVector3 y = toBt(normal).normalized();
  btVector3 z = x.cross(y);
  // btMatrix3x3 takes its elements row by row, so x, y and z are interleaved to become the
  // columns.
  btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  return btTransform(basis, toBt(pivot));
}

float radians(float deg) {
  return deg * kDeg2Rad;
}

}  // namespace

Joint::Joint() {
  setHooks(0);
}

Joint::~Joint() {
  if (world_) world_->removeJoint(*this);
}

void Joint::describe(Fields<Joint>& f) {
  f.field("connectedBody", &Joint::connectedBody_);
  f.field("anchor", &Joint::anchor_);
  f.field("axis", &Joint::axis_);
  f.field("enableCollision", &Joint::enableCollision_);
}

void Joint::onEnable() {
  if (auto* w = engine().module<PhysicsWorld>()) w->addJoint(*this);
}

void Joint::onDisable() {
  if (world_) world_->removeJoint(*this);
}

// Outside the world there is nothing to update; the stored settings are read when a constraint is
// made.
void Joint::changed() {
  if (world_) world_->jointChanged(*this);
}

void Joint::setConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  changed();
}

void Joint::setAnchor(Vec3 a) {
  anchor_ = a;
  changed();
}

void Joint::setAxis(Vec3 a) {
  // The squared limit refuses axes shorter than 1e-5. One sum is enough for the finite check, as a
  // NaN or infinity in any component makes it non-finite. The length is otherwise free, and a
  // refused axis leaves the old one in place.
  if (a.sqrLength() < 1e-10f || !std::isfinite(a.x + a.y + a.z)) {
    logError("kvt joint '{}': axis must be a non-zero direction", gameObject().name());
    return;
  }
  axis_ = a;
  changed();
}

void Joint::setEnableCollision(bool e) {
  enableCollision_ = e;
  changed();
}

void HingeJoint::describe(Fields<HingeJoint>& f) {
  f.base<Joint>();
  f.field("useLimits", &HingeJoint::useLimits_);
  f.field("minAngle", &HingeJoint::minAngle_);
  f.field("maxAngle", &HingeJoint::maxAngle_);
}

void HingeJoint::setLimits(bool use, float minDeg, float maxDeg) {
  useLimits_ = use;
  minAngle_ = minDeg;
  maxAngle_ = maxDeg;
  changed();
}

std::unique_ptr<btTypedConstraint> HingeJoint::makeConstraint(btRigidBody& a, btRigidBody* b,
                                                              const Frames& f) const {
  std::unique_ptr<btHingeConstraint> h;
  // With no second body, Bullet's one-body constructor holds the hinge to the world and needs only
  // the A side.
  if (b)
    h = std::make_unique<btHingeConstraint>(a, *b, toBt(f.pivotA), toBt(f.pivotB), toBt(f.axisA),
                                            toBt(f.axisB));
  else
    h = std::make_unique<btHingeConstraint>(a, toBt(f.pivotA), toBt(f.axisA));
  // Without this call the hinge turns freely. The default -90 to 90 degrees becomes about -1.571
  // to 1.571.
  if (useLimits_) h->setLimit(radians(minAngle_), radians(maxAngle_));
  return h;
}

void ConeTwistJoint::describe(Fields<ConeTwistJoint>& f) {
  f.base<Joint>();
  f.field("swingSpan1", &ConeTwistJoint::swingSpan1_);
  f.field("swingSpan2", &ConeTwistJoint::swingSpan2_);
  f.field("twistSpan", &ConeTwistJoint::twistSpan_);
}

void ConeTwistJoint::setSpans(float swing1Deg, float swing2Deg, float twistDeg) {
  swingSpan1_ = swing1Deg;
  swingSpan2_ = swing2Deg;
  twistSpan_ = twistDeg;
  changed();
}

std::unique_ptr<btTypedConstraint> ConeTwistJoint::makeConstraint(btRigidBody& a, btRigidBody* b,
                                                                  const Frames& f) const {
  btTransform fa = frameOf(f.pivotA, f.axisA, f.normalA);
  std::unique_ptr<btConeTwistConstraint> c;
  // The second frame is built only for a real second body; otherwise Bullet derives the world side
  // from the first.
  if (b)
    c = std::make_unique<btConeTwistConstraint>(a, *b, fa, frameOf(f.pivotB, f.axisB, f.normalB));
  else
    c = std::make_unique<btConeTwistConstraint>(a, fa);
  c->setLimit(radians(swingSpan1_), radians(swingSpan2_), radians(twistSpan_));
  return c;
}

}  // namespace eng
