/*
 * Registers setLocalizeText for language switches in awake and calls it once directly, so the text
 * is right before any switch happens. An unknown key blanks the text.
 */
#include "game/localization/localization_text.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/localization/localization_manager.h"

void LocalizationText::describe(eng::Fields<LocalizationText>& f) {
  f.field("key", &LocalizationText::key);
  f.method("setLocalizeText", &LocalizationText::setLocalizeText);
}

void LocalizationText::awake() {
  LocalizationManager::Instance().onLanguageChanged.add(this, &LocalizationText::setLocalizeText);
  setLocalizeText();
}

void LocalizationText::onDestroy() {
  // existing() avoids creating a manager during teardown only to remove a handler from it.
  if (auto* m = LocalizationManager::existing())
    m->onLanguageChanged.remove(this, &LocalizationText::setLocalizeText);
}

void LocalizationText::setLocalizeText() {
  if (auto* text = getComponent<eng::Text>())
    text->setText(LocalizationManager::Instance().getLocalizeString(key));
}
