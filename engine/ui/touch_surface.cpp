/*
 * Forwards each press, drag and release to two sets of receivers: first the bindings that
 * describe() exposes as fields, in list order, then the listeners of the matching event.
 */
#include "engine/ui/touch_surface.h"

namespace eng {

void TouchSurface::describe(Fields<TouchSurface>& f) {
  f.base<Graphic>();
  f.field("onPointerDown", &TouchSurface::onPointerDownBindings);
  f.field("onDrag", &TouchSurface::onDragBindings);
  f.field("onPointerUp", &TouchSurface::onPointerUpBindings);
}

namespace {
void invokeAll(const std::vector<Binding>& bindings) {
  // A binding that tests false is skipped and does not stop the ones after it.
  for (const Binding& b : bindings)
    if (b) b.invoke();
}
}  // namespace

void TouchSurface::onPointerDown(const PointerEventData& e) {
  invokeAll(onPointerDownBindings);
  pointerDown.raise(e);
}
void TouchSurface::onDrag(const PointerEventData& e) {
  invokeAll(onDragBindings);
  dragged.raise(e);
}
void TouchSurface::onPointerUp(const PointerEventData& e) {
  invokeAll(onPointerUpBindings);
  pointerUp.raise(e);
}

}  // namespace eng
