/*
 * Turns anchors, pivot, anchored position and size delta into the Transform's local position, and
 * reads that position back when something else has moved it. Setters adopt such a move first, then
 * change their fields and call applyLayout, which writes the position and records it with the
 * parent for the next comparison. Sizes are not cached: rect() works them out from the parent's
 * rectangle on each call, unless the size is driven.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace eng {

namespace {
Vec2 lerp2(Vec2 a, Vec2 b, Vec2 t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
Vec2 mul2(Vec2 a, Vec2 b) {
  return {a.x * b.x, a.y * b.y};
}
}  // namespace

RectTransform::RectTransform() {
  setHooks(0);
}

void RectTransform::describe(Fields<RectTransform>& f) {
  // These bind to the members, not the setters, so a value written through them moves the
  // Transform only at the next applyLayout.
  f.field("anchorMin", &RectTransform::anchorMin_);
  f.field("anchorMax", &RectTransform::anchorMax_);
  f.field("pivot", &RectTransform::pivot_);
  f.field("anchoredPosition", &RectTransform::anchoredPosition_);
  f.field("sizeDelta", &RectTransform::sizeDelta_);
}

RectTransform& RectTransform::ensure(GameObject& go) {
  if (auto* rt = go.getComponent<RectTransform>()) return *rt;
  return *go.addComponent<RectTransform>();
}

void RectTransform::adoptTransformMove() const {
  // Before the first layout there is no written position to compare with, and a driven rectangle
  // has no anchored position to keep in step.
  if (!written_ || driven_) return;
  Transform& t = const_cast<RectTransform*>(this)->transform();
  Vec3 local = t.localPosition();
  Vec2 now{local.x, local.y};
  if (t.parent() != writtenParent_) {
    // Moved to another parent. Keeping the world place changed the local position: that is
    // the new anchored position. Keeping the local values leaves the anchored position as it
    // was, to be laid out in the new parent.
    writtenParent_ = t.parent();
    if (now != lastWritten_) anchoredPosition_ = now - anchorReference(parentRect());
    lastWritten_ = now;
    return;
  }
  if (now == lastWritten_) return;
  // Last written (10, 0), now found at (25, 0): an anchored position of (5, 0) becomes (20, 0).
  // Only x and y count; z belongs to the Transform.
  anchoredPosition_ = anchoredPosition_ + (now - lastWritten_);
  lastWritten_ = now;
}

Vec2 RectTransform::anchoredPosition() const {
  adoptTransformMove();
  return anchoredPosition_;
}

void RectTransform::setAnchorMin(Vec2 v) {
  adoptTransformMove();
  anchorMin_ = v;
  applyLayout();
}
void RectTransform::setAnchorMax(Vec2 v) {
  adoptTransformMove();
  anchorMax_ = v;
  applyLayout();
}
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
  adoptTransformMove();
  anchorMin_ = min;
  anchorMax_ = max;
  applyLayout();
}

void RectTransform::setPivot(Vec2 v) {
  adoptTransformMove();
  pivot_ = v;
  applyLayout();
}

void RectTransform::setAnchoredPosition(Vec2 v) {
  // Adopting has to come first: left to applyLayout, an outside move would be added on top of the
  // new value.
  adoptTransformMove();
  anchoredPosition_ = v;
  applyLayout();
}

void RectTransform::setSizeDelta(Vec2 v) {
  adoptTransformMove();
  sizeDelta_ = v;
  applyLayout();
}

Vec2 RectTransform::offsetMin() const {
  return anchoredPosition() - mul2(sizeDelta_, pivot_);
}
Vec2 RectTransform::offsetMax() const {
  return anchoredPosition() + mul2(sizeDelta_, Vec2{1, 1} - pivot_);
}

void RectTransform::setOffsetMin(Vec2 v) {
  // Read before the fields change, since it depends on them; it also adopts an outside move. With
  // corners (0, 0) and (100, 100), a centred pivot and v = (20, 0), the size delta becomes (80,
  // 100) and the anchored position (60, 50), so the upper corner stays at (100, 100).
  Vec2 max = offsetMax();
  sizeDelta_ = max - v;
  anchoredPosition_ = v + mul2(sizeDelta_, pivot_);
  applyLayout();
}

void RectTransform::setOffsetMax(Vec2 v) {
  Vec2 min = offsetMin();
  sizeDelta_ = v - min;
  anchoredPosition_ = min + mul2(sizeDelta_, pivot_);
  applyLayout();
}

void RectTransform::setSizeWithCurrentAnchors(int axis, float size) {
  adoptTransformMove();
  Rect pr = parentRect();
  // Anchors 0 to 1 in a parent 400 wide already give 400, so a size of 300 stores -100. An axis
  // other than 0 means height.
  if (axis == 0)
    sizeDelta_.x = size - pr.width * (anchorMax_.x - anchorMin_.x);
  else
    sizeDelta_.y = size - pr.height * (anchorMax_.y - anchorMin_.y);
  applyLayout();
}

// Recurses through the parent's rect() until it meets a driven rectangle or a parent without a
// RectTransform.
Rect RectTransform::parentRect() const {
  Transform* p = const_cast<RectTransform*>(this)->transform().parent();
  if (!p) return {};
  auto* prt = p->gameObject().getComponent<RectTransform>();
  return prt ? prt->rect() : Rect{};
}

Rect RectTransform::rect() const {
  Vec2 size = driven_ ? drivenSize_ : Vec2{};
  if (!driven_) {
    Rect pr = parentRect();
    size = mul2({pr.width, pr.height}, anchorMax_ - anchorMin_) + sizeDelta_;
  }
  // A size of 100 by 50 with pivot (0.5, 0) gives x -50, y 0.
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::anchorReference(const Rect& pr) const {
  Vec2 amin{pr.x + pr.width * anchorMin_.x, pr.y + pr.height * anchorMin_.y};
  Vec2 amax{pr.x + pr.width * anchorMax_.x, pr.y + pr.height * anchorMax_.y};
  // With split anchors the reference lies at the pivot's fraction between them: anchors at -200
  // and 200 with pivot 0.25 give -100.
  return lerp2(amin, amax, pivot_);
}

void RectTransform::applyLayout() {
  if (driven_) return;
  // Does nothing after a setter, which has already adopted; it matters when called from onEnable
  // and onParentChanged.
  adoptTransformMove();
  Vec2 pos = anchorReference(parentRect()) + anchoredPosition_;
  Vec3 local = transform().localPosition();
  if (local.x != pos.x || local.y != pos.y) transform().setLocalPosition({pos.x, pos.y, local.z});
  lastWritten_ = pos;
  writtenParent_ = transform().parent();
  written_ = true;
}

void RectTransform::onParentChanged() {
  applyLayout();
}

void RectTransform::setDrivenSize(Vec2 size) {
  // Only records the size; from here on applyLayout leaves the Transform's position alone.
  driven_ = true;
  drivenSize_ = size;
}

void RectTransform::worldCorners(Vec3 out[4]) const {
  Rect r = rect();
  const Transform& t = const_cast<RectTransform*>(this)->transform();
  out[0] = t.transformPoint({r.x, r.y, 0});
  out[1] = t.transformPoint({r.x + r.width, r.y, 0});
  out[2] = t.transformPoint({r.x + r.width, r.y + r.height, 0});
  out[3] = t.transformPoint({r.x, r.y + r.height, 0});
}

Rect RectTransform::worldRect() const {
  Vec3 c[4];
  worldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::containsWorldPoint(Vec2 p) const {
  const Transform& t = const_cast<RectTransform*>(this)->transform();
  // Project along the view direction (+z) onto the element's plane, then test in its space.
  Vec3 origin{p.x, p.y, t.position().z};
  Vec3 local = t.inverseTransformPoint(origin);
  Vec3 dirLocal = t.worldToLocal().transformVector({0, 0, 1});
  // Seen edge-on, the view direction runs along the plane and k would blow up, so the point is
  // tested unprojected. Otherwise k is the step that brings local z to 0: z 6 with direction z 2
  // gives -3.
  if (std::fabs(dirLocal.z) > 1e-6f) {
    float k = -local.z / dirLocal.z;
    local = local + dirLocal * k;
  }
  Rect r = rect();
  // Left and lower edges are inside, right and upper ones outside, so a point on the border of two
  // adjoining elements hits just one.
  return local.x >= r.x && local.y >= r.y && local.x < r.x + r.width && local.y < r.y + r.height;
}

}  // namespace eng
