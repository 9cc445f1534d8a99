/*
 * Keeps a Bullet world in agreement with the engine's colliders, bodies and joints, and steps it.
 * Component calls mostly queue work or raise flags; syncTransforms then places colliders, rebuilds
 * dirty bodies, carries over moved transforms and builds joints, in that order. A step syncs,
 * applies requested moves, runs Bullet, writes poses back, moves triggers, settles velocities and
 * lastly reports contacts. Queries go through the same sync first. Each state's `seenVersion`
 * tells outside transform changes from those already handled, so code that writes a transform here
 * must record its version as well.
 */
#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/layers.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/large_compound.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace eng {

using physics_detail::BodyState;
using physics_detail::ColliderState;
using physics_detail::fromBt;
using physics_detail::infoOf;
using physics_detail::ProxyInfo;
using physics_detail::toBt;

namespace physics_detail {

// A body with a single solid uses that collider's shape directly, so its user pointer answers
// whatever the index. A body without solids has an empty compound, where no index is valid and the
// result is null.
ColliderState* colliderAt(const btCollisionObject* o, int index) {
  const btCollisionShape* shape = o->getCollisionShape();
  if (!shape) return nullptr;
  if (shape->isCompound()) {
    auto* compound = static_cast<const btCompoundShape*>(shape);
    if (index < 0 || index >= compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderState*>(compound->getChildShape(index)->getUserPointer());
  }
  return static_cast<ColliderState*>(shape->getUserPointer());
}

// Coarse for bodies, whose `layers` and `collides` are unions over their parts: a pair let through
// here can still be refused child by child in childPairAllowed. A trigger carries the body it
// follows, so the last test also keeps it from pairing with that body.
bool OverlapFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* a = infoOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  auto* b = infoOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return false;
  if (!(a->layers & b->collides)) return false;
  // Static against static never touches; a body's own parts never touch each other.
  if (!a->body && !b->body) return false;
  return a->body != b->body;
}

namespace {

// Layer filtering per child collider, as the compound algorithms meet each child.
bool childPairAllowed(const btCollisionShape* a, const btCollisionShape* b) {
  auto* ca = static_cast<const ColliderState*>(a->getUserPointer());
  auto* cb = static_cast<const ColliderState*>(b->getUserPointer());
  // A shape without a collider state is left to the object-level filter.
  if (!ca || !cb) return true;
  return (ca->layerBit & cb->collideMask) != 0;
}

}  // namespace

// The hooks are global to Bullet and so shared by every world in the process. Installing them
// again sets the same function.
void installChildFilters() {
  gCompoundChildShapePairCallback = childPairAllowed;
  gCompoundCompoundChildShapePairCallback = childPairAllowed;
}

btTransform poseOf(const Transform& t) {
  return btTransform(toBt(t.rotation()), toBt(t.position()));
}

// The centre goes through transformPoint and so feels the scale, while the pose itself carries
// only rotation and position; sizes live in the shape.
btTransform colliderPose(const Collider& c) {
  const Transform& t = c.transform();
  return btTransform(toBt(t.rotation()), toBt(t.transformPoint(c.center())));
}

}  // namespace physics_detail

using physics_detail::colliderPose;
using physics_detail::poseOf;

