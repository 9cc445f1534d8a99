/*
 * Decides which material a renderer draws with: its private copy if material() has made one, else
 * the assigned one, else the type's default.
 */
#include "engine/render/render_component.h"

#include "engine/core/game_object.h"
#include "engine/render/sorting_layers.h"

namespace eng {

void RenderComponent::describe(Fields<RenderComponent>& f) {
  f.field("material", &RenderComponent::material_)
      .field("sortingLayerName", &RenderComponent::sortingLayerName_)
      .field("sortingOrder", &RenderComponent::sortingOrder_);
}

void RenderComponent::setSharedMaterial(std::shared_ptr<Material> m) {
  material_.value = std::move(m);
  // The path belonged to the replaced material; left in place, it would name a different one than
  // the value.
  material_.path.clear();
  // Drops the private copy, which would otherwise still win in current().
  instance_.reset();
}

Material& RenderComponent::material() {
  if (!instance_) {
    const auto& src = current();
    instance_ = std::make_shared<Material>(src ? *src : *defaultMaterial());
  }
  return *instance_;
}

const Material& RenderComponent::drawnMaterial() const {
  const auto& m = current();
  return m ? *m : *defaultMaterial();
}

int RenderComponent::sortingLayerValue() const {
  return sortingLayers(engine()).value(sortingLayerName_);
}

Bounds RenderComponent::bounds() const {
  return {transform().position(), {}};
}

const std::shared_ptr<Material>& RenderComponent::defaultMaterial() const {
  // Built on the first call and then shared, so material() copies it before handing out something
  // changeable.
  static const std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>("unlit");
    d->setName("Default-Unlit");
    return d;
  }();
  return m;
}

}  // namespace eng
