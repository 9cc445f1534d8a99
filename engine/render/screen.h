#pragma once
// The drawable area in pixels: the window's when a windowed Renderer runs, otherwise the
// renderer's virtual screen (1080 x 1920 unless set), or 1080 x 1920 with no renderer at all.
// Screen points have their origin at the bottom-left, y up.
#include "engine/core/math.h"

namespace eng {

class Engine;

constexpr Vec2 kVirtualScreenSize{1080, 1920};

Vec2 screenSize(Engine& engine);
inline int screenWidth(Engine& engine) {
  return static_cast<int>(screenSize(engine).x);
}
inline int screenHeight(Engine& engine) {
  return static_cast<int>(screenSize(engine).y);
}

}  // namespace eng
