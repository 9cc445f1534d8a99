/*
 * Stores each object's local pose and derives world values through the chain of parents. Setters
 * write local values and mark the whole subtree dirty; the world matrix is rebuilt on the next
 * read and cached. World-space setters first convert into the parent's space. Reparenting updates
 * the parent pointer and both child lists, then refreshes the owner's active state and notifies
 * its components.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace eng {

namespace {
// One counter serves all transforms, so each change gets a number higher than any handed out
// before.
uint64_t gTransformClock = 1;
}

void Transform::markDirty() {
  dirty_ = true;
  version_ = ++gTransformClock;
  // Does not stop at children that are already dirty, because their versions must rise on every
  // change too.
  for (Transform* c : children_) c->markDirty();
}

void Transform::setLocalPosition(Vec3 p) {
  localPos_ = p;
  markDirty();
}
void Transform::setLocalRotation(Quat q) {
  // Normalised on every write, so repeated small rotations do not let rounding errors build up in
  // the length.
  localRot_ = q.normalized();
  markDirty();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  markDirty();
}

const Mat4& Transform::localToWorld() const {
  if (dirty_) {
    Mat4 local = Mat4::trs(localPos_, localRot_, localScale_);
    world_ = parent_ ? parent_->localToWorld() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const {
  const Mat4& m = localToWorld();
  return {m.m[12], m.m[13], m.m[14]};
}

Quat Transform::rotation() const {
  // Composed from the quaternions rather than read from the matrix, so parent scale cannot distort
  // it.
  return parent_ ? (parent_->rotation() * localRot_).normalized() : localRot_;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = eng::scale(s, p->localScale_);
  return s;
}

void Transform::setPosition(Vec3 p) {
  // With an unrotated parent at x = 10 and scale 2, world x = 14 is stored as local x = 2.
  localPos_ = parent_ ? parent_->localToWorld().inverse().transformPoint(p) : p;
  markDirty();
}

void Transform::setRotation(Quat q) {
  localRot_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
  markDirty();
}

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
  setPosition(p);
  setRotation(q);
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
  bool ok = false;
  Quat q = Quat::lookRotation(target - position(), worldUp, &ok);
  if (ok) setRotation(q);
}

void Transform::removeChild(Transform* c) {
  children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
}

void Transform::setParent(Transform* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose is read before relinking; afterwards it would be derived from the new parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) parent_->removeChild(this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::one();
    // World scale 6 under a parent of world scale 3 becomes local 2. Where the parent's scale is
    // 0, the axis keeps the world value instead of dividing by zero.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    localRot_ = parent_ ? (parent_->rotation().inverse() * wr).normalized() : wr;
    dirty_ = true;
    localPos_ = parent_ ? parent_->localToWorld().inverse().transformPoint(wp) : wp;
  }
  // Needed even when the local values stay as they were, since the world matrix now depends on
  // another parent.
  markDirty();
  owner_->refreshActive(parent_ ? parent_->owner_->activeInHierarchy() : owner_->inScene_);
  for (auto& c : owner_->components_)
    if (!c->destroyed_) c->onParentChanged();
}

Transform* Transform::child(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return children_[static_cast<size_t>(i)];
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& v = parent_->children_;
  return static_cast<int>(std::find(v.begin(), v.end(), this) - v.begin());
}

void Transform::setSiblingIndex(int i) {
  if (!parent_) return;
  auto& v = parent_->children_;
  // Taken out before clamping, so the index counts places in the list without this transform: in
  // A, B, C, moving A to 1 gives B, A, C, and 2 or more puts it last.
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  i = std::clamp(i, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + i, this);
}

void Transform::setAsLastSibling() {
  setSiblingIndex(1 << 30);
}

// Empty parts are skipped, so "/Hit//Gun" acts like "Hit/Gun", and an empty path returns this
// transform. Among children of the same name only the first one not destroyed is followed, with no
// going back if a later part is missing.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (!c->owner_->destroyed() && c->owner_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::findDeep(std::string_view name) const {
  for (Transform* c : children_) {
    // Skips the destroyed child's descendants as well.
    if (c->owner_->destroyed()) continue;
    if (c->owner_->name() == name) return c;
    if (Transform* t = c->findDeep(name)) return t;
  }
  return nullptr;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::isChildOf(const Transform& other) const {
  // The walk starts at this transform, so it counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

}  // namespace eng
