// Ray casts against the world as the frame has left it so far.
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace eng {

using physics_detail::colliderAt;
using physics_detail::ColliderState;
using physics_detail::fromBt;
using physics_detail::infoOf;
using physics_detail::toBt;

namespace {

// `fraction` is a share of the shortened ray castRay chose, not of maxDistance, so makeHit needs
// the `length` of the same cast.
struct RayHitRecord {
  float fraction;
  Collider* collider;
  btVector3 normal;
};

struct RayCallback : btCollisionWorld::RayResultCallback {
  uint32_t mask = 0;
  bool hitTriggers = true;
  bool all = false;
  Vec3 origin;
  std::vector<RayHitRecord>* hits = nullptr;

  // Works per object: a body's layers are a union over its parts and its `collider` is null, so
  // addSingleResult has to check the part that was hit again.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* info = infoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!info || !(info->layers & mask)) return false;
    if (!hitTriggers && info->collider && info->collider->owner->isTrigger()) return false;
    return true;
  }

  // Returning the unchanged m_closestHitFraction tells Bullet to go on as though nothing was hit.
  // With `all` set it stays at 1 and no hit hides another; otherwise an accepted hit shortens the
  // ray for the tests that follow.
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* cs = colliderAt(r.m_collisionObject, index);
    if (!cs || !(cs->layerBit & mask)) return m_closestHitFraction;
    Collider* c = cs->owner;
    if (!hitTriggers && c->isTrigger()) return m_closestHitFraction;
    // A ray that starts inside a collider does not see it.
    if (c->containsPoint(origin)) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits->push_back({static_cast<float>(r.m_hitFraction), c, n.normalized()});
    if (all) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    m_closestHitFraction = r.m_hitFraction;
    return r.m_hitFraction;
  }
};

// The broadphase boxes a ray passes, with the fraction where it enters each.
struct Candidates : btBroadphaseRayCallback {
  btVector3 from, delta;
  std::vector<std::pair<float, btCollisionObject*>> found;

