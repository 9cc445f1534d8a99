#include "game/actors/effects/destroy_on_time.h"

#include <string>

#include "engine/core/engine.h"

namespace {
eng::TimeMode modeFor(bool independent) {
  return independent ? eng::TimeMode::Real : eng::TimeMode::Game;
}
}  // namespace

void DestroyOnTime::describe(eng::Fields<DestroyOnTime>& f) {
  f.field("time", &DestroyOnTime::time);
  f.field("inDependenceTimeScale", &DestroyOnTime::inDependenceTimeScale);
}

void DestroyOnTime::awake() {
  eng::Ref<eng::GameObject> self(&gameObject());
  // The delay and clock are read here once, so changing the fields after awake does not move the
  // end.
  engine().timers().after(
      time,
      [self] {
        // The callback holds a Ref, so an object already gone by then is simply skipped.
        if (eng::GameObject* o = self.get()) o->destroy();
      },
      this, modeFor(inDependenceTimeScale));
}

void DisableOnTime::describe(eng::Fields<DisableOnTime>& f) {
  f.field("time", &DisableOnTime::time);
  f.field("inDependenceTimeScale", &DisableOnTime::inDependenceTimeScale);
}

namespace {
std::string keyOf(const DisableOnTime& c) {
  // The instance id keeps the waits of two such components apart.
  return "DisableOnTime#" + std::to_string(c.instanceId());
}
}  // namespace

void DisableOnTime::onEnable() {
  // Keyed by this component, so a re-activation replaces any wait still running.
  eng::Ref<eng::GameObject> self(&gameObject());
  engine().timers().afterKeyed(
      keyOf(*this), time,
      [self] {
        if (eng::GameObject* o = self.get()) o->setActive(false);
      },
      this, modeFor(inDependenceTimeScale));
}

void DisableOnTime::onDisable() {
  // Uses the same key as onEnable, so switching the object off early drops its pending wait.
  engine().timers().cancelKey(keyOf(*this));
}
