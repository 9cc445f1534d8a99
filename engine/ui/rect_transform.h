#pragma once
// The rectangle of a UI element, laid out inside its parent's rectangle. It drives the
// object's Transform: the local position is the pivot's place in the parent, so UI world
// positions are ordinary transform positions (screen pixels under an overlay canvas).
// Moving the Transform directly (tweens, animation tracks) moves anchoredPosition with it.
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace eng {

class RectTransform : public Component {
 public:
  RectTransform();
  static void describe(Fields<RectTransform>& f);

  // The RectTransform of `go`, added when missing.
  static RectTransform& ensure(GameObject& go);

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 anchoredPosition() const;
  Vec2 sizeDelta() const { return sizeDelta_; }
  void setAnchorMin(Vec2 v);
  void setAnchorMax(Vec2 v);
  void setAnchors(Vec2 min, Vec2 max);
  // Keeps anchoredPosition: the rectangle moves around the new pivot.
  void setPivot(Vec2 v);
  void setAnchoredPosition(Vec2 v);
  void setSizeDelta(Vec2 v);

  // Lower-left and upper-right corners relative to the anchors. Setting one keeps the other.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void setOffsetMin(Vec2 v);
  void setOffsetMax(Vec2 v);

  // Sets sizeDelta so that the size along one axis is `size` whatever the anchors.
  void setSizeWithCurrentAnchors(int axis, float size);

  // The rectangle in this element's own space: the pivot is at the origin.
  Rect rect() const;
  // The parent's rectangle in the parent's space (a zero rectangle at the origin when the
  // parent is not a UI element).
  Rect parentRect() const;
  // The rectangle's corners in world space, counter-clockwise from the lower left.
  void worldCorners(Vec3 out[4]) const;
  // Axis-aligned bounds of the world corners; screen pixels under an overlay canvas.
  Rect worldRect() const;
  // True when the world point, projected on the element's plane, lies inside the rectangle.
  bool containsWorldPoint(Vec2 p) const;

  // Canvases set the size of their root rectangle from the screen; no anchors apply.
  void setDrivenSize(Vec2 size);
  void clearDriven() { driven_ = false; }
  bool driven() const { return driven_; }

  // Writes the local position from the layout (and adopts a direct move first).
  void applyLayout();

  void onEnable() override { applyLayout(); }
  void onParentChanged() override;

 private:
  Vec2 anchorReference(const Rect& parent) const;
  // Takes over a move of the Transform made by someone else since the last layout.
  void adoptTransformMove() const;

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  mutable Vec2 anchoredPosition_{};
  Vec2 sizeDelta_{100, 100};
  bool driven_ = false;
  Vec2 drivenSize_{};
  mutable bool written_ = false;
  mutable Vec2 lastWritten_{};
  mutable const Transform* writtenParent_ = nullptr;
};

}  // namespace eng