  Candidates(const btVector3& f, const btVector3& d) : from(f), delta(d) {
    // Bullet's tree walk reads these fields. The direction is the full ray, not a unit vector, so
    // an m_lambda_max of 1 is its end, and a zero component gets a huge inverse in place of a
    // division by zero.
    for (int i = 0; i < 3; ++i) m_rayDirectionInverse[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1 / d[i];
    m_signs[0] = m_rayDirectionInverse[0] < 0;
    m_signs[1] = m_rayDirectionInverse[1] < 0;
    m_signs[2] = m_rayDirectionInverse[2] < 0;
    m_lambda_max = 1;
  }

  // Intersects the ray's spans in the three axis slabs. If x spans 0.2 to 0.4 and y spans 0.3 to
  // 0.9, the box is entered at 0.3 and left at 0.4. A start inside gives 0. The result is true
  // even for a miss, so that the walk goes on.
  bool process(const btBroadphaseProxy* proxy) override {
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
      float lo = proxy->m_aabbMin[i] - from[i];
      float hi = proxy->m_aabbMax[i] - from[i];
      // Parallel to this slab: the start must already lie between its faces.
      if (delta[i] == 0) {
        if (lo > 0 || hi < 0) return true;
        continue;
      }
      float a = lo / delta[i], b = hi / delta[i];
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
      if (t0 > t1) return true;
    }
    found.emplace_back(t0, static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

bool finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Runs one ray; `hits` gets what it met (all of it, or the nearest few for a closest cast).
void castRay(btBroadphaseInterface& broadphase, Vec3 origin, Vec3 direction, float maxDistance,
             uint32_t mask, bool hitTriggers, bool all, std::vector<RayHitRecord>& hits,
             float& length, Vec3& unit) {
  // Cleared before the early returns: empty `hits` is how callers see that there is no result, and
  // `unit` may then be left unset.
  hits.clear();
  length = 0;
  // An infinite maxDistance passes, as it is cut to the extent of the world below; NaN does not.
  if (!finite(origin) || !finite(direction) || std::isnan(maxDistance) || maxDistance <= 0 ||
      mask == 0)
    return;
  float dl = direction.length();
  if (dl < 1e-8f) return;
  unit = direction / dl;
  // The ray ends just past everything there is, however long it may be, so that hit
  // fractions keep their precision.
  btVector3 mn, mx;
  broadphase.getBroadphaseAabb(mn, mx);
  float far = 0;
  for (int corner = 0; corner < 8; ++corner) {
    btVector3 p((corner & 1) ? mx.x() : mn.x(), (corner & 2) ? mx.y() : mn.y(),
                (corner & 4) ? mx.z() : mn.z());
    far = std::max(far, (p - toBt(origin)).length());
  }
  if (!std::isfinite(far)) return;
  // With the farthest corner 50 units away and no limit, the ray is 51 long and a hit at 25.5 has
  // fraction 0.5.
  length = std::min(maxDistance, far + 1.0f);
  RayCallback cb;
  cb.mask = mask;
  cb.hitTriggers = hitTriggers;
  cb.all = all;
  cb.origin = origin;
  cb.hits = &hits;
  btVector3 from = toBt(origin);
  btVector3 to = toBt(origin + unit * length);
  // Bullet's own walk tests every box the ray crosses in tree order. Nearest first, a
  // closest cast can stop at the first box that starts beyond its best hit.
  Candidates boxes(from, to - from);
  broadphase.rayTest(from, to, boxes);
  std::sort(boxes.found.begin(), boxes.found.end());
  btTransform fromT(btQuaternion::getIdentity(), from);
  btTransform toT(btQuaternion::getIdentity(), to);
  for (const auto& [entry, object] : boxes.found) {
    // No surface is hit before its box is entered, so in sorted order a later box cannot hold a
    // nearer hit.
    if (!all && entry > cb.m_closestHitFraction) break;
    // rayTestSingle does not ask the filter itself.
    if (!cb.needsCollision(object->getBroadphaseHandle())) continue;
    btCollisionWorld::rayTestSingle(fromT, toT, object, object->getCollisionShape(),
                                    object->getWorldTransform(), cb);
  }
}

bool hitsTriggers(QueryTriggers triggers, bool projectDefault) {
  return triggers == QueryTriggers::UseGlobal ? projectDefault : triggers == QueryTriggers::Collide;
}

RaycastHit makeHit(const RayHitRecord& r, Vec3 origin, Vec3 unit, float length) {
  RaycastHit h;
  h.distance = r.fraction * length;
  h.point = origin + unit * h.distance;
  h.normal = fromBt(r.normal);
  h.collider = r.collider;
  h.rigidbody = r.collider->attachedRigidbody();
  return h;
}

// Equal distances fall back to creation id, which gives repeated casts the same order.
bool nearer(const RaycastHit& a, const RaycastHit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.collider->instanceId() < b.collider->instanceId();
}

}  // namespace

// `hit` is written only on success; a miss leaves the caller's value as it was.
bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, QueryTriggers triggers) {
  prepareQuery();
  bool hitTriggers = hitsTriggers(triggers, settings_.queriesHitTriggers);
  std::vector<RayHitRecord> records;
  float length;
  Vec3 unit;
  castRay(bt_->broadphase, origin, direction, maxDistance, layerMask, hitTriggers, false, records,
          length, unit);
  if (records.empty()) return false;
  // A closest cast may record a few hits on its way in; the nearest (then oldest) wins.
  RaycastHit best = makeHit(records[0], origin, unit, length);
  for (size_t i = 1; i < records.size(); ++i) {
    RaycastHit h = makeHit(records[i], origin, unit, length);
    if (nearer(h, best)) best = h;
  }
  hit = best;
  return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 uint32_t layerMask, QueryTriggers triggers) {
  prepareQuery();
  bool hitTriggers = hitsTriggers(triggers, settings_.queriesHitTriggers);
  std::vector<RayHitRecord> records;
  float length;
  Vec3 unit;
  castRay(bt_->broadphase, origin, direction, maxDistance, layerMask, hitTriggers, true, records,
          length, unit);
  std::vector<RaycastHit> hits;
  hits.reserve(records.size());
  for (const RayHitRecord& r : records) hits.push_back(makeHit(r, origin, unit, length));
  // Boxes are visited by where the ray enters them, not by where it hits, so the records still
  // need sorting.
  std::sort(hits.begin(), hits.end(), nearer);
  return hits;
}

}  // namespace eng
