/*
 * Turns a click into calls: a routed pointer click and a direct call both end in press(), which
 * ignores them while not interactable.
 */
#include "engine/ui/button.h"

namespace eng {

void Button::describe(Fields<Button>& f) {
  f.base<Selectable>();
  f.field("onClick", &Button::onClickBindings);
  f.method("press", &Button::press);
}

void Button::press() {
  if (!isInteractable()) return;
  for (const Binding& b : onClickBindings)
    if (b) b.invoke();
  onClick.raise();
}

void Button::onPointerClick(const PointerEventData&) {
  press();
}

}  // namespace eng
