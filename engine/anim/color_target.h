#pragma once
// Anything with a colour an animation can drive (images, text, sprites, mesh renderers).
// Colour and alpha tracks act on the first component of their target that implements it.
#include "engine/core/math.h"

namespace eng {

class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  virtual Color color() const = 0;
  virtual void setColor(Color c) = 0;
};

}  // namespace eng
