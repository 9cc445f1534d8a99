/*
 * Subscribes to the language event in awake and runs the same handler once by hand, because the
 * event only fires on later switches.
 */
#include "game/localization/localization_image.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "game/localization/localization_manager.h"

void LocalizationImage::describe(eng::Fields<LocalizationImage>& f) {
  f.field("key", &LocalizationImage::key);
  f.method("setLocalizeImage", &LocalizationImage::setLocalizeImage);
}

void LocalizationImage::awake() {
  LocalizationManager::Instance().onLanguageChanged.add(this, &LocalizationImage::setLocalizeImage);
  setLocalizeImage();
}

void LocalizationImage::onDestroy() {
  // Uses existing() because Instance() would create a manager, and load its texts, just to
  // unsubscribe from it.
  if (auto* m = LocalizationManager::existing())
    m->onLanguageChanged.remove(this, &LocalizationImage::setLocalizeImage);
}

void LocalizationImage::setLocalizeImage() {
  if (auto* image = getComponent<eng::Image>()) {
    image->setSprite(LocalizationManager::Instance().getLocalizeSprite(key));
    // Comes after setSprite, since the native size is taken from the picture now set.
    image->setNativeSize();
  }
}
