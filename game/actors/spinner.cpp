/*
 * Turns the object a little each frame, scaled by the frame's duration so the speed doesn't depend
 * on the frame rate.
 */
#include "game/actors/spinner.h"

#include "engine/assets/fields.h"
#include "engine/core/engine.h"

void CRotate::describe(eng::Fields<CRotate>& f) {
  f.field("speed", &CRotate::speed);
  f.field("useUnscaledTime", &CRotate::useUnscaledTime);
}

void Roate1::describe(eng::Fields<Roate1>& f) {
  f.base<CRotate>();
}

void CRotate::update() {
  const eng::Time& t = engine().time();
  const float dt = useUnscaledTime ? t.unscaledDeltaTime() : t.deltaTime();
  // At -240 and a frame of 0.02 s this turns -4.8 degrees.
  transform().rotateLocal({0.0f, 0.0f, speed * dt});
}
