#pragma once
// A pressable element: a press and release over it, while interactable, is a click. Clicks
// call the bindings given in data (method by name, optional string argument), then the
// listeners added from code.
#include <vector>

#include "engine/assets/refs.h"
#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace eng {

class Button : public Selectable, public IPointerClickHandler {
 public:
  static void describe(Fields<Button>& f);

  std::vector<Binding> onClickBindings;
  Event<> onClick;

  // What a click does; also callable from code.
  void press();

  void onPointerClick(const PointerEventData& e) override;
};

}  // namespace eng
