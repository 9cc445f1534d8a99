#pragma once
// A picture element: a sprite (or plain colour without one) stretched over the rectangle, or
// a filled image that shows only a part of itself: horizontally, vertically or radially,
// in proportion to the fill amount (progress bars, cooldown rings).
#include <memory>

#include "engine/assets/refs.h"
#include "engine/ui/graphic.h"

namespace eng {

class Sprite;

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Where the fill starts: Horizontal Left/Right, Vertical Bottom/Top, Radial360 the edge
  // Bottom/Right/Top/Left.
  enum class FillOrigin { Left, Right, Bottom, Top };

  Image() = default;
  static void describe(Fields<Image>& f);

  Sprite* sprite() const { return sprite_.get(); }
  const std::shared_ptr<Sprite>& spritePtr() const { return sprite_.value; }
  void setSprite(std::shared_ptr<Sprite> s);

  Type type() const { return type_; }
  void setType(Type t) { type_ = t; }
  FillMethod fillMethod() const { return fillMethod_; }
  void setFillMethod(FillMethod m) { fillMethod_ = m; }
  FillOrigin fillOrigin() const { return fillOrigin_; }
  void setFillOrigin(FillOrigin o) { fillOrigin_ = o; }
  // Radial fills run clockwise unless told otherwise.
  bool fillClockwise() const { return fillClockwise_; }
  void setFillClockwise(bool cw) { fillClockwise_ = cw; }
  // 0..1; values outside are clamped.
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float v);
  // Keeps the sprite's proportions inside the rectangle (Simple and Filled).
  bool preserveAspect() const { return preserveAspect_; }
  void setPreserveAspect(bool v) { preserveAspect_ = v; }

  // Sizes the rectangle to the sprite's pixel size (in canvas units); no sprite, no change.
  void setNativeSize();

  // The rectangle drawn, in the element's space (smaller than the element's rectangle when
  // the aspect is preserved).
  Rect drawRect() const;

  void populateMesh(UiMeshBuilder& mesh) override;

 private:
  void populateSimple(UiMeshBuilder& mesh, const Rect& r, const Rect& uv, Color c);
  void populateSliced(UiMeshBuilder& mesh, const Rect& r, const Rect& uv, Color c);
  void populateFilled(UiMeshBuilder& mesh, const Rect& r, const Rect& uv, Color c);

  Asset<Sprite> sprite_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  FillOrigin fillOrigin_ = FillOrigin::Left;
  bool fillClockwise_ = true;
  float fillAmount_ = 1.0f;
  bool preserveAspect_ = false;
};

}  // namespace eng
