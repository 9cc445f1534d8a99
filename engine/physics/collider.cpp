/*
 * Turns collider settings into sizes, Bullet shapes and geometric answers, and passes changes on
 * to the physics world. Each shape packs its scaled sizes into one Vec3 in dimensions();
 * makeShape, containsLocal, worldExtents and volume read that same packing, so they must change
 * together. Setters store a value and call shapeChanged, which reaches the world only while world_
 * is set. Bounds and point tests use the live transform, so they also answer for a collider
 * outside the world.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/assets/fields.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace eng {

namespace {

// Shapes thinner than this would break the solver; a scale of 0 still keeps a sliver.
constexpr float kMinSize = 1e-4f;
// Lets a point on the surface still count as inside after rounding in the turn back to local axes.
constexpr float kInsideSlack = 1e-5f;

constexpr std::array<EnumEntry<Axis>, 3> kAxisNames{{
    {"X", Axis::X},
    {"Y", Axis::Y},
    {"Z", Axis::Z},
}};

Vec3 absVec(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
// NaN, infinity, zero and negative values all end as kMinSize.
float atLeast(float v) {
  return std::isfinite(v) ? std::max(v, kMinSize) : kMinSize;
}

// Column `i` of the rotation as a world direction: where the local axis points.
Vec3 axisOf(Quat rot, int i) {
  Vec3 e;
  e[i] = 1.0f;
  return rot * e;
}

// Zero passes here; atLeast later turns it into a sliver.
bool validSize(float v) {
  return std::isfinite(v) && v >= 0;
}

}  // namespace

std::span<const EnumEntry<Axis>> describeEnum(Axis) {
  return kAxisNames;
}

Transform& Collision::transform() const {
  return gameObject->transform();
}

Collider::Collider() : state_(std::make_unique<physics_detail::ColliderState>(this)) {
  setHooks(0);
}

// Covers a collider destroyed while still registered, so the world is told before the object goes.
Collider::~Collider() {
  if (world_) world_->removeCollider(*this);
}

void Collider::describe(Fields<Collider>& f) {
  f.field("center", &Collider::center_);
  f.field("isTrigger", &Collider::isTrigger_);
}

void Collider::setCenter(Vec3 c) {
  if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) {
    logError("kvt collider '{}': centre is not finite", gameObject().name());
    return;
  }
  center_ = c;
  shapeChanged();
}

void Collider::setIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  isTrigger_ = trigger;
  shapeChanged();
}

void Collider::shapeChanged() {
  if (world_) world_->colliderChanged(*this);
}

void Collider::onEnable() {
  if (auto* w = engine().module<PhysicsWorld>()) w->addCollider(*this);
}

void Collider::onDisable() {
  if (world_) world_->removeCollider(*this);
}

void Collider::onLayerChanged() {
  if (world_) world_->colliderChanged(*this);
}

// A new parent can bring another owning body and another world scale.
void Collider::onParentChanged() {
  if (world_) world_->colliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The stored body is used only when neither this collider's pending flag nor the world's
  // placeAll_ is set; otherwise the world is asked for the owner.
  if (world_ && !state_->pending && !world_->placeAll_)
    return state_->body ? state_->body->owner : nullptr;
  if (world_) return world_->owningBody(gameObject());
  // Out of the world: the body it would join.
  for (const Transform* t = &gameObject().transform(); t; t = t->parent())
    if (auto* rb = t->gameObject().getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled())
      return rb;
  return nullptr;
}

Vec3 Collider::currentDimensions() const {
  return dimensions(absVec(transform().lossyScale()));
}

Bounds Collider::bounds() const {
  const Transform& t = transform();
  return {t.transformPoint(center_), worldExtents(t.rotation(), currentDimensions())};
}

// Undoes the rotation but not the scale, because the dimensions already carry it. A unit box at
// scale 2 has half size 1, so a point 0.9 world units from the centre along its axis is inside.
bool Collider::containsPoint(Vec3 worldPoint) const {
  const Transform& t = transform();
  Vec3 local = t.rotation().inverse() * (worldPoint - t.transformPoint(center_));
  return containsLocal(local, currentDimensions());
}

// --- Box ---

void BoxCollider::describe(Fields<BoxCollider>& f) {
  f.base<Collider>();
  f.field("size", &BoxCollider::size_);
}

void BoxCollider::setSize(Vec3 s) {
  if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) {
    logError("kvt box collider '{}': size is not finite", gameObject().name());
    return;
  }
  size_ = s;
  shapeChanged();
}

// Half sizes per axis: size (1, 2, 3) at scale (2, 1, 1) gives (1, 1, 1.5).
Vec3 BoxCollider::dimensions(Vec3 s) const {
  Vec3 h = scale(absVec(size_), s) * 0.5f;
  return {atLeast(h.x), atLeast(h.y), atLeast(h.z)};
}

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(Vec3 d) const {
  return std::make_unique<btBoxShape>(physics_detail::toBt(d));
}

bool BoxCollider::containsLocal(Vec3 p, Vec3 d) const {
  return std::fabs(p.x) <= d.x + kInsideSlack && std::fabs(p.y) <= d.y + kInsideSlack &&
         std::fabs(p.z) <= d.z + kInsideSlack;
}

// Adds up how far each turned half axis reaches along the world axes. A box of half size 1 turned
// 45 degrees about Y reaches about 0.707 + 0.707 = 1.414 in x and z, and 1 in y.
Vec3 BoxCollider::worldExtents(Quat rot, Vec3 d) const {
  Vec3 out;
  for (int j = 0; j < 3; ++j) {
    Vec3 a = axisOf(rot, j) * d[j];
    out = out + absVec(a);
  }
  return out;
}

float BoxCollider::volume(Vec3 d) const {
  return 8.0f * d.x * d.y * d.z;
}

// --- Sphere ---

void SphereCollider::describe(Fields<SphereCollider>& f) {
  f.base<Collider>();
  f.field("radius", &SphereCollider::radius_);
}

void SphereCollider::setRadius(float r) {
  if (!validSize(r)) {
    logError("kvt sphere collider '{}': radius {} refused", gameObject().name(), r);
    return;
  }
  radius_ = r;
  shapeChanged();
}

// A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1, 3,
// 2) gives 1.5. Only x of the packing is used.
Vec3 SphereCollider::dimensions(Vec3 s) const {
  return {atLeast(std::fabs(radius_) * std::max({s.x, s.y, s.z})), 0, 0};
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(Vec3 d) const {
  return std::make_unique<btSphereShape>(d.x);
}

bool SphereCollider::containsLocal(Vec3 p, Vec3 d) const {
  float r = d.x + kInsideSlack;
  return p.sqrLength() <= r * r;
}

Vec3 SphereCollider::worldExtents(Quat, Vec3 d) const {
  return {d.x, d.x, d.x};
}

float SphereCollider::volume(Vec3 d) const {
  return 4.0f / 3.0f * kPi * d.x * d.x * d.x;
}

// --- Capsule and cylinder ---

void RoundCollider::describe(Fields<RoundCollider>& f) {
  f.base<Collider>();
  f.field("radius", &RoundCollider::radius_);
  f.field("height", &RoundCollider::height_);
  f.field("direction", &RoundCollider::direction_);
}

void RoundCollider::setRadius(float r) {
  if (!validSize(r)) {
    logError("kvt collider '{}': radius {} refused", gameObject().name(), r);
    return;
  }
  radius_ = r;
  shapeChanged();
}

void RoundCollider::setHeight(float h) {
  if (!validSize(h)) {
    logError("kvt collider '{}': height {} refused", gameObject().name(), h);
    return;
  }
  height_ = h;
  shapeChanged();
}

void RoundCollider::setDirection(Axis a) {
  direction_ = a;
  shapeChanged();
}

Vec3 RoundCollider::dimensions(Vec3 s) const {
  int a = std::clamp(static_cast<int>(direction_), 0, 2);
  float radial = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  return {atLeast(std::fabs(radius_) * radial), atLeast(std::fabs(height_) * s[a] * 0.5f),
          static_cast<float>(a)};
}

void CapsuleCollider::describe(Fields<CapsuleCollider>& f) {
  f.base<RoundCollider>();
}

Vec3 CapsuleCollider::dimensions(Vec3 s) const {
  Vec3 d = RoundCollider::dimensions(s);
  d.y = std::max(d.y, d.x);  // never shorter than its two caps
  return d;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(Vec3 d) const {
  // Bullet wants the distance between the cap centres, not the full height: radius 0.5 and half
  // height 1 give 1, and a capsule squeezed to a sphere gives 0.
  float between = 2.0f * (d.y - d.x);
  switch (static_cast<int>(d.z)) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(d.x, between);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(d.x, between);
    default:
      return std::make_unique<btCapsuleShape>(d.x, between);
  }
}

bool CapsuleCollider::containsLocal(Vec3 p, Vec3 d) const {
  int a = static_cast<int>(d.z);
  // Not negative, because dimensions() keeps d.y at least d.x; std::clamp needs its bounds in that
  // order.
  float half = d.y - d.x;
  // Leaves the offset from the nearest point of the core segment, so one sphere test covers both
  // the side and the caps.
  p[a] -= std::clamp(p[a], -half, half);
  float r = d.x + kInsideSlack;
  return p.sqrLength() <= r * r;
}

// The reach of the core segment along each world axis, plus the radius in every direction.
Vec3 CapsuleCollider::worldExtents(Quat rot, Vec3 d) const {
  Vec3 u = absVec(axisOf(rot, static_cast<int>(d.z)));
  return u * (d.y - d.x) + Vec3{d.x, d.x, d.x};
}

float CapsuleCollider::volume(Vec3 d) const {
  return kPi * d.x * d.x * 2.0f * (d.y - d.x) + 4.0f / 3.0f * kPi * d.x * d.x * d.x;
}

void CylinderCollider::describe(Fields<CylinderCollider>& f) {
  f.base<RoundCollider>();
}

// Bullet takes half extents here, so the half height goes in the slot of the chosen axis.
std::unique_ptr<btCollisionShape> CylinderCollider::makeShape(Vec3 d) const {
  switch (static_cast<int>(d.z)) {
    case 0:
      return std::make_unique<btCylinderShapeX>(btVector3(d.y, d.x, d.x));
    case 2:
      return std::make_unique<btCylinderShapeZ>(btVector3(d.x, d.x, d.y));
    default:
      return std::make_unique<btCylinderShape>(btVector3(d.x, d.y, d.x));
  }
}

bool CylinderCollider::containsLocal(Vec3 p, Vec3 d) const {
  int a = static_cast<int>(d.z);
  if (std::fabs(p[a]) > d.y + kInsideSlack) return false;
  p[a] = 0;
  float r = d.x + kInsideSlack;
  return p.sqrLength() <= r * r;
}

// Along each world axis the half height adds |u| of itself and the end disc adds radius times
// sqrt(1 - u²). Upright, that is the half height in y and the radius in x and z. The max keeps
// rounding from putting a negative number under the root.
Vec3 CylinderCollider::worldExtents(Quat rot, Vec3 d) const {
  Vec3 u = axisOf(rot, static_cast<int>(d.z));
  Vec3 out;
  for (int i = 0; i < 3; ++i)
    out[i] = std::fabs(u[i]) * d.y + d.x * std::sqrt(std::max(0.0f, 1.0f - u[i] * u[i]));
  return out;
}

float CylinderCollider::volume(Vec3 d) const {
  return kPi * d.x * d.x * 2.0f * d.y;
}

}  // namespace eng
