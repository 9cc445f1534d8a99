/*
 * Answers the drawable size through the engine's Renderer, with a fixed fallback.
 */
#include "engine/render/screen.h"

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

namespace eng {

Vec2 screenSize(Engine& engine) {
  if (auto* r = engine.module<Renderer>()) return r->screenSize();
  return kVirtualScreenSize;
}

}  // namespace eng
