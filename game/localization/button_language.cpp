/*
 * Passes a click to the shared LocalizationManager and then reads the name back from it, so the
 * label follows the switch; a missing label is skipped.
 */
#include "game/localization/button_language.h"

#include "game/localization/localization_manager.h"

void ButtonLanguage::describe(eng::Fields<ButtonLanguage>& f) {
  f.base<ButtonBase>();
  f.field("language", &ButtonLanguage::language);
}

void ButtonLanguage::start() {
  ButtonBase::start();
  showName();
}

void ButtonLanguage::OnClick() {
  LocalizationManager::Instance().changeLanguage();
  showName();
}

void ButtonLanguage::showName() {
  if (eng::Text* t = language.get()) t->setText(LocalizationManager::Instance().getLanguageName());
}
