// Contacts after the step: the dispatcher's manifolds (and the sweeps of fast triggers) are
// read into collider pairs, compared with the previous step's, and reported.
#include <algorithm>
#include <tuple>

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody.h"

namespace eng {

using physics_detail::BodyState;
using physics_detail::colliderAt;
using physics_detail::ColliderState;
using physics_detail::fromBt;
using physics_detail::infoOf;

namespace {

using Pair = PhysicsWorld::Contacts::Pair;

// The tuple holds references into the pair, so use it only while that pair stays in place. Because
// the trigger flag is part of the key, a pair whose flag flips counts as two: (3, 7, false) last
// step and (3, 7, true) now gives an Exit followed by an Enter.
auto keyOf(const Pair& p) {
  return std::tie(p.ka, p.kb, p.trigger);
}

// Collects every collider a convex sweep meets, filtered as contacts are.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const ColliderState* self;
  std::vector<ColliderState*>* out;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* info = infoOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    // Two null bodies are not "the same body", hence the first half of the second test: a
    // follower's sweep skips its own body and that body's other triggers.
    if (!info || (info->body && info->body == self->body)) return false;
    return (info->layers & self->collideMask) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    // For a compound, Bullet puts the child's number in m_triangleIndex; for a plain shape
    // colliderAt ignores the index, so -1 will do.
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* other = colliderAt(r.m_hitCollisionObject, index);
    // needsCollision saw a body's layers as one union, so the child that was hit is tested again
    // on its own bit. The search keeps a collider met twice from being listed twice.
    if (other && other != self && (other->layerBit & self->collideMask) &&
        std::find(out->begin(), out->end(), other) == out->end())
      out->push_back(other);
    return m_closestHitFraction;  // keep going: every hit counts
  }
};

}  // namespace

// The path of the origin decides. The limit is a squared length, so moves under 1e-6 units, and
// turns on the spot, are not swept. Hits go to `swept`, which scanContacts later turns into pairs
// without points.
void PhysicsWorld::sweepTrigger(Collider& c, const btTransform& from, const btTransform& to) {
  if ((from.getOrigin() - to.getOrigin()).length2() < 1e-12f) return;
  auto& s = *c.state_;
  auto* convex = dynamic_cast<btConvexShape*>(s.shape.get());
  if (!convex) return;
  std::vector<ColliderState*> hits;
  SweepCallback cb;
  cb.self = &s;
  cb.out = &hits;
  bt_->world.convexSweepTest(convex, from, to, cb);
  for (ColliderState* other : hits) contacts_->swept.emplace_back(&c, other->owner);
}