namespace {

// Bodies with more parts than this are built for size, not for contact order (see rebuildBody).
constexpr size_t kLargeCompound = 64;
// Retired static objects leave the broadphase at most this many per sync.
constexpr size_t kRetireBudget = 256;

// Bullet multiplies the two sides' friction; each side carries the square root.
float sideFriction(float pairFriction) {
  // A pair friction of 0.36 gives 0.6 per side, and 0.6 * 0.6 is 0.36 again. Negative input is
  // raised to 0, since its root would be NaN.
  return std::sqrt(std::max(0.0f, pairFriction));
}

bool finitePose(const Transform& t) {
  Vec3 p = t.position();
  Quat q = t.rotation();
  // One test per sum is enough: a NaN or infinite part makes the whole sum NaN or infinite.
  return std::isfinite(p.x + p.y + p.z) && std::isfinite(q.x + q.y + q.z + q.w);
}

// A pose that is not a number would spoil Bullet's trees: it is refused, said once.
bool refusePose(const Transform& t, bool& reported) {
  // A finite pose resets the flag, so a transform that recovers and fails again is logged again.
  // On true the caller must not use the pose.
  if (finitePose(t)) {
    reported = false;
    return false;
  }
  if (!reported)
    logError("kvt physics: '{}' has a pose that is not a number; it stays where it was",
             t.gameObject().name());
  reported = true;
  return true;
}

// The first limit is a squared length, about 1e-6 units. The quaternion dot is taken without its
// sign because q and -q are the same rotation.
bool sameTransform(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
         std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : engine_(engine),
      settings_(settings),
      bt_(std::make_unique<Bullet>()),
      contacts_(std::make_unique<Contacts>()) {
  physics_detail::installChildFilters();
  bt_->world.setGravity(toBt(settings_.gravity));
  bt_->world.getPairCache()->setOverlapFilterCallback(&bt_->filter);
  // Static colliders are sleeping objects whose boxes we update when they move.
  bt_->world.setForceUpdateAllAabbs(false);
  // A copy of the layer table's rows, kept so that refreshLayerTable can notice later edits by
  // comparing.
  layerRows_.assign(LayerTable::kCount, 0);
  for (int i = 0; i < LayerTable::kCount; ++i) layerRows_[i] = layers().collisionMask(i);
}

// Each remove call shortens the list its loop tests, and taking the last element keeps that cheap.
// Joints go first because their constraints refer to the bodies. Retired objects are still in the
// broadphase, so the final call drops them without a limit while the Bullet world exists.
PhysicsWorld::~PhysicsWorld() {
  // Components normally leave before the module; anything left is cut loose here.
  while (!joints_.empty()) removeJoint(*joints_.back());
  while (!colliders_.empty()) removeCollider(*colliders_.back());
  while (!bodies_.empty()) removeBody(*bodies_.back());
  dropRetired(bt_->leaving.size());
}

// A second call returns the world already there and ignores the new settings.
PhysicsWorld* PhysicsWorld::install(Engine& engine, PhysicsSettings settings) {
  if (auto* existing = engine.module<PhysicsWorld>()) return existing;
  PhysicsWorld* w = engine.addModule(std::make_unique<PhysicsWorld>(engine, settings));
  // Whatever is already awake joins now, as it would have on enable.
  for (Rigidbody* b : engine.findObjectsOfType<Rigidbody>())
    if (b->isActiveAndEnabled()) w->addBody(*b);
  for (Collider* c : engine.findObjectsOfType<Collider>())
    if (c->isActiveAndEnabled()) w->addCollider(*c);
  for (Joint* j : engine.findObjectsOfType<Joint>())
    if (j->isActiveAndEnabled()) w->addJoint(*j);
  return w;
}

const LayerTable& PhysicsWorld::layers() const {
  return engine_.resources().layers();
}

void PhysicsWorld::setGravity(Vec3 g) {
  settings_.gravity = g;
  bt_->world.setGravity(toBt(g));
  // Bodies are flagged to ignore the world's gravity, so each one has to be given the new value.
  for (Rigidbody* b : bodies_) bodyGravityChanged(*b);
}

GameObject* RaycastHit::gameObject() const {
  return collider ? &collider->gameObject() : nullptr;
}
Transform* RaycastHit::transform() const {
  return collider ? &collider->transform() : nullptr;
}

// --- Component entry points ---

void PhysicsWorld::addCollider(Collider& c) {
  if (c.world_) return;
  auto& s = *c.state_;
  c.world_ = this;
  // Its own place in the list, which lets removeCollider take it out without a search.
  s.index = static_cast<int>(colliders_.size());
  colliders_.push_back(&c);
  updateColliderMasks(c);
  // Nothing enters Bullet yet. The owning body is looked up at the next sync, so colliders and
  // bodies may be added in any order before it.
  s.pending = true;
  s.refresh = true;
  pending_.emplace_back(&c);
}

void PhysicsWorld::removeCollider(Collider& c) {
  if (c.world_ != this) return;
  auto& s = *c.state_;
  // Read before detach, which clears both fields. A trigger or a static collider leaves nothing to
  // rebuild.
  BodyState* body = s.member ? s.body : nullptr;
  detach(c);
  // The body must not keep a shape that may be freed with this collider.
  if (body && body->owner->world_ == this) rebuildBody(*body->owner);
  // The last collider fills the gap: removing B from A, B, C, D leaves A, D, C with D's index now
  // 1. Order in the list is therefore not stable.
  int i = s.index;
  if (i >= 0 && i < static_cast<int>(colliders_.size()) && colliders_[i] == &c) {
    Collider* last = colliders_.back();
    colliders_[i] = last;
    last->state_->index = i;
    colliders_.pop_back();
  }
  s.index = -1;
  // An entry may remain in the pending queue; the sync skips it because this flag is down.
  s.pending = false;
  s.refresh = false;
  c.world_ = nullptr;
}

void PhysicsWorld::colliderChanged(Collider& c) {
  auto& s = *c.state_;
  updateColliderMasks(c);
  // Without `refresh`, place would return early for a collider whose body and role are unchanged.
  // The `pending` flag keeps it from being queued twice.
  s.refresh = true;
  if (!s.pending) {
    s.pending = true;
    pending_.emplace_back(&c);
  }
}

void PhysicsWorld::addBody(Rigidbody& b) {
  if (b.world_) return;
  auto& s = *b.state_;
  // The Bullet body is made once and kept when the component leaves the world, so a later add
  // reuses it. It starts with the empty compound because a rigid body needs a shape before its
  // colliders are known.
  if (!s.body) {
    s.empty = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(b.mass_, nullptr, s.empty.get());
    s.body = std::make_unique<btRigidBody>(info);
    s.body->setUserPointer(&s.info);
    s.info.body = &s;
  }
  btRigidBody& rb = *s.body;
  // Bodies are kept from falling asleep.
  rb.forceActivationState(DISABLE_DEACTIVATION);
  // Otherwise Bullet would write the world's gravity into the body when it is added, undoing the
  // choice made by useGravity_.
  rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // Bullet's damping is off because afterStepVelocities applies drag itself.
  rb.setDamping(0, 0);
  rb.setFriction(sideFriction(settings_.friction));
  rb.setRestitution(0);
  rb.setLinearVelocity(b.isKinematic_ ? btVector3(0, 0, 0) : toBt(b.velocity_));
  rb.setAngularVelocity(b.isKinematic_ ? btVector3(0, 0, 0) : toBt(b.angularVelocity_));
  b.world_ = this;
  // try_emplace leaves an existing entry alone, so with two bodies on one object the one added
  // first owns the colliders.
  bodyOf_.try_emplace(&b.gameObject(), &b);
  s.index = static_cast<int>(bodies_.size());
  bodies_.push_back(&b);
  // The body enters the Bullet world in rebuildBody, at the next sync.
  s.dirty = true;
  s.hasMove = false;
  s.poseValid = false;
  // Colliders below it may now belong to it.
  placeAll_ = true;
  jointsDirty_ = true;
}

void PhysicsWorld::removeBody(Rigidbody& b) {
  if (b.world_ != this) return;
  auto& s = *b.state_;
  // Constraints hold references to the Bullet body, so they go before it leaves the world.
  detachConstraints(b);
  // Saved in the component because addBody reads its starting velocities from there.
  b.velocity_ = fromBt(s.body->getLinearVelocity());
  b.angularVelocity_ = fromBt(s.body->getAngularVelocity());
  if (s.inBullet) bt_->world.removeRigidBody(s.body.get());
  s.inBullet = false;
  // Switched to the empty shape before the compound is freed, so the kept Bullet body does not
  // point at freed memory.
  s.body->setCollisionShape(s.empty.get());
  s.compound.reset();
  // Its colliders stay where they are, as static colliders (or parts of an ancestor's body),
  // from the next sync on; rays and steps sync first.
  for (Collider* c : s.solids) {
    auto& cs = *c->state_;
    // Cleared by hand so that the later detach does not reach back into this body's lists.
    cs.member = false;
    cs.body = nullptr;
    colliderChanged(*c);
  }
  // A copy, because detach erases from `s.triggers` during the loop.
  std::vector<Collider*> followers = s.triggers;
  for (Collider* c : followers) {
    detach(*c);
    colliderChanged(*c);
  }
  s.solids.clear();
  s.triggers.clear();
  int i = s.index;
  if (i >= 0 && i < static_cast<int>(bodies_.size()) && bodies_[i] == &b) {
    Rigidbody* last = bodies_.back();
    bodies_[i] = last;
    last->state_->index = i;
    bodies_.pop_back();
  }
  s.index = -1;
  s.dirty = false;
  s.hasMove = false;
  s.restoreVelocity = false;
  s.poseValid = false;
  b.world_ = nullptr;
  // Reindexed only if this body was the one listed. Its `world_` is already null, so indexBodyOf
  // passes it over and picks another body on the object, if there is one.
  if (auto it = bodyOf_.find(&b.gameObject()); it != bodyOf_.end() && it->second == &b)
    indexBodyOf(b.gameObject());
  jointsDirty_ = true;
}

void PhysicsWorld::bodyChanged(Rigidbody& b) {
  b.state_->dirty = true;
}

void PhysicsWorld::bodyGravityChanged(Rigidbody& b) {
  auto& s = *b.state_;
  if (s.body) s.body->setGravity(b.useGravity_ ? toBt(settings_.gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::addJoint(Joint& j) {
  if (j.world_) return;
  j.world_ = this;
  joints_.push_back(&j);
  jointsDirty_ = true;
}

void PhysicsWorld::removeJoint(Joint& j) {
  if (j.world_ != this) return;
  dropJoint(j);
  joints_.erase(std::remove(joints_.begin(), joints_.end(), &j), joints_.end());
  j.world_ = nullptr;
}

void PhysicsWorld::jointChanged(Joint& j) {
  dropJoint(j);
  jointsDirty_ = true;
}

// --- Structure ---

Rigidbody* PhysicsWorld::owningBody(const GameObject& obj) const {
  if (bodyOf_.empty()) return nullptr;
  // Starts at the object itself and climbs, so the nearest body wins: a collider under a nested
  // body belongs to that one, not to the outer body.
  for (const Transform* t = &obj.transform(); t; t = t->parent())
    if (auto it = bodyOf_.find(&t->gameObject()); it != bodyOf_.end()) return it->second;
  return nullptr;
}

void PhysicsWorld::indexBodyOf(const GameObject& obj) {
  // The first of the object's bodies in this world owns its colliders.
  bodyOf_.erase(&obj);
  for (const auto& comp : obj.components())
    if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->world_ == this) {
      bodyOf_[&obj] = rb;
      return;
    }
}

void PhysicsWorld::retire(Collider& c) {
  auto& s = *c.state_;
  btCollisionObject* o = s.object.get();
  // Deaf and shapeless until it leaves: no new pairs, rays pass it, nothing reads the shape.
  o->setUserPointer(&bt_->deadInfo);
  o->setCollisionShape(&bt_->noShape);
  // Ownership moves to `leaving` and `s.object` becomes null, so the detach that follows in place
  // does not remove the object from the broadphase at once.
  bt_->leaving.push_back(std::move(s.object));
  purgeDeadPairs_ = true;
}

void PhysicsWorld::dropRetired(size_t budget) {
  if (purgeDeadPairs_) {
    purgeDeadPairs_ = false;
    // Pairs it had (a crate resting on it) would keep making contacts.
    struct DeadPairs : btOverlapCallback {
      const ProxyInfo* dead;
      bool processOverlap(btBroadphasePair& p) override {
        // Returning true makes Bullet delete the pair. Dead objects are known by their shared
        // ProxyInfo address.
        return infoOf(static_cast<btCollisionObject*>(p.m_pProxy0->m_clientObject)) == dead ||
               infoOf(static_cast<btCollisionObject*>(p.m_pProxy1->m_clientObject)) == dead;
      }
    } cb;
    cb.dead = &bt_->deadInfo;
    bt_->world.getPairCache()->processAllOverlappingPairs(&cb, &bt_->dispatcher);
  }
  auto& v = bt_->leaving;
  // With a budget of 256, 600 retired objects leave over three syncs: 256, 256 and 88.
  for (size_t n = 0; n < budget && !v.empty(); ++n) {
    bt_->world.removeCollisionObject(v.back().get());
    v.pop_back();
  }
}

void PhysicsWorld::updateColliderMasks(Collider& c) {
  auto& s = *c.state_;
  // Clamped because the layer is both a shift count and an index into layerRows_.
  int layer = std::clamp(c.gameObject().layer(), 0, LayerTable::kCount - 1);
  s.layerBit = 1u << layer;
  s.collideMask = layerRows_[layer];
}

void PhysicsWorld::refreshLayerTable() {
  const LayerTable& table = layers();
  bool same = true;
  for (int i = 0; i < LayerTable::kCount && same; ++i)
    same = layerRows_[i] == table.collisionMask(i);
  // The table is compared at every sync, but colliders are queued only when a row differs; then
  // all of them are, since any mask may have changed.
  if (same) return;
  for (int i = 0; i < LayerTable::kCount; ++i) layerRows_[i] = table.collisionMask(i);
  for (Collider* c : colliders_) colliderChanged(*c);
}

// Gives a collider its role from its owner and trigger flag: solid part of a body, trigger that
// follows a body, or static object. It only marks the body dirty, so the sync must run it before
// the bodies are rebuilt.
void PhysicsWorld::place(Collider& c) {
  auto& s = *c.state_;
  s.pending = false;
  if (c.world_ != this) return;
  bool refresh = s.refresh;
  s.refresh = false;
  Rigidbody* owner = owningBody(c.gameObject());
  BodyState* ob = owner ? owner->state_.get() : nullptr;
  bool wantMember = ob && !c.isTrigger_;
  if (!refresh) {
    // Already in the right role under the right body. For a standalone object the body may be null
    // on both sides, which means a static collider or trigger that stays one.
    if (wantMember && s.member && s.body == ob) return;
    if (!wantMember && s.object && s.body == ob) return;
  }
  // A static part joining a large body leaves the broadphase later: one by one, thousands
  // of removals would cost the frame that builds the body.
  if (wantMember && s.object && !s.body && ob->solids.size() >= kLargeCompound) retire(c);
  detach(c);
  // Shapes depend on their dimensions only; a new layer or parent keeps the shape.
  Vec3 dims = c.currentDimensions();
  if (!s.shape || dims != s.dims) {
    // Not freed here: a Bullet body may still use the old shape until it is rebuilt later in this
    // sync.
    if (s.shape) bt_->retired.push_back(std::move(s.shape));
    s.shape = c.makeShape(dims);
    s.shape->setUserPointer(&s);
    s.dims = dims;
  }
  // Recorded so that the sync's pass over moved colliders does not handle it a second time.
  s.seenVersion = c.transform().version();
  s.body = ob;
  if (wantMember) {
    s.member = true;
    ob->solids.push_back(&c);
    ob->dirty = true;
  } else {
    if (ob) ob->triggers.push_back(&c);
    makeStandalone(c);
  }
}

// Undoes either role and leaves the collider with none. A former body is only marked dirty, so
// until its rebuild its compound still refers to this shape; removeCollider therefore rebuilds at
// once.
void PhysicsWorld::detach(Collider& c) {
  auto& s = *c.state_;
  if (s.member && s.body) {
    auto& v = s.body->solids;
    v.erase(std::remove(v.begin(), v.end(), &c), v.end());
    s.body->dirty = true;
  }
  if (s.object) {
    bt_->world.removeCollisionObject(s.object.get());
    s.object.reset();
    if (s.body) {
      auto& v = s.body->triggers;
      v.erase(std::remove(v.begin(), v.end(), &c), v.end());
    }
  }
  s.member = false;
  s.body = nullptr;
}

void PhysicsWorld::makeStandalone(Collider& c) {
  auto& s = *c.state_;
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(s.shape.get());
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  obj->setCollisionFlags(flags);
  obj->setFriction(sideFriction(settings_.friction));
  obj->setRestitution(0);
  // A new object has no earlier pose to keep, so a refused pose puts it at the identity.
  obj->setWorldTransform(refusePose(c.transform(), s.badPose) ? btTransform::getIdentity()
                                                              : colliderPose(c));
  // Filled before the object is added, since adding it can already run OverlapFilter, which reads
  // these fields through the user pointer.
  s.info = ProxyInfo{&s, s.body, s.layerBit, s.collideMask};
  obj->setUserPointer(&s.info);
  // A follower moves every step; a static collider sleeps and is updated when it moves.
  obj->forceActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  bt_->world.addCollisionObject(obj.get(), static_cast<int>(s.layerBit),
                                static_cast<int>(s.collideMask));
  s.object = std::move(obj);
}

void PhysicsWorld::detachConstraints(Rigidbody& b) {
  // dropJoint leaves `joints_` itself alone, so it can be called while walking the list.
  for (Joint* j : joints_)
    if (j->constraint_ && (j->bodyA_ == &b || j->bodyB_ == &b)) dropJoint(*j);
}

void PhysicsWorld::dropJoint(Joint& j) {
  if (j.constraint_) bt_->world.removeConstraint(j.constraint_.get());
  j.constraint_.reset();
  // A joint without a constraint has no recorded bodies. The raised flag makes the next sync try
  // to build it again if it is still in the list.
  j.bodyA_ = nullptr;
  j.bodyB_ = nullptr;
  jointsDirty_ = true;
}

void PhysicsWorld::buildJoint(Joint& j) {
  // Runs over every joint whenever the flag is up, so those already built are passed by.
  if (j.constraint_ || !j.isActiveAndEnabled()) return;
  Rigidbody* a = j.getComponent<Rigidbody>();
  Rigidbody* b = j.connectedBody_.get();
  // A null connected body is allowed and means a joint to the world; `reported_` keeps either
  // error from being logged at every attempt.
  if (!a || b == a) {
    if (!j.reported_)
      logError("kvt joint '{}': {}", j.gameObject().name(),
               a ? "connected to its own body" : "its object has no rigid body");
    j.reported_ = true;
    return;
  }
  // Skipped quietly: when the body is built, rebuildBody raises jointsDirty_ and the joint gets
  // another try.
  if (a->world_ != this || !a->state_->inBullet) return;
  if (b && (b->world_ != this || !b->state_->inBullet)) return;
  const Transform& t = j.transform();
  btVector3 anchor = toBt(t.transformPoint(j.anchor_));
  btVector3 axis = toBt(t.rotation() * j.axis_).normalized();
  // Any direction across the axis will do as the second axis of the frames.
  btVector3 normal, third;
  btPlaneSpace1(axis, normal, third);
  Joint::Frames f;
  // Bullet places a body by its centre of mass, so frames are relative to that and not to the game
  // object. The same world anchor and axes are expressed in both bodies, so the joint is satisfied
  // at its current pose. Without a second body the identity leaves frame B in world space.
  const btTransform& comA = a->state_->body->getWorldTransform();
  f.pivotA = fromBt(comA.inverse() * anchor);
  // For a rotation matrix the transpose is the inverse, and a direction takes no translation.
  f.axisA = fromBt(comA.getBasis().transpose() * axis);
  f.normalA = fromBt(comA.getBasis().transpose() * normal);
  btTransform comB = b ? b->state_->body->getWorldTransform() : btTransform::getIdentity();
  f.pivotB = fromBt(comB.inverse() * anchor);
  f.axisB = fromBt(comB.getBasis().transpose() * axis);
  f.normalB = fromBt(comB.getBasis().transpose() * normal);
  j.constraint_ = j.makeConstraint(*a->state_->body, b ? b->state_->body.get() : nullptr, f);
  // The second argument disables collisions between the linked bodies, hence the negation.
  bt_->world.addConstraint(j.constraint_.get(), !j.enableCollision_);
  // Remembered so that detachConstraints can find this joint by body.
  j.bodyA_ = a;
  j.bodyB_ = b;
}

// Takes the body out of Bullet, works out shape, centre of mass, inertia, filters and limits anew,
// and puts it back with its velocities. Layers, shape and mass are settled before the body returns
// because Bullet reads them when adding.
void PhysicsWorld::rebuildBody(Rigidbody& b) {
  auto& s = *b.state_;
  btRigidBody& rb = *s.body;
  // Joint frames are relative to the old centre of mass, which may move; raising jointsDirty_ at
  // the end has them made again.
  detachConstraints(b);
  if (s.inBullet) bt_->world.removeRigidBody(&rb);
  s.inBullet = false;
  btVector3 v = rb.getLinearVelocity();
  btVector3 w = rb.getAngularVelocity();

  const Transform& tr = b.transform();
  // A refused pose is replaced by the last good one: undoing the old frame turns the
  // centre-of-mass pose back into the object's. `s.frameInv` must still hold the old value here.
  btTransform objPose =
      refusePose(tr, s.badPose) ? rb.getWorldTransform() * s.frameInv : poseOf(tr);
  btTransform objInv = objPose.inverse();
  float mass = b.mass_;
  btCollisionShape* shape = s.empty.get();
  // Used when the body has no solids: a mass of 2 gives 0.2 about each axis, so it can still turn.
  btVector3 inertia(0.1f * mass, 0.1f * mass, 0.1f * mass);
  btTransform frame = btTransform::getIdentity();
  s.compound.reset();
  s.info.layers = 0;
  s.info.collides = 0;
  // The poses relative to the body are kept so that the sync can tell a part moved within the body
  // from one carried along by it.
  for (Collider* c : s.solids) {
    auto& cs = *c->state_;
    cs.relative = objInv * colliderPose(*c);
    cs.seenVersion = c->transform().version();
    s.info.layers |= cs.layerBit;
    s.info.collides |= cs.collideMask;
  }
  // No compound for one part: its shape is used as it stands and its relative pose becomes the
  // centre-of-mass frame.
  if (s.solids.size() == 1) {
    auto& cs = *s.solids[0]->state_;
    shape = cs.shape.get();
    frame = cs.relative;
    shape->calculateLocalInertia(mass, inertia);
  } else if (s.solids.size() > 1) {
    // Parts share one density, so the centre of mass is where the volumes put it.
    const size_t n = s.solids.size();
    float total = 0;
    for (Collider* c : s.solids) total += c->volume(c->state_->dims);
    std::vector<btScalar> masses;
    masses.reserve(n);
    for (Collider* c : s.solids) {
      // With mass 10 and volumes 1 and 3 the parts get 2.5 and 7.5. If all volumes are 0 the mass
      // is split evenly, which avoids a division by zero.
      float share = total > 0 ? c->volume(c->state_->dims) / total : 1.0f / static_cast<float>(n);
      masses.push_back(mass * share);
    }
    if (n > kLargeCompound) {
      std::vector<physics_detail::CompoundPart> parts;
      parts.reserve(n);
      for (size_t i = 0; i < n; ++i) {
        auto& cs = *s.solids[i]->state_;
        parts.push_back({cs.relative, cs.shape.get(), masses[i]});
      }
      physics_detail::principalAxes(parts, frame, inertia);
      s.compound = physics_detail::buildLargeCompound(parts, frame);
    } else {
      s.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
      for (Collider* c : s.solids)
        s.compound->addChildShape(c->state_->relative, c->state_->shape.get());
      // Gives the frame whose axes are the principal ones, but does not move the children. They
      // are re-expressed in that frame below, so that the body's origin is its centre of mass. The
      // box is recomputed once after the loop, not for each child.
      s.compound->calculatePrincipalAxisTransform(masses.data(), frame, inertia);
      btTransform principalInv = frame.inverse();
      for (int i = 0; i < s.compound->getNumChildShapes(); ++i)
        s.compound->updateChildTransform(i, principalInv * s.compound->getChildTransform(i), false);
      s.compound->recalculateLocalAabb();
    }
    shape = s.compound.get();
  }
  s.frame = frame;
  s.frameInv = frame.inverse();
  rb.setCollisionShape(shape);

  int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  if (b.isKinematic_) {
    // Bullet expects a kinematic body to have zero mass.
    rb.setMassProps(0, btVector3(0, 0, 0));
  } else {
    rb.setMassProps(mass, inertia);
  }
  uint32_t bits = b.constraints();
  // Builds a per-axis multiplier from three neighbouring constraint bits starting at `first`: with
  // only the middle bit set the result is (1, 0, 1).
  auto factor = [&](int first) {
    btVector3 f(1, 1, 1);
    for (int i = 0; i < 3; ++i)
      if (bits & (1u << (first + i))) f[i] = 0;
    return f;
  };
  rb.setLinearFactor(factor(static_cast<int>(Freeze::PositionX)));
  rb.setAngularFactor(factor(static_cast<int>(Freeze::RotationX)));
  rb.setGravity(b.useGravity_ ? toBt(settings_.gravity) : btVector3(0, 0, 0));
  if (b.collisionDetection_ != CollisionDetectionMode::Discrete && !s.solids.empty()) {
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 size = mx - mn;
    // Continuous detection is sized by the thinnest side: a box of 2 by 0.2 by 1 gets a threshold
    // of 0.1 and a sphere radius of 0.08. The lower bound keeps a flat shape from giving 0, which
    // would switch detection off.
    float smallest = std::max(1e-3f, std::min({size.x(), size.y(), size.z()}));
    rb.setCcdMotionThreshold(smallest * 0.5f);
    rb.setCcdSweptSphereRadius(smallest * 0.4f);
  } else {
    rb.setCcdMotionThreshold(0);
    rb.setCcdSweptSphereRadius(0);
  }
  btTransform com = objPose * frame;
  rb.setWorldTransform(com);
  // The interpolation state follows, so Bullet does not keep a pose from before the rebuild.
  rb.setInterpolationWorldTransform(com);
  rb.setLinearVelocity(b.isKinematic_ ? btVector3(0, 0, 0) : v);
  rb.setAngularVelocity(b.isKinematic_ ? btVector3(0, 0, 0) : w);
  rb.setInterpolationLinearVelocity(rb.getLinearVelocity());
  rb.setInterpolationAngularVelocity(rb.getAngularVelocity());
  // The world-space inertia depends on both the new mass data and the new rotation, so it comes
  // after them.
  rb.updateInertiaTensor();
  rb.forceActivationState(DISABLE_DEACTIVATION);
  bt_->world.addRigidBody(&rb, static_cast<int>(s.info.layers), static_cast<int>(s.info.collides));
  s.inBullet = true;
  s.dirty = false;
  s.seenVersion = tr.version();
  // Stored interpolation poses may belong to the old centre of mass and no longer count.
  s.poseValid = false;
  for (Collider* c : s.triggers) c->state_->info.body = &s;
  jointsDirty_ = true;
}

void PhysicsWorld::reshape(Collider& c, Vec3 dims) {
  auto& s = *c.state_;
  // Kept until the end of the sync, as the body or object still points at it.
  if (s.shape) bt_->retired.push_back(std::move(s.shape));
  s.shape = c.makeShape(dims);
  s.shape->setUserPointer(&s);
  s.dims = dims;
  if (s.member) {
    s.body->dirty = true;
  } else if (s.object) {
    readdObject(c);
  }
}

// Leaving and entering the world again clears Bullet's cached pairs, whose collision algorithms
// were chosen for the old shape.
void PhysicsWorld::readdObject(Collider& c) {
  auto& s = *c.state_;
  bt_->world.removeCollisionObject(s.object.get());
  s.object->setCollisionShape(s.shape.get());
  if (!refusePose(c.transform(), s.badPose)) s.object->setWorldTransform(colliderPose(c));
  bt_->world.addCollisionObject(s.object.get(), static_cast<int>(s.layerBit),
                                static_cast<int>(s.collideMask));
}

void PhysicsWorld::syncTransforms() {
  // Stops a nested call from starting a second pass over half-updated lists.
  if (syncing_) return;
  syncing_ = true;
  refreshLayerTable();
  if (placeAll_) {
    placeAll_ = false;
    // Covers the queued colliders too, as they are all in this list; those without `refresh`
    // return early if their role has not changed.
    for (size_t i = 0; i < colliders_.size(); ++i) place(*colliders_[i]);
  } else {
    for (size_t i = 0; i < pending_.size(); ++i)
      if (Collider* c = pending_[i].get(); c && c->state_->pending) place(*c);
  }
  pending_.clear();
  for (Collider* c : colliders_) {
    auto& s = *c->state_;
    const Transform& t = c->transform();
    uint64_t version = t.version();
    if (version == s.seenVersion) continue;
    s.seenVersion = version;
    // A collider on the body's own object moves with the body, so its pose is handled in the body
    // loop below.
    bool onBodyObject = s.member && &s.body->owner->gameObject() == &c->gameObject();
    if (!onBodyObject && refusePose(t, s.badPose)) continue;  // else its body refuses it
    if (!onBodyObject) {
      // It or an ancestor may have moved to another parent.
      Rigidbody* owner = owningBody(c->gameObject());
      if ((owner ? owner->state_.get() : nullptr) != s.body) {
        place(*c);
        continue;
      }
    }
    Vec3 dims = c->currentDimensions();
    if (dims != s.dims) reshape(*c, dims);
    if (s.object) {
      s.object->setWorldTransform(colliderPose(*c));
      bt_->world.updateSingleAabb(s.object.get());
    } else if (s.member && !onBodyObject && !s.body->dirty) {
      btTransform rel = poseOf(s.body->owner->transform()).inverse() * colliderPose(*c);
      // A child carried along by its body keeps the same relative pose and costs nothing more; one
      // moved within the body shifts the centre of mass, so the body is rebuilt.
      if (!sameTransform(rel, s.relative)) s.body->dirty = true;
    } else if (s.member && onBodyObject && !s.body->dirty && c->center_ != Vec3{} &&
               !sameTransform(poseOf(t).inverse() * colliderPose(*c), s.relative)) {
      s.body->dirty = true;  // a scaled centre moves with the scale
    }
  }

  for (Rigidbody* b : bodies_) {
    auto& s = *b->state_;
    if (s.dirty) {
      // Reads the transform afresh and records its version, so the move handling below is not
      // needed.
      rebuildBody(*b);
      continue;
    }
    uint64_t version = b->transform().version();
    if (version == s.seenVersion) continue;
    s.seenVersion = version;
    if (refusePose(b->transform(), s.badPose)) continue;
    // The stored frame turns the object's pose into the centre-of-mass pose Bullet works with.
    btTransform target = poseOf(b->transform()) * s.frame;
    btRigidBody& rb = *s.body;
    if (b->isKinematic_) {
      // Bullet gives it the velocity from its last pose to this one at the next step.
      rb.setWorldTransform(target);
    } else {
      rb.setCenterOfMassTransform(target);
      // The body was moved from outside, so the poses of the last two steps no longer describe its
      // path.
      s.poseValid = false;
    }
    bt_->world.updateSingleAabb(&rb);
  }

  if (jointsDirty_) {
    jointsDirty_ = false;
    // After the body loop, because a joint needs both bodies in Bullet with their final centres of
    // mass.
    for (Joint* j : joints_) buildJoint(*j);
  }
  // Each body that used a replaced shape has been rebuilt by now, so nothing still refers to
  // these.
  bt_->retired.clear();
  dropRetired(kRetireBudget);
  syncing_ = false;
}

// --- The step ---

void PhysicsWorld::physicsStep(Engine&) {
  syncTransforms();
  applyMoves();
  // With zero substeps Bullet takes one step of exactly the given length and does no time keeping
  // of its own.
  bt_->world.stepSimulation(kFixedStep, 0, kFixedStep);
  ++steps_;
  // Raised before followTriggers, which may need current boxes for its sweeps.
  boxesStale_ = true;
  writeBack();
  followTriggers();
  afterStepVelocities();
  // Contacts come last, so callbacks see poses already written back and velocities already
  // settled.
  scanContacts();
  deliverContacts();
}

void PhysicsWorld::prepareQuery() {
  syncTransforms();
  // The step leaves each moving body's box spanning where it was and where it was predicted
  // to go, not where the solver put it.
  if (boxesStale_) {
    bt_->world.updateAabbs();
    boxesStale_ = false;
  }
}

void PhysicsWorld::applyMoves() {
  for (Rigidbody* b : bodies_) {
    auto& s = *b->state_;
    btRigidBody& rb = *s.body;
    // Taken before the step; writeBack stores the pose after it in `current`.
    if (b->interpolation_ != RigidbodyInterpolation::None) s.previous = rb.getWorldTransform();
    if (b->constraints() & RigidbodyConstraints::FreezePosition)
      s.preStepOrigin = rb.getWorldTransform().getOrigin();
    if (!s.hasMove) continue;
    s.hasMove = false;
    Vec3 from = b->transform().position();
    if (b->isKinematic_) {
      // The target is a position of the object, so it is combined with the present rotation and
      // then the frame to give the centre-of-mass pose.
      btTransform target =
          btTransform(toBt(b->transform().rotation()), toBt(s.moveTarget)) * s.frame;
      rb.setWorldTransform(target);
      bt_->world.updateSingleAabb(&rb);
      s.kinematicMoved = true;
    } else {
      // A dynamic body is moved by lending it a velocity for one step. With a step of 0.02 s, a
      // target 0.1 units away needs 5 units per second. afterStepVelocities puts the saved
      // velocity back, and the linear factor zeroes frozen axes.
      s.savedVelocity = rb.getLinearVelocity();
      s.restoreVelocity = true;
      rb.setLinearVelocity(toBt((s.moveTarget - from) / kFixedStep) * rb.getLinearFactor());
    }
  }
}

void PhysicsWorld::writeBack() {
  // Parents first, so a nested body's own pose is the one that stays.
  auto& order = contacts_->writeOrder;
  order.clear();
  bool nested = false;
  for (Rigidbody* b : bodies_) {
    // A kinematic body that was not asked to move keeps the pose its transform gave it.
    if (b->isKinematic_ && !b->state_->kinematicMoved) continue;
    order.push_back(b);
    nested = nested || b->transform().parent() != nullptr;
  }
  // Sorting by depth is needed only if some body has a parent.
  if (nested) {
    auto depth = [](Rigidbody* b) {
      int d = 0;
      for (const Transform* t = b->transform().parent(); t; t = t->parent()) ++d;
      return d;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](Rigidbody* x, Rigidbody* y) { return depth(x) < depth(y); });
  }
  for (Rigidbody* b : order) {
    auto& s = *b->state_;
    btRigidBody& rb = *s.body;
    s.kinematicMoved = false;
    btTransform com = rb.getWorldTransform();
    // A result that is not finite is not written, so the transform keeps its last pose.
    if (!std::isfinite(com.getOrigin().length2())) continue;
    uint32_t bits = b->constraints();
    if (bits & RigidbodyConstraints::FreezePosition) {
      btVector3 o = com.getOrigin();
      btVector3 vel = rb.getLinearVelocity();
      for (int i = 0; i < 3; ++i)
        if (bits & (1u << (static_cast<int>(Freeze::PositionX) + i))) {
          // Frozen axes return to the origin saved by applyMoves, whatever the solver did to them,
          // and their velocity is cleared so that no drift builds up.
          o[i] = s.preStepOrigin[i];
          vel[i] = 0;
        }
      com.setOrigin(o);
      rb.setWorldTransform(com);
      rb.setInterpolationWorldTransform(com);
      rb.setLinearVelocity(vel);
    }
    if (bits & RigidbodyConstraints::FreezeRotation) {
      btVector3 w = rb.getAngularVelocity();
      for (int i = 0; i < 3; ++i)
        if (bits & (1u << (static_cast<int>(Freeze::RotationX) + i))) w[i] = 0;
      rb.setAngularVelocity(w);
    }
    if (b->interpolation_ != RigidbodyInterpolation::None) {
      s.current = com;
      s.poseValid = true;
    }
    // Removes the centre-of-mass offset to get back the object's own pose.
    btTransform pose = com * s.frameInv;
    b->transform().setPositionAndRotation(fromBt(pose.getOrigin()), fromBt(pose.getRotation()));
  }
  // A second pass, once every pose is written, since writing a parent can move its children.
  // Without it the next sync would take these writes for outside moves. Triggers are left out on
  // purpose: followTriggers finds them by their changed version.
  for (Rigidbody* b : order) {
    auto& s = *b->state_;
    s.seenVersion = b->transform().version();
    for (Collider* c : s.solids) c->state_->seenVersion = c->transform().version();
  }
}

void PhysicsWorld::followTriggers() {
  contacts_->swept.clear();
  for (Rigidbody* b : bodies_) {
    auto& s = *b->state_;
    if (s.triggers.empty()) continue;
    for (Collider* c : s.triggers) {
      auto& cs = *c->state_;
      if (!cs.object) continue;
      const Transform& t = c->transform();
      if (t.version() == cs.seenVersion) continue;
      cs.seenVersion = t.version();
      // The Bullet object still holds the pose of the last update, which makes it the start of the
      // sweep; it is moved only after the sweep.
      btTransform from = cs.object->getWorldTransform();
      btTransform to = colliderPose(*c);
      // A fast trigger must not pass a thin target between two steps.
      if (!b->isKinematic_) {
        // Done at most once per step, and only if a trigger is really swept.
        if (boxesStale_) {
          bt_->world.updateAabbs();
          boxesStale_ = false;
        }
        sweepTrigger(*c, from, to);
      }
      cs.object->setWorldTransform(to);
      bt_->world.updateSingleAabb(cs.object.get());
    }
  }
}

void PhysicsWorld::afterStepVelocities() {
  const float dt = kFixedStep;
  for (Rigidbody* b : bodies_) {
    if (b->isKinematic_) continue;
    auto& s = *b->state_;
    btRigidBody& rb = *s.body;
    // The velocity lent for movePosition is replaced first, so drag acts on the body's own
    // velocity.
    if (s.restoreVelocity) {
      rb.setLinearVelocity(s.savedVelocity);
      s.restoreVelocity = false;
    }
    // Dividing cannot reverse the motion, however large the drag: a drag of 2 with a step of 0.02
    // s divides by 1.04.
    if (b->drag_ > 0) rb.setLinearVelocity(rb.getLinearVelocity() / (1.0f + b->drag_ * dt));
    if (b->angularDrag_ > 0)
      rb.setAngularVelocity(rb.getAngularVelocity() / (1.0f + b->angularDrag_ * dt));
  }
}

bool PhysicsWorld::drawnMatrix(const Transform& t, Mat4& out) const {
  if (bodies_.empty()) return false;
  // The nearest body of this world at or above the transform decides. If it does not interpolate
  // the answer is false, even when an outer body does.
  for (const Transform* p = &t; p; p = p->parent()) {
    for (const auto& comp : p->gameObject().components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (!rb || rb->world_ != this) continue;
      if (rb->interpolation_ == RigidbodyInterpolation::None) return false;
      Vec3 pos;
      Quat rot;
      rb->drawnPose(pos, rot);
      const Transform& bt = rb->transform();
      // Shift the whole subtree by how far the drawn pose is from the real one.
      Mat4 shift = Mat4::trs(pos, rot, Vec3::one()) *
                   Mat4::trs(bt.position(), bt.rotation(), Vec3::one()).inverse();
      // A body really at x = 5 but drawn at 4.8 gives a shift of -0.2, so a child at 7 is drawn at
      // 6.8. Unit scale in both matrices keeps the shift rigid; the child's scale comes from
      // localToWorld.
      out = shift * t.localToWorld();
      return true;
    }
  }
  return false;
}

}  // namespace eng
