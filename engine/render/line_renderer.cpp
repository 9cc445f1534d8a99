/*
 * Turns a list of points into a flat band that faces the camera and adds it to the frame's stream.
 * collect takes the points in world space, closed if the line loops, and has buildBand write two
 * vertices per point and two triangles per segment between beginStream and drawStream. Bounds
 * start from the same points. buildBand itself needs only points, a BandStyle and a sink whose
 * camera vectors are already set.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/draw_sink.h"
#include "engine/render/texture.h"

namespace eng {

namespace {
constexpr EnumEntry<LineTextureMode> kTextureModes[] = {
    {"Stretch", LineTextureMode::Stretch},
    {"Tile", LineTextureMode::Tile},
};
}

void LineRenderer::describe(Fields<LineRenderer>& f) {
  f.base<RenderComponent>()
      .field("positions", &LineRenderer::positions_)
      .field("useWorldSpace", &LineRenderer::useWorldSpace)
      .field("startWidth", &LineRenderer::startWidth)
      .field("endWidth", &LineRenderer::endWidth)
      .field("startColor", &LineRenderer::startColor)
      .field("endColor", &LineRenderer::endColor)
      .field("textureMode", &LineRenderer::textureMode, kTextureModes)
      .field("loop", &LineRenderer::loop);
}

// One material shared by all callers, so a change to it shows on each line that uses it. The white
// texture also keeps the backend from putting its soft dot on this particles/ shader.
const std::shared_ptr<Material>& LineRenderer::defaultMaterial() const {
  static const std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>("particles/alpha");
    d->setName("Default-Line");
    // A line is a solid band unless its material says otherwise.
    d->setTexture("_MainTex", Texture::white());
    return d;
  }();
  return m;
}

void LineRenderer::setPositionCount(int n) {
  positions_.resize(static_cast<size_t>(std::max(0, n)));
}

Vec3 LineRenderer::getPosition(int i) const {
  return i >= 0 && i < positionCount() ? positions_[static_cast<size_t>(i)] : Vec3{};
}

void LineRenderer::setPosition(int i, Vec3 p) {
  if (i >= 0 && i < positionCount()) positions_[static_cast<size_t>(i)] = p;
}

std::vector<Vec3> LineRenderer::worldPositions() const {
  std::vector<Vec3> out = positions_;
  if (!useWorldSpace) {
    const Mat4& m = transform().localToWorld();
    for (Vec3& p : out) p = m.transformPoint(p);
  }
  // Two points are not closed, as the way back would lie on the same segment.
  if (loop && out.size() > 2) out.push_back(out.front());
  return out;
}

Bounds LineRenderer::bounds() const {
  auto pts = worldPositions();
  if (pts.empty()) return RenderComponent::bounds();
  Bounds b{pts[0], {}};
  for (const Vec3& p : pts) b.encapsulate(p);
  // Half the larger width on each axis, since the band may turn any way.
  float w = std::fmax(startWidth, endWidth) * 0.5f;
  b.extents += Vec3{w, w, w};
  return b;
}

void LineRenderer::collect(DrawSink& sink) {
  auto pts = worldPositions();
  if (pts.size() < 2) return;
  sink.beginStream();
  BandStyle style{startWidth, endWidth, startColor, endColor, textureMode};
  if (buildBand(sink, pts, style) > 0)
    sink.drawStream(drawnMaterial(), *this, DrawRecord::Kind::Line);
}

int buildBand(DrawSink& sink, const std::vector<Vec3>& pts, const BandStyle& style) {
  const size_t n = pts.size();
  if (n < 2) return 0;
  std::vector<float> dist(n, 0.0f);
  for (size_t i = 1; i < n; ++i) dist[i] = dist[i - 1] + distance(pts[i - 1], pts[i]);
  const float total = dist[n - 1];
  const uint32_t base = sink.vertexBase();
  StreamVertex* v = sink.addVertices(n * 2);
  Vec3 lastSide = sink.cameraUp;
  for (size_t i = 0; i < n; ++i) {
    // Points at distances 0, 1 and 4 give t = 0, 0.25 and 1; Tile takes the distances themselves
    // as u. If all points coincide, t goes by index to avoid dividing by zero.
    const float t = total > 1e-6f ? dist[i] / total : static_cast<float>(i) / (n - 1);
    // Inner points use the direction between both neighbours, so adjoining segments share one pair
    // of vertices; the ends use their single segment.
    Vec3 tangent = (pts[i < n - 1 ? i + 1 : i] - pts[i > 0 ? i - 1 : i]).normalized();
    Vec3 toCamera = (sink.cameraPosition - pts[i]).normalized();
    Vec3 side = cross(tangent, toCamera).normalized();
    // A segment pointing at the camera has no facing side: keep the previous one.
    if (side.sqrLength() < 0.5f) side = lastSide;
    lastSide = side;
    const float w = lerpf(style.startWidth, style.endWidth, t) * 0.5f;
    const Color c = lerp(style.startColor, style.endColor, t);
    const float u = style.textureMode == LineTextureMode::Stretch ? t : dist[i];
    v[i * 2] = {pts[i] - side * w, side, {u, 0}, c};
    v[i * 2 + 1] = {pts[i] + side * w, side, {u, 1}, c};
  }
  int tris = 0;
  for (uint32_t i = 0; i + 1 < n; ++i) {
    uint32_t a = base + i * 2;
    sink.addTriangle(a, a + 1, a + 3);
    sink.addTriangle(a, a + 3, a + 2);
    tris += 2;
  }
  return tris;
}

}  // namespace eng
