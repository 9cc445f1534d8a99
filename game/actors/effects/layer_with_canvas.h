#pragma once
// Sorting helpers that lift UI pieces, particles, sprites and trails just above a canvas.
#include <cstdint>
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"

// Gives its object a canvas of its own sorted `order` above baseCanvas.
class CanvasLayerWithCanvas : public eng::Component {
 public:
  CanvasLayerWithCanvas() { setHooks(0); }
  static void describe(eng::Fields<CanvasLayerWithCanvas>& f);
  void start() override;
  void updateLayer();

  eng::Ref<eng::Canvas> baseCanvas;
  int32_t order = 1;
  bool updateLayerOnStart = true;
};

// Sorts the object's particle renderer `order` above baseCanvas.
class ParticalLayerWithCanvas : public eng::Component {
 public:
  ParticalLayerWithCanvas() { setHooks(0); }
  static void describe(eng::Fields<ParticalLayerWithCanvas>& f);
  void start() override;
  void updateLayer();

  eng::Ref<eng::Canvas> baseCanvas;
  int32_t order = 1;
  bool updateLayerOnStart = true;
};

// Sorts the object's sprite renderer `order` above baseCanvas, at its first frame.
class SpriteLayerWithCanvas : public eng::Component {
 public:
  SpriteLayerWithCanvas() { setHooks(0); }
  static void describe(eng::Fields<SpriteLayerWithCanvas>& f);
  void start() override;

  eng::Ref<eng::Canvas> baseCanvas;
  int32_t order = 1;
};

// Puts the object's trail renderer on a sorting layer and order, at its first frame.
class TrailLayer : public eng::Component {
 public:
  TrailLayer() { setHooks(0); }
  static void describe(eng::Fields<TrailLayer>& f);
  void start() override;

  int32_t sortingOrder = 0;
  std::string layerName = "Default";
};
