/*
 * Turns a sprite into one quad: the corners are worked out in local units from the sprite's size
 * and pivot, then moved to world space by the object's matrix. Bounds and drawing share the same
 * corner calculation, so they agree on where the quad lies. Without a sprite nothing is drawn.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/game_object.h"
#include "engine/render/draw_sink.h"

namespace eng {

void SpriteRenderer::describe(Fields<SpriteRenderer>& f) {
  f.base<RenderComponent>()
      .field("sprite", &SpriteRenderer::sprite_)
      .field("color", &SpriteRenderer::color_)
      .field("flipX", &SpriteRenderer::flipX)
      .field("flipY", &SpriteRenderer::flipY);
}

const std::shared_ptr<Material>& SpriteRenderer::defaultMaterial() const {
  // One material shared by every sprite renderer that uses the default, so a change to it shows on
  // all of them.
  static const std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>("sprite");
    d->setName("Sprites-Default");
    return d;
  }();
  return m;
}

namespace {
// Corners in local units, bottom-left, top-left, top-right, bottom-right.
void corners(const Sprite& s, Vec3 out[4]) {
  Vec2 size = s.worldSize();
  // The pivot lands on the local origin: a 200 x 100 pixel sprite at 100 pixels per unit with
  // pivot (0.5, 0) spans x -1 to 1 and y 0 to 1.
  float x0 = -s.pivot().x * size.x, y0 = -s.pivot().y * size.y;
  out[0] = {x0, y0, 0};
  out[1] = {x0, y0 + size.y, 0};
  out[2] = {x0 + size.x, y0 + size.y, 0};
  out[3] = {x0 + size.x, y0, 0};
}
}  // namespace

Bounds SpriteRenderer::bounds() const {
  if (!sprite_) return RenderComponent::bounds();
  Vec3 c[4];
  corners(*sprite_, c);
  const Mat4& m = transform().localToWorld();
  // Starts from a real corner, so the box does not take in the world origin by accident.
  Bounds b{m.transformPoint(c[0]), {}};
  for (int i = 1; i < 4; ++i) b.encapsulate(m.transformPoint(c[i]));
  return b;
}

void SpriteRenderer::collect(DrawSink& sink) {
  if (!sprite_) return;
  const Sprite& s = *sprite_;
  Vec3 c[4];
  corners(s, c);
  Rect uv = s.uvRect();
  float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
  // Flipping swaps texture coordinates and leaves the corners alone, so the quad keeps its place
  // and winding even with an off-centre pivot.
  if (flipX) std::swap(u0, u1);
  if (flipY) std::swap(v0, v1);
  // Must follow the corner order of corners(), since both arrays are read with the same index
  // below.
  const Vec2 uvs[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
  const Mat4& m = transform().localToWorld();
  Vec3 normal = m.transformVector({0, 0, -1}).normalized();
  sink.beginStream();
  uint32_t base = sink.vertexBase();
  StreamVertex* v = sink.addVertices(4);
  for (int i = 0; i < 4; ++i) v[i] = {m.transformPoint(c[i]), normal, uvs[i], color_};
  sink.addQuad(base);
  sink.drawStream(drawnMaterial(), *this, DrawRecord::Kind::Sprite, 0, s.texture().get());
}

}  // namespace eng
