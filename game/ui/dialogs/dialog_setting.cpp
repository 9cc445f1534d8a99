/*
 * Reads and writes the switches straight through PrefManager. Each switch handler inverts its
 * stored value and then redraws everything from the store, so the pictures show what was saved and
 * not what was clicked. The language button only hands over to LocalizationManager.
 */
#include "game/ui/dialogs/dialog_setting.h"

#include "engine/core/engine.h"
#include "engine/platform/app_info.h"
#include "game/data/pref_manager.h"
#include "game/localization/localization_manager.h"

void DialogSetting::describe(eng::Fields<DialogSetting>& f) {
  f.base<Dialog>();
  f.field("musicStatusImg", &DialogSetting::musicStatusImg);
  f.field("soundStatusImg", &DialogSetting::soundStatusImg);
  f.field("vibrateStatusImg", &DialogSetting::vibrateStatusImg);
  f.field("notificationStatusImg", &DialogSetting::notificationStatusImg);
  f.field("versionTxt", &DialogSetting::versionTxt);
  f.field("openSp", &DialogSetting::openSp);
  f.field("closeSp", &DialogSetting::closeSp);
  f.method("onClickMusic", &DialogSetting::onClickMusic);
  f.method("onClickSound", &DialogSetting::onClickSound);
  f.method("onClickVibrate", &DialogSetting::onClickVibrate);
  f.method("onClickNotification", &DialogSetting::onClickNotification);
  f.method("onClickLuanguage", &DialogSetting::onClickLuanguage);
}

void DialogSetting::start() {
  Dialog::start();
  // The first drawing uses the same method as later ones, so the pictures match the stored
  // settings from the start.
  onLuanguageChanged();
}

// Despite its name it serves as the general redraw, called on opening and after each switch. It
// only reads settings, so calling it again is harmless.
void DialogSetting::onLuanguageChanged() {
  auto show = [this](eng::Ref<eng::Image>& img, bool on) {
    // An unset picture is skipped, so a layout may leave out a status image and the others still
    // update.
    if (eng::Image* i = img.get()) i->setSprite(on ? openSp.value : closeSp.value);
  };
  show(musicStatusImg, PrefManager::isBgMusiceEnable());
  show(soundStatusImg, PrefManager::isSoundEnable());
  show(vibrateStatusImg, PrefManager::isVibrateEnable());
  show(notificationStatusImg, PrefManager::isNotificationEnable());
  // The version is passed as an argument to the localized "banben" text, so the wording around it
  // can differ by language.
  if (eng::Text* t = versionTxt.get())
    t->setText(LocalizationManager::Instance().getLocalizeStringFormat(
        "banben", eng::AppInfo(engine().settings()).version()));
}

void DialogSetting::onClickMusic() {
  // The write must come before the redraw, which reads the setting back: when music is on, false
  // is stored and closeSp is then shown. The other switches work the same way.
  PrefManager::setBgMusiceEnable(!PrefManager::isBgMusiceEnable());
  onLuanguageChanged();
}

void DialogSetting::onClickSound() {
  PrefManager::setSoundEnable(!PrefManager::isSoundEnable());
  onLuanguageChanged();
}

void DialogSetting::onClickVibrate() {
  PrefManager::setVibrateEnable(!PrefManager::isVibrateEnable());
  onLuanguageChanged();
}

void DialogSetting::onClickNotification() {
  PrefManager::setNotificationEnable(!PrefManager::isNotificationEnable());
  onLuanguageChanged();
}

void DialogSetting::onClickLuanguage() {
  LocalizationManager::Instance().changeLanguage();
}
