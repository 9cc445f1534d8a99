/*
 * Resolves a sprite's texture, rectangle and scale once at construction, so the size and uv
 * calculations can divide without checks.
 */
#include "engine/render/sprite.h"

namespace eng {

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot, float pixelsPerUnit)
    : texture_(texture ? std::move(texture) : Texture::white()),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f) {
  // Measures texture_, not the parameter, which has been moved from by now.
  if (rect_.width <= 0 || rect_.height <= 0)
    rect_ = {0, 0, static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
}

Vec2 Sprite::worldSize() const {
  return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_};
}

Rect Sprite::uvRect() const {
  const float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
  // A 64 x 32 rectangle at (32, 0) in a 128 x 128 texture gives (0.25, 0, 0.5, 0.25).
  return {rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h};
}

}  // namespace eng