// Builds `current` and `points` from scratch, sorts and merges them, then writes `events` by
// walking `current` against `previous`. It must run after followTriggers, which fills `swept`, and
// before deliverContacts, which makes `current` the next `previous`.
void PhysicsWorld::scanContacts() {
  Contacts& k = *contacts_;
  k.current.clear();
  k.points.clear();
  const float offset = settings_.contactOffset;
  btCollisionDispatcher& d = bt_->dispatcher;
  int manifolds = d.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    btPersistentManifold* man = d.getManifoldByIndexInternal(m);
    int n = man->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = man->getBody0();
    const btCollisionObject* o1 = man->getBody1();
    if (!infoOf(o0) || !infoOf(o1)) continue;
    // Nothing pushes a trigger's overlap apart, so its old points never fall out of the
    // manifold; starting afresh each step keeps enter and exit exact.
    bool fresh = !o0->hasContactResponse() || !o1->hasContactResponse();
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& p = man->getContactPoint(j);
      // Bullet keeps points whose surfaces have parted a little; a positive distance is a gap, a
      // negative one a depth. With an offset of 0.01, a point at 0.02 is dropped and one at -0.005
      // stays.
      if (p.getDistance() > offset) continue;
      ColliderState* c0 = colliderAt(o0, p.m_index0);
      ColliderState* c1 = colliderAt(o1, p.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      if (!c0->body && !c1->body) continue;
      if (c0->body && c0->body == c1->body) continue;
      // Bullet may hand over the two objects in either order. Sorting by creation id gives one key
      // per pair: ids 9 and 4 are swapped, so a is 4 and b is 9, and the points and normal swap
      // with them.
      bool swap = c0->owner->instanceId() > c1->owner->instanceId();
      ColliderState* a = swap ? c1 : c0;
      ColliderState* b = swap ? c0 : c1;
      Contacts::Point pt;
      pt.onA = swap ? p.getPositionWorldOnB() : p.getPositionWorldOnA();
      pt.onB = swap ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
      pt.normalOnB = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
      pt.distance = p.getDistance();
      // Points extend the latest pair while they belong to it and its run still ends at the tail
      // of `points`. A pair that turns up again later gets a second entry, joined after the sort.
      Pair* last = k.current.empty() ? nullptr : &k.current.back();
      if (!last || last->a.raw() != a->owner || last->b.raw() != b->owner ||
          last->first + last->count != k.points.size()) {
        Pair pair;
        pair.ka = a->owner->instanceId();
        pair.kb = b->owner->instanceId();
        pair.trigger = a->owner->isTrigger() || b->owner->isTrigger();
        pair.a = a->owner;
        pair.b = b->owner;
        pair.first = static_cast<uint32_t>(k.points.size());
        k.current.push_back(pair);
        last = &k.current.back();
      }
      k.points.push_back(pt);
      ++last->count;
    }
    if (fresh) man->clearManifold();
  }
  // The sweep already established the meeting, so these pairs keep a count of 0; trigger callbacks
  // take no points.
  for (auto& [trig, other] : k.swept) {
    Collider* x = trig.get();
    Collider* y = other.get();
    if (!x || !y) continue;
    bool swap = x->instanceId() > y->instanceId();
    Pair pair;
    pair.a = swap ? y : x;
    pair.b = swap ? x : y;
    pair.ka = pair.a.raw()->instanceId();
    pair.kb = pair.b.raw()->instanceId();
    pair.trigger = true;
    pair.first = static_cast<uint32_t>(k.points.size());
    k.current.push_back(pair);
  }
  k.swept.clear();

  std::sort(k.current.begin(), k.current.end(),
            [](const Pair& x, const Pair& y) { return keyOf(x) < keyOf(y); });
  // One pair seen in several manifolds (or by a sweep too): gather its points in one run.
  size_t out = 0;
  // Compacts in place: `out` never passes `i`, so nothing unread is overwritten. Merging copies
  // both runs to the end of `points`: runs 0..1 and 5..5 with six points stored become a run of
  // three starting at 6, and the old copies stay unused.
  for (size_t i = 0; i < k.current.size(); ++i) {
    if (out > 0 && keyOf(k.current[out - 1]) == keyOf(k.current[i])) {
      Pair& into = k.current[out - 1];
      const Pair& from = k.current[i];
      if (from.count > 0) {
        uint32_t start = static_cast<uint32_t>(k.points.size());
        for (uint32_t q = 0; q < into.count; ++q) k.points.push_back(k.points[into.first + q]);
        for (uint32_t q = 0; q < from.count; ++q) k.points.push_back(k.points[from.first + q]);
        into.first = start;
        into.count += from.count;
      }
      continue;
    }
    k.current[out++] = k.current[i];
  }
  k.current.resize(out);

  // Compare with the previous step: both lists are sorted by key.
  k.events.clear();
  size_t i = 0, j = 0;
  // A merge of two sorted lists: previous {A, B} against current {B, C} gives Exit A, Stay B,
  // Enter C. An Exit stores an index into `previous`, the others into `current`.
  while (i < k.current.size() || j < k.previous.size()) {
    if (j == k.previous.size() ||
        (i < k.current.size() && keyOf(k.current[i]) < keyOf(k.previous[j]))) {
      k.events.push_back({Contacts::Phase::Enter, false, static_cast<uint32_t>(i++)});
    } else if (i == k.current.size() || keyOf(k.previous[j]) < keyOf(k.current[i])) {
      k.events.push_back({Contacts::Phase::Exit, true, static_cast<uint32_t>(j++)});
    } else {
      k.events.push_back({Contacts::Phase::Stay, false, static_cast<uint32_t>(i++)});
      ++j;
    }
  }
}

