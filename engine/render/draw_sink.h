#pragma once
// What a renderer component hands the frame builder: mesh draws and per-frame geometry in
// the frame's stream. Internal to engine/render.
#include <cstdint>
#include <vector>

#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"

namespace eng {

class RenderComponent;

class DrawSink {
 public:
  // The camera's view, for geometry that turns to face it.
  Vec3 cameraPosition;
  Vec3 cameraForward{0, 0, 1};
  Vec3 cameraRight{1, 0, 0};
  Vec3 cameraUp{0, 1, 0};
  double time = 0;  // game seconds
  double realTime = 0;

  explicit DrawSink(RenderFrame& frame) : frame_(frame) {}

  // A mesh: opaque materials go to the opaque pass, sorted ones by the renderer's key.
  void drawMesh(const Mesh& mesh, const Mat4& model, const Material& material,
                const RenderComponent& r, DrawRecord::Kind kind);

  // Stream geometry: reserve vertices, then add triangles by index relative to `base`.
  uint32_t vertexBase() const { return static_cast<uint32_t>(frame_.vertices.size()); }
  StreamVertex* addVertices(size_t count);
  void addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    frame_.indices.insert(frame_.indices.end(), {a, b, c});
  }
  // Two triangles 0-1-2, 0-2-3 of four vertices from `base`.
  void addQuad(uint32_t base) {
    frame_.indices.insert(frame_.indices.end(),
                          {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // Marks where this renderer's stream triangles begin; drawStream draws all added since.
  void beginStream() { streamStart_ = static_cast<uint32_t>(frame_.indices.size()); }
  // Stream geometry always draws sorted. `texture` stands in for the material's "_MainTex"
  // (sprites).
  void drawStream(const Material& material, const RenderComponent& r, DrawRecord::Kind kind,
                  int particles = 0, const Texture* texture = nullptr);

  // What the builder reads back.
  struct Sorted {
    SortKey key;
    DrawRecord record;
    uint32_t firstCall = 0, callCount = 0;  // in sortedCalls
  };
  std::vector<DrawCall> opaque;
  std::vector<Sorted> sorted;
  std::vector<DrawCall> sortedCalls;
  int particles = 0;

 private:
  void add(const DrawCall& call, const RenderComponent& r, DrawRecord::Kind kind, bool sortedPass);
  void reset() {
    opaque.clear();
    sorted.clear();
    sortedCalls.clear();
    particles = 0;
    submission_ = 0;
  }

  RenderFrame& frame_;
  uint32_t streamStart_ = 0;
  uint64_t submission_ = 0;
  friend class Renderer;
};

}  // namespace eng
