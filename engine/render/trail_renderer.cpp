/*
 * Records where an object has been and draws the path as a band. Each collect first updates the
 * points through sample, then builds a newest-to-oldest line from the object's present position
 * and passes it to buildBand. Points are stored oldest first with their game time, and sample must
 * be given the same clock throughout for ageing to work.
 */
#include "engine/render/trail_renderer.h"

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

void TrailRenderer::describe(Fields<TrailRenderer>& f) {
  f.base<RenderComponent>()
      .field("time", &TrailRenderer::time)
      .field("minVertexDistance", &TrailRenderer::minVertexDistance)
      .field("startWidth", &TrailRenderer::startWidth)
      .field("endWidth", &TrailRenderer::endWidth)
      .field("startColor", &TrailRenderer::startColor)
      .field("endColor", &TrailRenderer::endColor)
      .field("textureMode", &TrailRenderer::textureMode, kTextureModes)
      .field("emitting", &TrailRenderer::emitting);
}

const std::shared_ptr<Material>& TrailRenderer::defaultMaterial() const {
  static const std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>("particles/alpha");
    d->setName("Default-Trail");
    d->setTexture("_MainTex", Texture::white());
    return d;
  }();
  return m;
}

void TrailRenderer::sample(double now) {
  // A negative time counts as zero, which still keeps points dropped at this very moment.
  const double keep = std::max(0.0f, time);
  // Expiry runs before the emitting check, so a trail that has stopped emitting still shrinks.
  // remove_if keeps the order of the remaining points.
  points_.erase(std::remove_if(points_.begin(), points_.end(),
                               [&](const Point& p) { return now - p.time > keep; }),
                points_.end());
  if (!emitting) return;
  const Vec3 here = transform().position();
  // Distance is measured from the last kept point, not the last frame, so slow movement adds up:
  // at 0.04 a frame and a minimum of 0.1, a point drops on the third frame. With no points left,
  // one is dropped even if the object stands still.
  if (points_.empty() || distance(points_.back().position, here) >= minVertexDistance)
    points_.push_back({here, now});
}

Bounds TrailRenderer::bounds() const {
  Bounds b{transform().position(), {}};
  for (const Point& p : points_) b.encapsulate(p.position);
  // Pads by half the larger width on each axis, since the band reaches that far to either side of
  // its centre line.
  float w = std::fmax(startWidth, endWidth) * 0.5f;
  b.extents += Vec3{w, w, w};
  return b;
}

void TrailRenderer::collect(DrawSink& sink) {
  sample(sink.time);
  // Newest first, from the object itself back to the oldest point.
  std::vector<Vec3> pts;
  pts.reserve(points_.size() + 1);
  const Vec3 here = transform().position();
  pts.push_back(here);
  // Skips points that coincide with the previous one, which would give a segment with no
  // direction. A point that sample has just dropped sits exactly at the object and is left out
  // here.
  for (auto it = points_.rbegin(); it != points_.rend(); ++it)
    if (distance(it->position, pts.back()) > 1e-5f) pts.push_back(it->position);
  // A still object yields only its own position, and a band needs two points.
  if (pts.size() < 2) return;
  sink.beginStream();
  BandStyle style{startWidth, endWidth, startColor, endColor, textureMode};
  if (buildBand(sink, pts, style) > 0)
    sink.drawStream(drawnMaterial(), *this, DrawRecord::Kind::Trail);
}

}  // namespace eng
