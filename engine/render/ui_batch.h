#pragma once
// How the UI hands its geometry to the renderer. Each frame the renderer asks every
// registered UiDrawSource to fill a UiBatch: one draw list per canvas that sorts on its own,
// each with its sorting layer value and order, and its quads in drawing order (later quads
// over earlier ones). The renderer draws the lists among sprites, particles, trails and
// transparent meshes in the shared order of (sorting layer, sorting order, submission); see
// sorting_layers.h. At equal layer and order a canvas draws over world effects, because the
// renderer collects the UI after the scene.
//
// Coordinates are screen pixels: origin at the bottom-left, y up, the size of
// Renderer::screenSize() (a virtual 1080 x 1920 in headless runs). No depth test: a quad
// covers whatever drew before it.
//
// The null backend does everything but issue GL (sorting, batching and counting), so UI code
// runs the same headless.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/sorting_layers.h"

namespace eng {

class Texture;

struct UiVertex {
  Vec2 position;  // screen pixels
  Vec2 uv;        // texture coordinates, (0, 0) bottom-left of the texture (texture.h)
  Color color = Color::white();  // multiplies the texture's colour; straight alpha
};

// Four corners in the order bottom-left, top-left, top-right, bottom-right (any convex
// quad; a triangle repeats a corner). Drawn as the triangles 0-1-2 and 0-2-3.
struct UiQuad {
  UiVertex v[4];
  // Null draws plain colour. The texture must stay alive until the frame has been drawn
  // (the end of the renderer's render phase).
  const Texture* texture = nullptr;
  // When set, only the part inside `clip` (screen pixels) is drawn: masks clip to a
  // rectangle, like a scissor.
  bool clipped = false;
  Rect clip;

  // An axis-aligned rectangle with one colour and the uv rectangle `uvRect` (x, y, w, h).
  static UiQuad rect(const Rect& screen, Color color, const Texture* texture = nullptr,
                     const Rect& uvRect = {0, 0, 1, 1});
};

// The quads of one canvas (a root canvas or one that overrides sorting).
struct UiDrawList {
  int sortingLayer = 0;  // SortingLayers::value of the canvas's layer name
  int sortingOrder = 0;
  std::vector<UiQuad> quads;
};

// One frame of UI geometry. Filled by the sources, drawn and emptied by the renderer.
class UiBatch {
 public:
  // Starts the next canvas's list; quads added after it belong to it.
  UiDrawList& beginCanvas(int sortingLayer, int sortingOrder);
  // Adds to the current list (a list at layer 0, order 0 is started when there is none).
  void add(const UiQuad& quad);

  const std::vector<UiDrawList>& lists() const { return lists_; }
  std::vector<UiDrawList>& lists() { return lists_; }
  size_t quadCount() const;
  void clear();

 private:
  std::vector<UiDrawList> lists_;
};

// Implemented by the UI: lays out and submits its canvases when the renderer draws a frame
// (in the render phase, after every scene hook of the frame). Register it with
// Renderer::addUiSource; it must outlive its registration (remove it before it dies).
class UiDrawSource {
 public:
  virtual ~UiDrawSource() = default;
  virtual void submitUi(UiBatch& batch) = 0;
};

}  // namespace eng
