#pragma once
// An invisible element that takes the touches that reach it (usually stretched over the whole
// screen, under the level's buttons and dialogs) and calls bound methods for each press, drag
// and release. The handlers read the pointer position through the input module.
#include <vector>

#include "engine/assets/refs.h"
#include "engine/core/event.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"

namespace eng {

class TouchSurface : public Graphic,
                     public IPointerDownHandler,
                     public IDragHandler,
                     public IPointerUpHandler {
 public:
  static void describe(Fields<TouchSurface>& f);

  std::vector<Binding> onPointerDownBindings;
  std::vector<Binding> onDragBindings;
  std::vector<Binding> onPointerUpBindings;
  // Listeners from code run after the bindings.
  Event<const PointerEventData&> pointerDown;
  Event<const PointerEventData&> dragged;
  Event<const PointerEventData&> pointerUp;

  void onPointerDown(const PointerEventData& e) override;
  void onDrag(const PointerEventData& e) override;
  void onPointerUp(const PointerEventData& e) override;
};

}  // namespace eng
