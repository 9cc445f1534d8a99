/*
 * Connects a component to its owner and, through it, to the engine's registry, routines and start
 * queue. Calls that go through owner_ need the component to be attached already; typeName() and
 * isActiveAndEnabled() check for that.
 */
#include "engine/core/component.h"

#include "engine/assets/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace eng {

namespace {
// Returned by reference from typeName(), so it has to outlive the call.
const std::string kEmpty;
}

Component::~Component() = default;

Transform& Component::transform() const {
  return owner_->transform();
}
Engine& Component::engine() const {
  return owner_->engine();
}

const std::string& Component::typeName() const {
  if (!typeName_ && owner_) {
    // Added from code rather than data: look the class up once.
    const TypeInfo* t = owner_->engine().registry().find(std::type_index(typeid(*this)));
    if (t) typeName_ = &t->name();
  }
  return typeName_ ? *typeName_ : kEmpty;
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

bool Component::compareTag(std::string_view tag) const {
  return owner_->compareTag(tag);
}

void Component::setEnabled(bool e) {
  if (e == enabled_) return;
  // Set before the hooks run, so onEnable already sees isActiveAndEnabled() as true. Before awake,
  // or under an inactive object, only this flag changes.
  enabled_ = e;
  if (destroyed_ || !owner_->activeInHierarchy() || !awakened_) return;
  if (e) {
    enabledCalled_ = true;
    onEnable();
    owner_->engine().queueStart(this);
  } else if (enabledCalled_) {
    // Pairs each onDisable with an earlier onEnable; a component whose onEnable never ran gets
    // none.
    enabledCalled_ = false;
    onDisable();
  }
}

RoutineHandle Component::startRoutine(Routine routine) {
  return engine().routines().start(this, {}, std::move(routine));
}
RoutineHandle Component::startRoutine(std::string name, Routine routine) {
  return engine().routines().start(this, std::move(name), std::move(routine));
}
void Component::stopRoutine(const RoutineHandle& h) {
  engine().routines().stop(h);
}
void Component::stopRoutine(std::string_view name) {
  engine().routines().stopByName(this, name);
}
void Component::stopAllRoutines() {
  engine().routines().stopAll(this);
}

}  // namespace eng
