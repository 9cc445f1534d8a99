#pragma once
// A polyline drawn as a flat band that turns to face the camera, its width and colour
// blended from start to end. Always sorted (sorting_layers.h).
#include <vector>

#include "engine/render/render_component.h"

namespace eng {

enum class LineTextureMode : uint8_t {
  Stretch,  // u runs 0..1 over the whole line (tile it with the material's texture scale)
  Tile,     // u counts world units along the line
};

class LineRenderer : public RenderComponent {
 public:
  static void describe(Fields<LineRenderer>& f);

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Growing adds points at the origin; shrinking drops the last ones.
  void setPositionCount(int n);
  Vec3 getPosition(int i) const;
  // Out-of-range indices are ignored.
  void setPosition(int i, Vec3 p);
  const std::vector<Vec3>& positions() const { return positions_; }
  void setPositions(std::vector<Vec3> p) { positions_ = std::move(p); }

  // Points are world positions when set, else in the object's own space.
  bool useWorldSpace = true;
  float startWidth = 1.0f;
  float endWidth = 1.0f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  LineTextureMode textureMode = LineTextureMode::Stretch;
  // The last point joins the first.
  bool loop = false;

  // The points in world space.
  std::vector<Vec3> worldPositions() const;
  Bounds bounds() const override;
  void collect(DrawSink& sink) override;

 protected:
  const std::shared_ptr<Material>& defaultMaterial() const override;

 private:
  std::vector<Vec3> positions_{{0, 0, 0}, {0, 0, 1}};
};

// Width, colour and texture coordinates of a band, blended by the fraction of its length.
struct BandStyle {
  float startWidth = 1, endWidth = 1;
  Color startColor = Color::white(), endColor = Color::white();
  LineTextureMode textureMode = LineTextureMode::Stretch;
};
// Adds a camera-facing band through `points` (world) to the sink's stream (lines and
// trails); returns the triangles added.
int buildBand(DrawSink& sink, const std::vector<Vec3>& points, const BandStyle& style);

}  // namespace eng
