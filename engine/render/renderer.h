#pragma once
// The render phase of the frame: finds the main camera, collects every enabled renderer
// component of the active scene and the UI's draw lists, and draws them. Opaque 3D geometry
// draws first (depth-tested); then everything sortable (transparent meshes, lines, trails,
// sprites, particles, UI canvases) in the order of sorting_layers.h.
//
// Two backends: GL (OpenGL 3.3 core, or GLES 3.0, in a Window's context) and null (no GL:
// the same traversal, sorting, geometry building and batching, so headless runs and benches
// exercise the whole path). The GL backend needs its window's context current.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/ui_batch.h"

namespace eng {

class Window;
class RenderBackend;
class DrawSink;
struct RenderFrame;

// What the last frame drew, for tests and benches.
struct RenderStats {
  int opaqueDraws = 0;    // opaque mesh draws
  int sortableItems = 0;  // sortable items (each renderer or canvas list counts once)
  int drawCalls = 0;      // backend draw calls after batching
  int uiQuads = 0;
  int particles = 0;
  int64_t triangles = 0;
  bool cameraFound = false;
};

// One sortable item of the last frame, in drawing order.
struct DrawRecord {
  enum class Kind { Mesh, Line, Trail, Sprite, Particles, Canvas };
  Kind kind = Kind::Mesh;
  SortKey key;
  // The renderer's object (null for canvases, which come from the UI).
  const GameObject* object = nullptr;
  // Canvases: the index of the list in the frame's UiBatch.
  int uiList = -1;
};

// The pixels of a frame read back from the GL backend, top row first, RGBA8.
struct FrameImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

class Renderer : public EngineModule {
 public:
  enum class Backend { Null, GL };

  // Null: no window needed. GL: `window` must have a GL context (Window::create with GL).
  explicit Renderer(Backend backend = Backend::Null, Window* window = nullptr);
  ~Renderer() override;

  // A renderer for the engine's mode: GL on `window` when there is one, else null.
  static std::unique_ptr<Renderer> create(Engine& engine, Window* window);

  void render(Engine& engine) override;

  Backend backend() const { return backendKind_; }
  // The drawable size in pixels: the window's, else the virtual screen.
  Vec2 screenSize() const;
  // The virtual screen of runs without a window (tests lay out at other sizes).
  void setVirtualScreenSize(Vec2 size) { virtualSize_ = size; }

  SortingLayers& sortingLayers() { return sortingLayers_; }

  // UI sources are asked for their draw lists once per frame, in registration order.
  void addUiSource(UiDrawSource* source);
  void removeUiSource(UiDrawSource* source);

  // Lighting of the lit shader: ambient colour; the first enabled Light component gives the
  // direction, else the default below.
  Color ambient() const { return ambient_; }
  void setAmbient(Color c) { ambient_ = c; }

  const RenderStats& stats() const { return stats_; }
  // The sortable items of the last frame in drawing order.
  const std::vector<DrawRecord>& lastSortedItems() const { return records_; }
  // The UI geometry of the last frame (kept until the next).
  const UiBatch& lastUiBatch() const { return ui_; }
  // Everything the backend was handed last frame (render_frame.h): geometry and draw calls.
  const RenderFrame& frameData() const { return *frame_; }

  // GL: read the frame of every render back into memory (for screenshots). Off by default:
  // the read-back stalls the GPU.
  void setKeepLastFrame(bool keep) { keepLastFrame_ = keep; }
  // The last frame read back (empty before one was).
  const FrameImage& lastFrame() const { return lastFrame_; }
  // Writes the last frame as a PNG; false with `error` set when there is none (null backend,
  // keepLastFrame off, no frame yet) or the file cannot be written.
  bool writeScreenshot(const std::string& file, std::string* error = nullptr) const;

 private:
  void buildFrame(Engine& engine, RenderFrame& frame);

  Backend backendKind_;
  Window* window_;
  std::unique_ptr<RenderBackend> backend_;
  std::unique_ptr<RenderFrame> frame_;
  std::unique_ptr<DrawSink> sink_;
  Vec2 virtualSize_;
  SortingLayers sortingLayers_;
  std::vector<UiDrawSource*> uiSources_;
  UiBatch ui_;
  Color ambient_{0.35f, 0.35f, 0.4f, 1};
  RenderStats stats_;
  std::vector<DrawRecord> records_;
  bool keepLastFrame_ = false;
  FrameImage lastFrame_;
};

// Writes RGBA8 pixels (top row first) as a PNG; false with `error` on failure.
bool writePng(const std::string& file, int width, int height, const uint8_t* rgba,
              std::string* error = nullptr);

}  // namespace eng
