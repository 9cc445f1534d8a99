#pragma once
// A picture cut from a texture: a rectangle of its pixels, a pivot and a scale to world
// units. Sprite renderers and UI images draw them.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace eng {

class Sprite {
 public:
  // `rect` in texture pixels with the origin at the texture's bottom-left (uv convention);
  // `pivot` in 0..1 of the rectangle, (0.5, 0.5) the centre. An empty rect means the whole
  // texture.
  Sprite(std::shared_ptr<Texture> texture, Rect rect = {}, Vec2 pivot = {0.5f, 0.5f},
         float pixelsPerUnit = 100.0f);

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  const Rect& rect() const { return rect_; }
  Vec2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Pixel size of the rectangle (a UI image's native size).
  Vec2 pixelSize() const { return {rect_.width, rect_.height}; }
  // Size in world units (pixels / pixelsPerUnit).
  Vec2 worldSize() const;
  // The rectangle in texture coordinates.
  Rect uvRect() const;

  // Nine-slice borders in pixels: left, bottom, right, top (UI sliced images).
  Vec4 border() const { return border_; }
  void setBorder(Vec4 b) { border_ = b; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }

 private:
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  Vec2 pivot_;
  float pixelsPerUnit_;
  Vec4 border_;
  std::string name_;
};

}  // namespace eng
