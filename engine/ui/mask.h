#pragma once
// Clips the element's children to its rectangle, in drawing and in touches. The clip is the
// rectangle's screen bounds (scissor), so a rotated mask clips to its bounding box.
#include "engine/assets/fields.h"
#include "engine/core/component.h"

namespace eng {

class Mask : public Component {
 public:
  Mask() { setHooks(0); }
  static void describe(Fields<Mask>& f) { f.field("showMaskGraphic", &Mask::showMaskGraphic); }

  // The mask's own graphic (an image on the same object) is drawn too.
  bool showMaskGraphic = true;

  void awake() override;
};

}  // namespace eng
