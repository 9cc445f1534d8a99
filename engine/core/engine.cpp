/*
 * Drives the frame loop and owns the objects, whose lives run from createObject through waking and
 * start to a two-stage destroy. destroy() flags and unlinks at once, while processDestroys() calls
 * onDestroy and frees the memory later, so raw pointers held during a frame's hooks stay valid
 * unless destroyImmediate is used. The hook lists hold raw pointers and must be pruned before
 * anything is freed; the start queue holds Refs, which read empty by themselves.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <unordered_set>

#include "engine/assets/component_registry.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"

namespace eng {

namespace {
Engine* gCurrent = nullptr;
}

Engine* Engine::current() {
  return gCurrent;
}

Engine::Engine()
    : scenes_(*this),
      registry_(std::make_unique<ComponentRegistry>()),
      resources_(std::make_unique<Resources>()),
      settings_(std::make_unique<Settings>()) {
  // Remembered so that an engine made while another runs can hand current() back when it ends.
  previous_ = gCurrent;
  gCurrent = this;
}

// Destroying the roots is enough, since each takes its subtree along. Modules are popped from the
// back, so they end in the reverse of their registration order.
Engine::~Engine() {
  // Objects go first, so their components can still reach the modules they live in.
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->transform_.parent()) destroy(o.get());
  processDestroys();
  routines_.stopEverything();
  tweens_.killEverything();
  timers_.cancelAll();
  while (!modules_.empty()) modules_.pop_back();
  if (gCurrent == this) gCurrent = previous_;
}

GameObject* Engine::createObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* p = obj.get();
  objects_.push_back(std::move(obj));
  if (parent && !parent->destroyed_) {
    p->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&p->transform_);
    p->transform_.markDirty();
  }
  // During a build the object is only noted in built_; its inScene_ flag stays unset, so find()
  // passes over it until endBuild().
  if (buildDepth_ > 0) {
    built_.push_back(p);
  } else {
    p->inScene_ = true;
    p->refreshActive(parent ? parent->activeInHierarchy() : true);
  }
  return p;
}

void Engine::endBuild() {
  // Only the outermost close goes on: with two builds open, the first call takes the depth from 2
  // to 1 and returns. A call with no build open does nothing.
  if (buildDepth_ == 0 || --buildDepth_ > 0) return;
  std::vector<GameObject*> built;
  // Emptied before any hook runs, so a hook that opens a build of its own fills a fresh list.
  built.swap(built_);
  std::unordered_set<GameObject*> set(built.begin(), built.end());
  // Done for the whole batch first, so a hook of the first object woken can already find the last
  // one.
  for (GameObject* o : built) o->inScene_ = true;
  for (GameObject* o : built) {
    if (o->destroyed_) continue;
    Transform* parent = o->transform_.parent();
    if (parent && set.count(&parent->gameObject())) continue;  // woken with its root
    o->refreshActive(parent ? parent->gameObject().activeInHierarchy() : true);
  }
}

// A component joins one list per bit it sets: hooks of 5 put it in the update and fixed lists, 0
// in none.
void Engine::registerComponent(Component* c) {
  if (c->hooks_ & Component::kUpdate) updateList_.push_back(c);
  if (c->hooks_ & Component::kLateUpdate) lateList_.push_back(c);
  if (c->hooks_ & Component::kFixedUpdate) fixedList_.push_back(c);
}

void Engine::queueStart(Component* c) {
  // setEnabled calls this at each enabling, so both flags are needed to keep start() to one run.
  if (c->started_ || c->startQueued_) return;
  c->startQueued_ = true;
  startQueue_.emplace_back(c);
}

void Engine::runStarts() {
  // Repeats until nothing is queued, so components added by a start() get theirs in the same
  // frame.
  while (!startQueue_.empty()) {
    std::vector<Ref<Component>> queue;
    queue.swap(startQueue_);
    for (auto& r : queue) {
      Component* c = r.get();
      if (!c) continue;
      // Cleared even when start() is skipped below, so a component that is inactive now can be
      // queued again when it is next enabled.
      c->startQueued_ = false;
      if (c->started_ || !c->isActiveAndEnabled()) continue;
      c->started_ = true;
      c->start();
    }
  }
}

void Engine::runHook(std::vector<Component*>& list, Component::Hooks hook) {
  // The size is fixed up front, so components registered by a hook wait for the next pass.
  // Indexing is needed because such an addition may reallocate the list.
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->destroyed_ || !c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy_) continue;
    switch (hook) {
      case Component::kUpdate:
        c->update();
        break;
      case Component::kLateUpdate:
        c->lateUpdate();
        break;
      case Component::kFixedUpdate:
        c->fixedUpdate();
        break;
      default:
        break;
    }
  }
}

// By index: a hook may install a module on first use, which grows the list.
void Engine::eachModule(void (EngineModule::*hook)(Engine&)) {
  for (size_t i = 0; i < modules_.size(); ++i) (modules_[i].module.get()->*hook)(*this);
}

void Engine::step(Ticks realTicks) {
  int steps = time_.beginFrame(realTicks);
  // Timers and routines get the same clock readings before any hook runs, so whatever is scheduled
  // during the frame counts from one moment.
  timers_.setClocks(time_.gameTicks(), time_.realTicks());
  routines_.beginFrame(time_.frameCount(), time_.gameTicks(), time_.realTicks());

  eachModule(&EngineModule::processInput);
  runStarts();
  for (int s = 0; s < steps; ++s) {
    // Covers the hooks, the physics and the routines resumed after it, so all three see the time
    // as being inside a fixed step.
    time_.setInFixedStep(true);
    runHook(fixedList_, Component::kFixedUpdate);
    eachModule(&EngineModule::physicsStep);
    routines_.resumePhysicsPhase();
    time_.setInFixedStep(false);
  }
  runHook(updateList_, Component::kUpdate);
  routines_.resumeFramePhase();
  timers_.update(time_.gameTicks(), time_.realTicks());
  tweens_.update(time_.frameGameTicks(), time_.frameRealTicks());
  eachModule(&EngineModule::animate);
  runHook(lateList_, Component::kLateUpdate);
  routines_.resumeEndOfFramePhase();
  eachModule(&EngineModule::pump);
  // Runs before processDestroys(), so objects destroyed by a posted action are freed in this same
  // frame.
  dispatcher_.drain();
  processDestroys();
  eachModule(&EngineModule::endFrame);
  scenes_.processPending();
  eachModule(&EngineModule::render);
}

void Engine::destroySubtreeFlags(GameObject* obj) {
  obj->destroyed_ = true;
  obj->markDestroyed();
  for (auto& c : obj->components_) {
    c->destroyed_ = true;
    c->markDestroyed();
  }
  for (Transform* t : obj->transform_.children()) destroySubtreeFlags(&t->gameObject());
}

void Engine::destroy(GameObject* obj, double delaySeconds) {
  if (!obj || obj->destroyed_) return;
  if (delaySeconds > 0) {
    // The Ref reads empty if the object is destroyed before the delay is over, and the timer then
    // does nothing.
    Ref<GameObject> ref(obj);
    timers_.after(
        delaySeconds,
        [this, ref] {
          if (GameObject* o = ref.get()) destroy(o);
        },
        obj);
    return;
  }
  // It leaves the world as a deactivation would (onDisable, routines stopped), then
  // every reference to it reads empty.
  obj->destroyed_ = true;
  // With destroyed_ already set, an onDisable that destroys this object again returns early
  // instead of queueing it twice.
  obj->refreshActive(false);
  destroySubtreeFlags(obj);
  // Only the link to the parent is cut. Links to the children stay, because processDestroys()
  // walks them to find the rest of the subtree.
  if (Transform* p = obj->transform_.parent()) {
    p->removeChild(&obj->transform_);
    obj->transform_.parent_ = nullptr;
  }
  pendingDestroy_.push_back(obj);
  listsDirty_ = true;
}

void Engine::destroy(Component* c, double delaySeconds) {
  if (!c || c->destroyed_) return;
  if (delaySeconds > 0) {
    Ref<Component> ref(c);
    timers_.after(
        delaySeconds,
        [this, ref] {
          if (Component* x = ref.get()) destroy(x);
        },
        c);
    return;
  }
  // Routines and onDisable come before the flags, while references to the component still resolve.
  routines_.stopAll(c);
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->onDisable();
  }
  c->destroyed_ = true;
  c->markDestroyed();
  pendingComponentDestroy_.push_back(c);
  listsDirty_ = true;
}

// Frees everything pending, not just this object, so pointers to others destroyed earlier in the
// frame go bad here too.
void Engine::destroyImmediate(GameObject* obj) {
  destroy(obj);
  processDestroys();
}

void Engine::processDestroys() {
  // An onDestroy may destroy more; those land in the emptied lists and are handled by another
  // round.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    std::vector<Component*> comps;
    comps.swap(pendingComponentDestroy_);
    std::vector<GameObject*> objs;
    objs.swap(pendingDestroy_);

    std::unordered_set<GameObject*> dying;
    std::vector<GameObject*> order;
    for (GameObject* o : objs) {
      std::vector<GameObject*> stack{o};
      while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // An object reached twice is listed once, so its components get a single onDestroy.
        if (!dying.insert(g).second) continue;
        order.push_back(g);
        auto& kids = g->transform_.children();
        // Pushed in reverse so the stack yields them in order: for children A and B, B goes in
        // first and A comes out first, with its own subtree before B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
          stack.push_back(&(*it)->gameObject());
      }
    }
    for (Component* c : comps) {
      if (dying.count(c->owner_)) continue;  // handled with its object below
      if (c->awakened_) c->onDestroy();
    }
    for (GameObject* g : order)
      for (auto& c : g->components_)
        if (c->awakened_) c->onDestroy();

    // Drop every pointer to the dying before freeing them.
    componentsChanged();
    // Gathers components destroyed alone and those going with their objects, so one pass per hook
    // list removes both.
    std::unordered_set<Component*> freeing(comps.begin(), comps.end());
    for (GameObject* g : order)
      for (auto& c : g->components_) freeing.insert(c.get());
    auto prune = [&](std::vector<Component*>& list) {
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](Component* c) { return freeing.count(c) > 0; }),
                 list.end());
    };
    prune(updateList_);
    prune(lateList_);
    prune(fixedList_);

    // Erasing the owning pointer frees the component. This must precede the erasing of objects,
    // since it reads owner_ from components that dying objects may own.
    for (Component* c : comps) {
      if (dying.count(c->owner_)) continue;
      auto& v = c->owner_->components_;
      v.erase(std::remove_if(v.begin(), v.end(),
                             [c](const std::unique_ptr<Component>& p) { return p.get() == c; }),
              v.end());
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](const std::unique_ptr<GameObject>& o) {
                                    return dying.count(o.get()) > 0;
                                  }),
                   objects_.end());
  }
  listsDirty_ = false;
}

void Engine::destroyAllForSceneLoad() {
  // roots() returns a copy, so destroying while looping is fine. A persistent root keeps its whole
  // subtree.
  for (GameObject* r : roots())
    if (!r->persistent_) destroy(r);
  processDestroys();
}

GameObject* Engine::find(std::string_view name, bool includeInactive) const {
  // Searches in creation order, so among objects of the same name the oldest match wins.
  for (auto& o : objects_) {
    if (o->destroyed_ || !o->inScene_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    if (o->name_ == name) return o.get();
  }
  return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> Engine::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->transform_.parent()) out.push_back(o.get());
  return out;
}

int Engine::objectCount() const {
  int n = 0;
  for (auto& o : objects_)
    if (!o->destroyed_) ++n;
  return n;
}

// Over a snapshot: a hook may create or destroy objects (freed only at the end of the frame).
void Engine::eachActiveComponent(const std::function<void(Component&)>& fn) {
  std::vector<GameObject*> snapshot;
  snapshot.reserve(objects_.size());
  for (auto& o : objects_) snapshot.push_back(o.get());
  for (GameObject* o : snapshot)
    if (!o->destroyed_ && o->activeInHierarchy_)
      for (size_t i = 0; i < o->components_.size(); ++i) {
        // Read by index with the size checked each time, so fn may add components to this object,
        // and those are visited too.
        Component* c = o->components_[i].get();
        if (c->isActiveAndEnabled()) fn(*c);
      }
}

void Engine::setApplicationPaused(bool paused) {
  eachActiveComponent([paused](Component& c) { c.onApplicationPause(paused); });
}

void Engine::setApplicationFocus(bool focused) {
  eachActiveComponent([focused](Component& c) { c.onApplicationFocus(focused); });
}

void Engine::reportContentError(const std::string& message) {
  ++contentErrors_;
  logError("{}", message);
}

}  // namespace eng
