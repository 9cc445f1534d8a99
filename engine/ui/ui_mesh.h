#pragma once
// Collects one graphic's geometry for the renderer's UI batch: points come in the element's
// own space and leave in screen pixels through the element's transform, with the clip of
// the masks above it.
#include "engine/core/math.h"
#include "engine/render/ui_batch.h"

namespace eng {

class Texture;

class UiMeshBuilder {
 public:
  explicit UiMeshBuilder(UiDrawList& out) : out_(out) {}

  void begin(const Mat4& localToWorld, bool clipped, const Rect& clip);
  void setTexture(const Texture* t) { texture_ = t; }

  // Corners bottom-left, top-left, top-right, bottom-right (any convex quad).
  void addQuad(const Vec2 p[4], const Vec2 uv[4], Color c);
  // An axis-aligned rectangle of the element's space with its uv rectangle.
  void addQuad(const Rect& r, const Rect& uv, Color c);
  void addTriangle(const Vec2 p[3], const Vec2 uv[3], Color c);

  UiDrawList& list() { return out_; }

 private:
  UiDrawList& out_;
  Mat4 matrix_;
  const Texture* texture_ = nullptr;
  bool clipped_ = false;
  Rect clip_;
};

}  // namespace eng
