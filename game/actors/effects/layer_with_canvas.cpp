/*
 * Sets the sorting layer and order of a canvas or renderer on the same object. Three of the
 * components take both from a base canvas plus an offset, and the trail one uses fixed values of
 * its own. The values are copied once and not followed, so a later change to the base canvas shows
 * only after another updateLayer call, which the sprite and trail components do not have.
 */
#include "game/actors/effects/layer_with_canvas.h"

#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"

namespace {

// Registers only the two fields the canvas-based components share; updateLayerOnStart stays with
// the callers because SpriteLayerWithCanvas has no such field.
template <class T>
void describeCanvasLayer(eng::Fields<T>& f) {
  f.field("baseCanvas", &T::baseCanvas);
  f.field("order", &T::order);
}

// False, with a line naming the object, when the base canvas is missing.
bool haveBase(const eng::Component& c, const eng::Ref<eng::Canvas>& base) {
  if (base) return true;
  eng::logError("kvt '{}': {} has no baseCanvas", c.gameObject().name(), c.typeName());
  return false;
}

}  // namespace

void CanvasLayerWithCanvas::describe(eng::Fields<CanvasLayerWithCanvas>& f) {
  describeCanvasLayer(f);
  f.field("updateLayerOnStart", &CanvasLayerWithCanvas::updateLayerOnStart);
  f.method("updateLayer", &CanvasLayerWithCanvas::updateLayer);
}

void CanvasLayerWithCanvas::start() {
  if (updateLayerOnStart) updateLayer();
}

void CanvasLayerWithCanvas::updateLayer() {
  // Checked before anything is added, so a missing base leaves the object as it was.
  if (!haveBase(*this, baseCanvas)) return;
  eng::Canvas* canvas = getComponent<eng::Canvas>();
  if (!canvas) {
    canvas = gameObject().addComponent<eng::Canvas>();
    // A raycaster is added only together with a new canvas; an object that already had a canvas
    // keeps its own setup.
    if (!getComponent<eng::GraphicRaycaster>()) gameObject().addComponent<eng::GraphicRaycaster>();
  }
  canvas->setOverrideSorting(true);
  // A base order of 10 with the default offset of 1 gives 11; a negative offset would sort below
  // the base.
  canvas->setSortingOrder(baseCanvas->sortingOrder() + order);
  canvas->setSortingLayerName(baseCanvas->sortingLayerName());
}

void ParticalLayerWithCanvas::describe(eng::Fields<ParticalLayerWithCanvas>& f) {
  describeCanvasLayer(f);
  f.field("updateLayerOnStart", &ParticalLayerWithCanvas::updateLayerOnStart);
  f.method("updateLayer", &ParticalLayerWithCanvas::updateLayer);
}

void ParticalLayerWithCanvas::start() {
  if (updateLayerOnStart) updateLayer();
}

void ParticalLayerWithCanvas::updateLayer() {
  eng::ParticleSystem* ps = getComponent<eng::ParticleSystem>();
  // An object without a particle system returns quietly; the error is logged only when the system
  // exists and the base is missing.
  if (!ps || !haveBase(*this, baseCanvas)) return;
  if (eng::ParticleSystemRenderer* r = ps->particleRenderer()) {
    r->setSortingOrder(baseCanvas->sortingOrder() + order);
    r->setSortingLayerName(baseCanvas->sortingLayerName());
  }
}

void SpriteLayerWithCanvas::describe(eng::Fields<SpriteLayerWithCanvas>& f) {
  describeCanvasLayer(f);
}

void SpriteLayerWithCanvas::start() {
  eng::SpriteRenderer* r = getComponent<eng::SpriteRenderer>();
  // The renderer is tested first, so an object without one logs nothing.
  if (!r || !haveBase(*this, baseCanvas)) return;
  r->setSortingOrder(baseCanvas->sortingOrder() + order);
  r->setSortingLayerName(baseCanvas->sortingLayerName());
}

void TrailLayer::describe(eng::Fields<TrailLayer>& f) {
  f.field("sortingOrder", &TrailLayer::sortingOrder);
  f.field("layerName", &TrailLayer::layerName);
}

void TrailLayer::start() {
  if (eng::TrailRenderer* r = getComponent<eng::TrailRenderer>()) {
    r->setSortingLayerName(layerName);
    r->setSortingOrder(sortingOrder);
  }
}
