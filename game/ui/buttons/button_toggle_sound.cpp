/*
 * Loads the stored sound setting after the base start, because UpdateButtons draws nothing without
 * the image taken there.
 */
#include "game/ui/buttons/button_toggle_sound.h"

#include "game/data/pref_manager.h"

void ButtonToggleSound::start() {
  ButtonToggle::start();
  isOn = PrefManager::isSoundEnable();
  UpdateButtons();
}

void ButtonToggleSound::onToggle() {
  PrefManager::setSoundEnable(isOn);
}
