/*
 * Supplies what visible elements share: the drawn colour, the rectangle and the canvas lookup. The
 * mesh is empty by default, and hit tests use the rectangle.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace eng {

Graphic::Graphic() {
  setHooks(0);
}

void Graphic::describe(Fields<Graphic>& f) {
  f.field("color", &Graphic::color_);
  f.field("raycastTarget", &Graphic::raycastTarget_);
}

void Graphic::awake() {
  RectTransform::ensure(gameObject());
}

// Channels multiply, so alpha 0.5 under a tint alpha of 0.5 draws at 0.25.
Color Graphic::drawColor() const {
  return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b, color_.a * tint_.a};
}

RectTransform& Graphic::rectTransform() {
  return RectTransform::ensure(gameObject());
}
const RectTransform& Graphic::rectTransform() const {
  return RectTransform::ensure(const_cast<Graphic*>(this)->gameObject());
}

Canvas* Graphic::canvas() const {
  // The walk starts at this element's own transform and passes over a disabled canvas to look
  // further up.
  for (Transform* t = &const_cast<Graphic*>(this)->transform(); t; t = t->parent())
    if (auto* c = t->gameObject().getComponent<Canvas>())
      if (c->enabled()) return c;
  return nullptr;
}

void Graphic::populateMesh(UiMeshBuilder&) {}

bool Graphic::hitTest(Vec2 p) const {
  return rectTransform().containsWorldPoint(p);
}

}  // namespace eng
