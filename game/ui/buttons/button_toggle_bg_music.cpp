/*
 * Copies the stored music setting into isOn once the base has taken the image, which the redraw
 * needs.
 */
#include "game/ui/buttons/button_toggle_bg_music.h"

#include "game/data/pref_manager.h"

void ButtonToggleBgMusic::start() {
  ButtonToggle::start();
  isOn = PrefManager::isBgMusiceEnable();
  UpdateButtons();
}

void ButtonToggleBgMusic::onToggle() {
  PrefManager::setBgMusiceEnable(isOn);
}
