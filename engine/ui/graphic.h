#pragma once
// Base of every visible UI element (image, text) and of invisible touch targets. It has a
// colour, decides whether touches can hit it, and produces its geometry in its own space.
#include "engine/anim/color_target.h"
#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {

class Canvas;
class RectTransform;
class UiMeshBuilder;

class Graphic : public Component, public ColorTarget {
 public:
  Graphic();
  static void describe(Fields<Graphic>& f);

  Color color() const override { return color_; }
  void setColor(Color c) override { color_ = c; }
  float alpha() const { return color_.a; }
  void setAlpha(float a) { color_.a = a; }
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool v) { raycastTarget_ = v; }

  // A multiplier over the colour that buttons fade for their pressed and disabled looks;
  // kept apart so the element's own colour stays what data and code set.
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }
  // The colour drawn: colour times tint.
  Color drawColor() const;

  RectTransform& rectTransform();
  const RectTransform& rectTransform() const;
  // The nearest enabled canvas at or above this element; null outside any canvas.
  Canvas* canvas() const;

  // Geometry in the element's own space (the rectangle's pivot at the origin). Elements
  // that draw nothing (touch surfaces) add nothing.
  virtual void populateMesh(UiMeshBuilder& mesh);
  // The screen point hits this element (inside its rectangle, by default).
  virtual bool hitTest(Vec2 screenPoint) const;

  void awake() override;

 protected:
  Color color_ = Color::white();
  bool raycastTarget_ = true;
  Color tint_ = Color::white();
};

}  // namespace eng
