/*
 * Loads the stored vibration setting between taking the image and redrawing; a flip writes isOn
 * back.
 */
#include "game/ui/buttons/button_toggle_vibrate.h"

#include "game/data/pref_manager.h"

void ButtonToggleVibrate::start() {
  ButtonToggle::start();
  isOn = PrefManager::isVibrateEnable();
  UpdateButtons();
}

void ButtonToggleVibrate::onToggle() {
  PrefManager::setVibrateEnable(isOn);
}
