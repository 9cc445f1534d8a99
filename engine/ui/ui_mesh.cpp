/*
 * Turns each shape a graphic adds into a four-cornered quad, stamped with the matrix, clip and
 * texture current at that moment. begin() sets these per graphic, and rectangles and triangles
 * both end in the first addQuad.
 */
#include "engine/ui/ui_mesh.h"

namespace eng {

void UiMeshBuilder::begin(const Mat4& localToWorld, bool clipped, const Rect& clip) {
  matrix_ = localToWorld;
  clipped_ = clipped;
  clip_ = clip;
  // Cleared so that a graphic that sets no texture does not inherit the previous one's.
  texture_ = nullptr;
}

void UiMeshBuilder::addQuad(const Vec2 p[4], const Vec2 uv[4], Color c) {
  UiQuad q;
  for (int i = 0; i < 4; ++i) {
    Vec3 w = matrix_.transformPoint({p[i].x, p[i].y, 0});
    q.v[i] = {{w.x, w.y}, uv[i], c};
  }
  q.texture = texture_;
  q.clipped = clipped_;
  q.clip = clip_;
  out_.quads.push_back(q);
}

void UiMeshBuilder::addQuad(const Rect& r, const Rect& uv, Color c) {
  const Vec2 p[4] = {
      {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  const Vec2 t[4] = {{uv.x, uv.y},
                     {uv.x, uv.y + uv.height},
                     {uv.x + uv.width, uv.y + uv.height},
                     {uv.x + uv.width, uv.y}};
  addQuad(p, t, c);
}

void UiMeshBuilder::addTriangle(const Vec2 p[3], const Vec2 uv[3], Color c) {
  // With the last corner repeated, one half of the quad has no area, whichever diagonal splits it.
  const Vec2 pp[4] = {p[0], p[1], p[2], p[2]};
  const Vec2 tt[4] = {uv[0], uv[1], uv[2], uv[2]};
  addQuad(pp, tt, c);
}

}  // namespace eng