namespace {

using Phase = PhysicsWorld::Contacts::Phase;

void callTrigger(Component& c, Phase phase, Collider& other) {
  switch (phase) {
    case Phase::Enter:
      c.onTriggerEnter(other);
      break;
    case Phase::Stay:
      c.onTriggerStay(other);
      break;
    case Phase::Exit:
      c.onTriggerExit(other);
      break;
  }
}

void callCollision(Component& c, Phase phase, const Collision& col) {
  switch (phase) {
    case Phase::Enter:
      c.onCollisionEnter(col);
      break;
    case Phase::Stay:
      c.onCollisionStay(col);
      break;
    case Phase::Exit:
      c.onCollisionExit(col);
      break;
  }
}

}  // namespace

void PhysicsWorld::deliverContacts() {
  Contacts& k = *contacts_;
  // Callbacks may change the world but never step it, so this step's lists stay put while
  // they run; the pairs of the step before move aside for the exits.
  std::swap(k.previous, k.older);
  k.previous = k.current;
  // Exit indices were made against the list that has just been swapped into `older`, hence the
  // alias.
  const std::vector<Pair>& previous = k.older;
  const std::vector<Pair>& current = k.current;
  const std::vector<Contacts::Point>& points = k.points;

  auto side = [&](Phase phase, const Pair& pair, bool flip) {
    const Ref<Collider>& selfRef = flip ? pair.b : pair.a;
    const Ref<Collider>& otherRef = flip ? pair.a : pair.b;
    Collider* self = selfRef.get();
    Collider* other = otherRef.get();
    if (!self || !other) return;
    // The body's object is added only when it differs from the collider's own, or its components
    // would be called twice.
    GameObject* targets[2] = {&self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0])
      targets[1] = &rb->gameObject();
    Collision col;
    Ref<Rigidbody> otherBody;
    if (!pair.trigger) {
      k.scratch.clear();
      for (uint32_t q = 0; q < pair.count; ++q) {
        const Contacts::Point& pt = points[pair.first + q];
        btVector3 n = flip ? -pt.normalOnB : pt.normalOnB;
        k.scratch.push_back({fromBt((pt.onA + pt.onB) * 0.5f), fromBt(n), pt.distance});
      }
      otherBody = other->attachedRigidbody();
      col.collider = other;
      col.gameObject = &other->gameObject();
      col.thisCollider = self;
      col.contacts = k.scratch;
    }
    for (GameObject* obj : targets) {
      if (!obj) continue;
      Ref<GameObject> objRef(obj);
      // Indexed, with the size read again each round, because a callback may add or remove
      // components and so move the array.
      for (size_t ci = 0;; ++ci) {
        // Any callback may have destroyed either side or this object.
        if (!objRef || !selfRef || !otherRef || !obj->activeInHierarchy()) break;
        const auto& comps = obj->components();
        if (ci >= comps.size()) break;
        Component* comp = comps[ci].get();
        if (!comp->isActiveAndEnabled()) continue;
        if (pair.trigger) {
          callTrigger(*comp, phase, *other);
        } else {
          // Set again before each call: an earlier callback may have destroyed the other body or
          // changed the layer.
          col.rigidbody = otherBody.get();
          col.layer = other->gameObject().layer();
          callCollision(*comp, phase, col);
        }
      }
    }
  };

  for (const Contacts::Event& e : k.events) {
    const Pair& pair = e.fromPrevious ? previous[e.index] : current[e.index];
    Collider* a = pair.a.get();
    Collider* b = pair.b.get();
    if (!a || !b) continue;
    // A collider that left the world ends its contacts silently.
    if (e.phase == Phase::Exit && (!a->inWorld() || !b->inWorld())) continue;
    // Each collider hears of the event with itself as `self`. The second call checks the
    // references again, since the first may have destroyed either one.
    side(e.phase, pair, false);
    side(e.phase, pair, true);
  }
}

}  // namespace eng
