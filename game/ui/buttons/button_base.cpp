/*
 * Registers one click listener on the object's button at creation and removes that same listener
 * at destruction, whichever subclass handles the click.
 */
#include "game/ui/buttons/button_base.h"

#include "engine/core/game_object.h"

void ButtonBase::describe(eng::Fields<ButtonBase>& f) {
  f.method("OnClick", &ButtonBase::OnClick);
}

void ButtonBase::awake() {
  btn.reset(getComponent<eng::Button>());
  if (eng::Button* b = btn.get()) b->onClick.add(this, &ButtonBase::clicked);
}

void ButtonBase::onDestroy() {
  if (eng::Button* b = btn.get()) b->onClick.remove(this, &ButtonBase::clicked);
}
