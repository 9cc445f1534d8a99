#include "game/actors/man.h"

#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/actors/door.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/tag_layer.h"
#include "game/ui/buttons/vibration.h"

namespace {

constexpr double kWinDelay = 1.5;
constexpr double kFailDelay = 2.0;

// The level's controller, looked up when the outcome is due: a hero may outlive a
// controller swap, and a fixture scene may have none.
GameController* controllerOf(eng::Engine& engine) {
  return engine.findObjectOfType<GameController>();
}

// How far past his side a face counts as in his way, and below his feet as ground.
constexpr float kFaceReach = 0.05f;
constexpr float kGroundReach = 0.1f;

// Running into a face with nothing under his feet, the friction of his push would hold him
// up on it: he must fall instead. On the ground he keeps pushing, so he still shoves crates.
bool againstAFaceInTheAir(eng::Engine& engine, const eng::Collider& body, float dir) {
  const eng::Bounds b = body.bounds();
  const uint32_t solid = eng::Physics::allBut(engine, {TagLayer::LAYER_MAN, TagLayer::LAYER_MONEY});
  eng::RaycastHit hit;
  if (!eng::Physics::raycast(engine, b.center, {dir, 0, 0}, hit, b.extents.x + kFaceReach, solid,
                             eng::QueryTriggers::Ignore))
    return false;
  // Ground under any part of him: on an edge he stands on his rim.
  for (float side : {-1.0f, 0.0f, 1.0f}) {
    const eng::Vec3 from = b.center + eng::Vec3{side * b.extents.x, 0, 0};
    if (eng::Physics::raycast(engine, from, {0, -1, 0}, hit, b.extents.y + kGroundReach, solid,
                              eng::QueryTriggers::Ignore))
      return false;
  }
  return true;
}

}  // namespace

Man::Man() {
  setHooks(0);
}

void Man::describe(eng::Fields<Man>& f) {
  f.field("moveSpeed", &Man::moveSpeed);
  f.field("blood", &Man::blood);
  f.field("animator", &Man::animator);
  f.field("rb", &Man::rb);
  f.field("hasStartEscape", &Man::hasStartEscape);
  f.field("win", &Man::win);
  f.field("pathIndex", &Man::pathIndex);
  f.method("Escape", &Man::Escape);
}

// Overwrites whatever the described fields held with the components of this object, so later code
// works on the hero's own body.
void Man::awake() {
  animator = getComponent<eng::Animator>();
  rb = getComponent<eng::Rigidbody>();
}

void Man::Escape() {
  if (hasStartEscape) return;
  hasStartEscape = true;
  startRoutine(kEscapeRoutine, realEscape());
}

// The index is copied before Escape so the first leg already heads for the right waypoint. A null
// or still waiting `other` leaves this hero waiting too.
void Man::copyStatusFromOther(Man* other) {
  if (!other || !other->hasStartEscape) return;
  pathIndex = other->pathIndex;
  Escape();
}

eng::Routine Man::realEscape() {
  if (eng::Animator* a = animator.get()) a->setTrigger("Run");

  std::vector<eng::Ref<eng::GameObject>> path;
  if (eng::GameObject* runPath = engine().find(kRunPathName)) {
    for (eng::Transform* c : runPath->transform().children()) path.emplace_back(&c->gameObject());
  }
  if (path.empty()) co_return;
  const int32_t count = static_cast<int32_t>(path.size());

  // Legs that ended without waiting a frame; a whole lap of them means every waypoint sits at
  // the hero's x, so the loop waits a frame instead of spinning forever.
  int32_t instantLegs = 0;
  for (;;) {
    if (pathIndex < 0 || pathIndex >= count) {
      if (win) {
        if (eng::Rigidbody* body = rb.get()) {
          eng::Vec3 v = body->velocity();
          body->setVelocity({0.0f, v.y, v.z});
        }
        co_return;
      }
      pathIndex = ((pathIndex % count) + count) % count;
    }

    eng::GameObject* point = path[static_cast<size_t>(pathIndex)].get();
    if (!point) {
      eng::logError("kvt Man: waypoint {} of {} is gone; the hero stops", pathIndex, kRunPathName);
      co_return;
    }
    const float targetX = point->transform().position().x;
    const float diffX = targetX - transform().position().x;
    transform().setEulerAngles({0.0f, diffX >= 0 ? 90.0f : -90.0f, 0.0f});

    bool waited = false;
    while (diffX * (targetX - transform().position().x) > 0) {
      eng::Rigidbody* body = rb.get();
      if (!body) co_return;
      eng::Vec3 v = body->velocity();
      const float dir = diffX >= 0 ? 1.0f : -1.0f;
      const eng::Collider* shape = getComponent<eng::Collider>();
      const bool hangs = shape && againstAFaceInTheAir(engine(), *shape, dir);
      body->setVelocity({hangs ? 0.0f : dir * moveSpeed, v.y, v.z});
      waited = true;
      co_await eng::nextFrame();
    }
    ++pathIndex;

    instantLegs = waited ? 0 : instantLegs + 1;
    if (instantLegs >= count) {
      instantLegs = 0;
      co_await eng::nextFrame();
    }
  }
}

// The routine stops first so that nothing steers the hero any more. Without collider and body he
// stays where he died, in the pose the disabled animator left.
void Man::Die(bool showBlood) {
  stopRoutine(kEscapeRoutine);
  if (eng::Animator* a = animator.get()) a->setEnabled(false);
  if (auto* col = getComponent<eng::Collider>()) col->setEnabled(false);
  if (eng::Rigidbody* body = rb.get()) engine().destroy(body);
  // Cleared at once, so later readers of rb find no body, whenever the destruction takes effect.
  rb.reset();
  if (eng::GameObject* b = blood.get()) b->setActive(showBlood);
  dead_ = true;
  Vibration::vibrateShortStrong();
  engine().timers().after(
      kFailDelay,
      [this] {
        if (GameController* gc = controllerOf(engine())) gc->onFail();
      },
      this);
}

void Man::onTriggerEnter(eng::Collider& other) {
  eng::GameObject& door = other.gameObject();
  if (!door.compareTag(TagLayer::TAG_DOOR)) return;
  win = true;
  if (eng::Animator* a = animator.get()) a->setTrigger("Win");
  if (auto* d = door.getComponent<Door>()) d->onWin(&gameObject());
  Vibration::vibrateShortStrong();
  // Stopped before the velocity is zeroed; a routine still running would set him moving again on
  // its next frame.
  stopRoutine(kEscapeRoutine);
  if (eng::Rigidbody* body = rb.get()) body->setVelocity({0.0f, 0.0f, 0.0f});
  engine().timers().after(
      kWinDelay,
      [this] {
        if (GameController* gc = controllerOf(engine())) gc->onWin();
      },
      this);
}

// The cast is unchecked: `copy` must be a Man. Only the death flag is carried over, not the
// progress of the run.
void Man::copySliceStateTo(eng::Component& copy) const {
  static_cast<Man&>(copy).dead_ = dead_;
}
