#pragma once
// A sprite drawn as a quad in the object's xy plane, facing -z (the camera), sized by the
// sprite's pixels per unit and placed by its pivot. Always sorted (sorting_layers.h).
#include <memory>

#include "engine/anim/color_target.h"
#include "engine/render/render_component.h"
#include "engine/render/sprite.h"

namespace eng {

class SpriteRenderer : public RenderComponent, public ColorTarget {
 public:
  static void describe(Fields<SpriteRenderer>& f);

  Sprite* sprite() const { return sprite_.get(); }
  void setSprite(std::shared_ptr<Sprite> s) {
    sprite_.value = std::move(s);
    sprite_.path.clear();
  }
  // Multiplies the material's colour (animations drive it).
  Color color() const override { return color_; }
  void setColor(Color c) override { color_ = c; }
  bool flipX = false;
  bool flipY = false;

  Bounds bounds() const override;
  void collect(DrawSink& sink) override;

 protected:
  const std::shared_ptr<Material>& defaultMaterial() const override;

 private:
  Asset<Sprite> sprite_;
  Color color_ = Color::white();
};

}  // namespace eng
