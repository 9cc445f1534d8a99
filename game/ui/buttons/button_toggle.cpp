/*
 * Keeps the isOn flag and the picture in step: both setIsOn and Toggle redraw after changing the
 * flag.
 */
#include "game/ui/buttons/button_toggle.h"

#include "engine/core/game_object.h"

void ButtonToggle::describe(eng::Fields<ButtonToggle>& f) {
  f.base<ButtonBase>();
  f.field("on", &ButtonToggle::on);
  f.field("off", &ButtonToggle::off);
  f.field("isOn", &ButtonToggle::isOn);
  f.method("Toggle", &ButtonToggle::Toggle);
}

void ButtonToggle::start() {
  ButtonBase::start();
  img.reset(getComponent<eng::Image>());
}

void ButtonToggle::UpdateButtons() {
  if (eng::Image* image = img.get()) image->setSprite(isOn ? on.value : off.value);
}

void ButtonToggle::setIsOn(bool value) {
  isOn = value;
  UpdateButtons();
}

// The hook runs last, so an override of onToggle already reads the new value from isOn.
void ButtonToggle::Toggle() {
  isOn = !isOn;
  UpdateButtons();
  onToggle();
}
