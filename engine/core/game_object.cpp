/*
 * Keeps an object's effective active state and runs its components' hooks to match. setActive
 * leads into refreshActive, which updates this object and then its children; addComponent runs the
 * same awake, onEnable, queued start sequence for a late arrival. Hooks can call back into these
 * methods, so flags are set before each hook and checked again after it.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), transform_(this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::create(std::string name, GameObject* parent) {
  Engine* e = Engine::current();
  if (!e) {
    logError("GameObject::create('{}') with no running engine", name);
    return nullptr;
  }
  return e->createObject(std::move(name), parent);
}

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31 || layer == layer_) return;
  layer_ = layer;
  for (auto& c : components_)
    if (!c->destroyed_) c->onLayerChanged();
}

void GameObject::setActive(bool active) {
  if (destroyed_ || active == activeSelf_) return;
  activeSelf_ = active;
  Transform* p = transform_.parent();
  // A root has no parent to ask, so being in the scene stands in for an active parent.
  refreshActive(p ? p->gameObject().activeInHierarchy() : inScene_);
}

void GameObject::refreshActive(bool parentActive) {
  bool now = activeSelf_ && parentActive && inScene_ && !destroyed_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Hooks may add components or children; walk by index and re-check each.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (c->destroyed_) continue;
      if (now) {
        if (!activeInHierarchy_) break;  // an earlier hook deactivated us again
        if (!c->awakened_) {
          c->awakened_ = true;
          engine_->registerComponent(c);
          c->awake();
        }
        // awake may have disabled or destroyed the component or deactivated the object, so all of
        // it is tested again.
        if (c->enabled_ && !c->enabledCalled_ && activeInHierarchy_ && !c->destroyed_) {
          c->enabledCalled_ = true;
          c->onEnable();
          engine_->queueStart(c);
        }
      } else {
        // Routines stop before onDisable runs, and also for components that were not enabled.
        engine_->routines().stopAll(c);
        if (c->enabledCalled_) {
          c->enabledCalled_ = false;
          c->onDisable();
        }
      }
    }
  }
  // A copy, because hooks may reparent children while the loop runs; those that have left are
  // skipped by the parent check.
  std::vector<Transform*> kids = transform_.children();
  for (Transform* t : kids) {
    GameObject& g = t->gameObject();
    if (g.destroyed_ || t->parent() != &transform_) continue;
    g.refreshActive(activeInHierarchy_);
  }
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
  Component* p = c.get();
  p->owner_ = this;
  components_.push_back(std::move(c));
  engine_->componentAdded(p);
  if (activeInHierarchy_) {
    p->awakened_ = true;
    engine_->registerComponent(p);
    p->awake();
    // enabledCalled_ can already be set if awake switched the object off and on, and onEnable must
    // not run twice.
    if (p->enabled_ && activeInHierarchy_ && !p->destroyed_ && !p->enabledCalled_) {
      p->enabledCalled_ = true;
      p->onEnable();
      engine_->queueStart(p);
    }
  }
  return p;
}

void GameObject::destroy(double delaySeconds) {
  engine_->destroy(this, delaySeconds);
}

void GameObject::dontDestroyOnLoad() {
  // Only the root's flag counts, and persistent() reads it there, so moving an object under
  // another root can change its answer.
  transform_.root().gameObject().persistent_ = true;
}

bool GameObject::persistent() const {
  return const_cast<Transform&>(transform_).root().gameObject().persistent_;
}

}  // namespace eng
