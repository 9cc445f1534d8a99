#pragma once
// Base of everything the renderer draws from the scene: mesh, sprite, line, trail and
// particle renderers. It holds the material and the place in the shared sorting order
// (sorting_layers.h). Opaque meshes ignore sorting; everything else draws by it.
#include <memory>
#include <string>

#include "engine/assets/fields.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"

namespace eng {

class DrawSink;

class RenderComponent : public Component {
 public:
  RenderComponent() { setHooks(0); }
  static void describe(Fields<RenderComponent>& f);

  // The material drawn with; shared with every renderer that uses the same one. Null draws
  // with the renderer type's default material.
  Material* sharedMaterial() const { return current().get(); }
  std::shared_ptr<Material> sharedMaterialPtr() const { return current(); }
  void setSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own material: the first call copies the shared one (or the default) and
  // the renderer draws with the copy from then on, so changes stay with this renderer.
  Material& material();
  // Same as setSharedMaterial: the next material() call makes a fresh copy of it.
  void setMaterial(std::shared_ptr<Material> m) { setSharedMaterial(std::move(m)); }
  // The material that will be drawn: the renderer's, else the type's default.
  const Material& drawnMaterial() const;

  const std::string& sortingLayerName() const { return sortingLayerName_; }
  void setSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
  // The layer's value in the engine's table (0 for "Default" and unknown names).
  int sortingLayerValue() const;
  int sortingOrder() const { return sortingOrder_; }
  void setSortingOrder(int order) { sortingOrder_ = order; }

  // World-space bounds of what it draws (empty at the object's position when nothing).
  virtual Bounds bounds() const;
  // Adds this frame's geometry (the renderer calls it for enabled renderers of active
  // objects the camera sees).
  virtual void collect(DrawSink& sink) = 0;

 protected:
  // The material used when none is set (lit white for meshes, sprite, particles...).
  virtual const std::shared_ptr<Material>& defaultMaterial() const;

  Asset<Material> material_;
  std::shared_ptr<Material> instance_;
  std::string sortingLayerName_ = "Default";
  int sortingOrder_ = 0;

 private:
  const std::shared_ptr<Material>& current() const {
    return instance_ ? instance_ : material_.value;
  }
};

}  // namespace eng
