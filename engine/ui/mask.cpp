/*
 * Makes sure the masked object has a RectTransform when it awakes, adding one only if missing.
 */
#include "engine/ui/mask.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace eng {

void Mask::awake() {
  RectTransform::ensure(gameObject());
}

}  // namespace eng
