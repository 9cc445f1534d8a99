#include "engine/assets/layers.h"

namespace eng {

LayerTable::LayerTable() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
  matrix_.fill(0xFFFFFFFFu);
}

}  // namespace eng
