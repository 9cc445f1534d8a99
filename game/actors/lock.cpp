#include "game/actors/lock.h"

#include "engine/assets/fields.h"
#include "engine/core/engine.h"
#include "game/actors/man.h"

void Lock::describe(eng::Fields<Lock>& f) {
  f.method("disappear", &Lock::disappear);
}

void Lock::disappear() {
  // A tool may hit the same lock again in the frame it is destroyed.
  if (gone_) return;
  gone_ = true;
  eng::Engine& e = engine();
  gameObject().destroy();
  if (Man* man = e.findObjectOfType<Man>()) man->Escape();
}
