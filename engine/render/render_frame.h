#pragma once
// What the renderer hands its backend for one frame: camera and light, one stream of
// per-frame geometry (lines, trails, particles, sprites, UI), and the draw calls in order.
// Internal to engine/render.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {

class Material;
class Mesh;
class Texture;

struct StreamVertex {
  Vec3 position;  // world space (screen pixels, z = 0, for UI)
  Vec3 normal;    // lit meshes: normal; stretched particles and lines: the side direction
  Vec2 uv;
  Color color;
};

struct DrawCall {
  // A mesh drawn with `model`, or a range of the frame's stream.
  const Mesh* mesh = nullptr;
  Mat4 model;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  // Null for UI quads, which draw with the built-in UI shader and `texture`.
  const Material* material = nullptr;
  const Texture* texture = nullptr;
  bool screenSpace = false;  // UI: pixel projection, no depth test
  bool scissor = false;
  Rect scissorRect;
};

struct RenderFrame {
  Vec2 size;  // pixels
  bool hasCamera = false;
  Color clearColor{0, 0, 0, 1};
  Mat4 view, projection, viewProjection;
  Vec3 cameraPosition;
  double time = 0;                         // game seconds, for scrolling textures
  Vec3 lightDirection{0.3f, -0.8f, 0.5f};  // the direction light travels, unit length
  Color lightColor{1, 1, 1, 1};
  Color ambient{0.35f, 0.35f, 0.4f, 1};
  std::vector<StreamVertex> vertices;
  std::vector<uint32_t> indices;
  // Opaque meshes first, then the sortable draws in order.
  std::vector<DrawCall> calls;

  void clear() {
    hasCamera = false;
    vertices.clear();
    indices.clear();
    calls.clear();
  }
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void draw(const RenderFrame& frame) = 0;
  // Reads the frame just drawn (before the swap); false when the backend has no pixels.
  virtual bool readPixels(int width, int height, std::vector<uint8_t>& rgbaTopFirst) {
    (void)width;
    (void)height;
    (void)rgbaTopFirst;
    return false;
  }
};

std::unique_ptr<RenderBackend> makeNullBackend();
// Null with `error` set when the GL context lacks what the renderer needs.
std::unique_ptr<RenderBackend> makeGlBackend(bool gles, std::string* error);

}  // namespace eng
