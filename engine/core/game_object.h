#pragma once
// An object in a scene: name, tag, layer, active flag, one Transform, components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace eng {

class GameObject : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  // Creates an active object in the running engine, as a root or under `parent`.
  static GameObject* create(std::string name, GameObject* parent = nullptr);

  Engine& engine() const { return *engine_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  // Adds a component; its awake and onEnable run now if the object is active.
  template <class T, class... A>
  T* addComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* p = c.get();
    addComponent(std::move(c));
    return p;
  }
  Component* addComponent(std::unique_ptr<Component> c);

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then descendants depth first in child order.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    visit(includeInactive, [&](const GameObject& o) {
      found = o.getComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    visit(includeInactive, [&](const GameObject& o) {
      for (T* t : o.getComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Destroys this object and its children (see Engine::destroy).
  void destroy(double delaySeconds = 0);
  // Keeps the object (its root, in fact) alive across scene loads.
  void dontDestroyOnLoad();
  bool persistent() const;
  bool destroyed() const { return destroyed_; }

  // Depth-first walk in child order; `fn` returns false to stop. Inactive subtrees are
  // skipped unless `includeInactive`.
  template <class F>
  bool visit(bool includeInactive, F&& fn) const {
    if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return true;
    if (!fn(*this)) return false;
    for (Transform* c : transform_.children())
      if (!c->gameObject().visit(includeInactive, fn)) return false;
    return true;
  }

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  void refreshActive(bool parentActive);

  Engine* engine_;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool persistent_ = false;
  bool destroyed_ = false;
  bool inScene_ = false;  // created through the engine and registered
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
  return owner_->getComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::getComponentInParent() const {
  return owner_->getComponentInParent<T>();
}

}  // namespace eng
