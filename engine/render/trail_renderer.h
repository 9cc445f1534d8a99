#pragma once
// A band that follows its object: it drops a point whenever the object has moved
// minVertexDistance and forgets points older than `time` seconds of game time. The start
// (width, colour) is at the object, the end at the oldest point. Always sorted
// (sorting_layers.h).
#include <vector>

#include "engine/render/line_renderer.h"

namespace eng {

class TrailRenderer : public RenderComponent {
 public:
  static void describe(Fields<TrailRenderer>& f);

  float time = 5.0f;
  float minVertexDistance = 0.1f;
  float startWidth = 1.0f;
  float endWidth = 0.0f;
  Color startColor = Color::white();
  Color endColor = Color::white().withAlpha(0);
  LineTextureMode textureMode = LineTextureMode::Stretch;
  // While false no new points are dropped (the old ones still fade out).
  bool emitting = true;

  void clear() { points_.clear(); }
  // Points currently kept, the object's own position not counted.
  int positionCount() const { return static_cast<int>(points_.size()); }

  // Drops or forgets points for the object's position at game time `now` (the renderer
  // calls it every frame it draws).
  void sample(double now);

  Bounds bounds() const override;
  void collect(DrawSink& sink) override;
  void onEnable() override { clear(); }

 protected:
  const std::shared_ptr<Material>& defaultMaterial() const override;

 private:
  struct Point {
    Vec3 position;
    double time;
  };
  std::vector<Point> points_;  // oldest first
};

}  // namespace eng
