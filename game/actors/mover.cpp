/*
 * Chains one linear tween per leg: completion advances index, wraps it and calls move for the
 * next. An empty path, a missing waypoint or an unusable speed ends the chain, because no further
 * tween is started.
 */
#include "game/actors/mover.h"

#include "engine/assets/fields.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

void Move::describe(eng::Fields<Move>& f) {
  f.field("movePath", &Move::movePath);
  f.field("moveSpeed", &Move::moveSpeed);
  f.field("index", &Move::index);
  f.method("move", &Move::move);
}

void Move::start() {
  move();
}

void Move::move() {
  if (movePath.empty()) return;
  const int32_t count = static_cast<int32_t>(movePath.size());
  if (index < 0 || index >= count) index = 0;
  eng::GameObject* point = movePath[static_cast<size_t>(index)].get();
  if (!point) {
    eng::logError("kvt Move '{}': waypoint {} of movePath is missing; it stops",
                  gameObject().name(), index);
    return;
  }
  // Written as a negation so that NaN is rejected too.
  if (!(moveSpeed > 0)) {
    eng::logError("kvt Move '{}': moveSpeed {} is not positive; it stops", gameObject().name(),
                  moveSpeed);
    return;
  }
  const eng::Vec3 target = point->transform().position();
  // Time follows distance, which keeps the speed equal on all legs: 3 units at 0.75 take 4 s.
  const double seconds = (target - transform().position()).length() / moveSpeed;
  // The callback checks this reference, since the component may be gone when the tween completes.
  eng::Ref<Move> self(this);
  engine()
      .tweens()
      .move(transform(), target, seconds)
      .setEase(eng::Ease::Linear)
      .onComplete([self] {
        Move* m = self.get();
        if (!m) return;
        if (++m->index >= static_cast<int32_t>(m->movePath.size())) m->index = 0;
        m->move();
      });
}
