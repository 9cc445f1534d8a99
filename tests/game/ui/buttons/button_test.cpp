/*
 * Presses UI buttons in code and checks that the click reaches the component beside them, and that
 * switches keep their picture, their stored setting and the sound in step. make() builds an object
 * with an image, a button and the component, then runs one frame, after which the component is
 * ready for clicks. Settings live in the stored preferences, so a test that needs a certain
 * starting value must store it before calling make().
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/audio/sound_manager.h"
#include "game/data/pref_manager.h"
#include "game/ui/buttons/button_sound.h"
#include "game/ui/buttons/button_toggle.h"
#include "game/ui/buttons/button_toggle_bg_music.h"
#include "game/ui/buttons/button_toggle_sound.h"
#include "game/ui/buttons/button_toggle_vibrate.h"
#include "tests/game/game_test.h"

namespace {

using E = MessageManager::Event;

struct CountingButton : ButtonBase {
  int clicks = 0;
  void OnClick() override { ++clicks; }
};

struct CountingToggle : ButtonToggle {
  int toggles = 0;
  void onToggle() override { ++toggles; }
};

class ButtonTest : public game::test::GameTest {
 protected:
  ButtonTest() {
    eng::Audio::install(engine, eng::Audio::Options{false, 1024});
    // Both pictures use the same white texture but are separate objects, so the tests tell them
    // apart by address.
    onSprite = std::make_shared<eng::Sprite>(eng::Texture::white());
    offSprite = std::make_shared<eng::Sprite>(eng::Texture::white());
  }
  // A button object with an image, a button and the component under test.
  template <class T>
  T* make(const char* name) {
    auto* go = engine.createObject(name);
    go->addComponent<eng::Image>();
    go->addComponent<eng::Button>();
    T* t = go->addComponent<T>();
    // Only switches have on and off pictures. They are set before the first frame, because a
    // switch bound to a setting already shows its picture in that frame.
    if constexpr (std::is_base_of_v<ButtonToggle, T>) {
      t->on.value = onSprite;
      t->off.value = offSprite;
    }
    frames(1);  // the first-frame step
    return t;
  }
  // The component's object must have a button, since the result is dereferenced without a check.
  eng::Button& button(eng::Component* c) { return *c->getComponent<eng::Button>(); }
  eng::Sprite* shown(eng::Component* c) { return c->getComponent<eng::Image>()->sprite(); }

  std::shared_ptr<eng::Sprite> onSprite, offSprite;
};

TEST_F(ButtonTest, AClickReachesTheMostDerivedOnClick) {
  auto* b = make<CountingButton>("Plain");
  button(b).press();
  button(b).press();
  EXPECT_EQ(b->clicks, 2);
  EXPECT_EQ(b->btn.get(), &button(b));
  // Without a button nothing is routed, and nothing breaks.
  auto* lone = engine.createObject("NoButton")->addComponent<CountingButton>();
  frames(1);
  EXPECT_FALSE(lone->btn);
  EXPECT_EQ(lone->clicks, 0);
}

TEST_F(ButtonTest, TheSoundButtonClicksOnlyWhileSoundIsOn) {
  auto* b = make<ButtonSound>("Sound");
  // Sound has not been turned on yet, so this press must stay silent. The second press differs
  // only in the setting, which shows that it is read at each click.
  button(b).press();
  EXPECT_FALSE(SoundManager::Instance()->audioSource->isPlaying());
  PrefManager::setSoundEnable(true);
  button(b).press();
  EXPECT_TRUE(SoundManager::Instance()->audioSource->isPlaying());
}

TEST_F(ButtonTest, SettingIsOnChangesThePictureButStoresAndCallsNothing) {
  auto* t = make<CountingToggle>("Toggle");
  EXPECT_EQ(shown(t), nullptr) << "the plain switch shows nothing until told";
  t->setIsOn(true);
  EXPECT_TRUE(t->IsOn());
  EXPECT_EQ(shown(t), onSprite.get());
  EXPECT_EQ(t->toggles, 0);
  // The press raises the count to one and the direct Toggle() below to two; the earlier setIsOn
  // added nothing.
  button(t).press();
  EXPECT_FALSE(t->IsOn());
  EXPECT_EQ(shown(t), offSprite.get());
  t->Toggle();
  EXPECT_EQ(t->toggles, 2);
  EXPECT_EQ(shown(t), onSprite.get());
}

TEST_F(ButtonTest, TheMusicSwitchClickedTwiceReturnsAndPublishesTwice) {
  int published = 0;
  MessageManager::instance().Subscribe(E::MUSIC_STATUS_CHANGE,
                                       MessageManager::funsig(&published, [&] { ++published; }));
  SoundManager::Instance();  // as every level scene makes sure of
  auto* t = make<ButtonToggleBgMusic>("Music");
  EXPECT_FALSE(t->IsOn()) << "a fresh install's music is off";
  EXPECT_EQ(shown(t), offSprite.get());
  button(t).press();
  EXPECT_TRUE(PrefManager::isBgMusiceEnable());
  // No frame runs between the press and this check, so the music must start during the click
  // itself.
  EXPECT_TRUE(SoundManager::Instance()->bgAudioSource->isPlaying()) << "the music follows";
  button(t).press();
  EXPECT_FALSE(PrefManager::isBgMusiceEnable());
  EXPECT_FALSE(t->IsOn());
  // Off to on and back again ends where it began, but each change has to be announced.
  EXPECT_EQ(published, 2);
}

TEST_F(ButtonTest, EachSwitchShowsAndStoresItsOwnSetting) {
  // Stored before the switch is made, so that it comes up on.
  PrefManager::setSoundEnable(true);
  auto* sound = make<ButtonToggleSound>("SoundSwitch");
  auto* vibrate = make<ButtonToggleVibrate>("VibrateSwitch");
  EXPECT_TRUE(sound->IsOn());
  EXPECT_TRUE(vibrate->IsOn()) << "vibration starts on";
  EXPECT_EQ(shown(vibrate), onSprite.get());
  button(sound).press();
  EXPECT_FALSE(PrefManager::isSoundEnable());
  EXPECT_TRUE(PrefManager::isVibrateEnable()) << "the other setting is untouched";
  button(vibrate).press();
  EXPECT_FALSE(PrefManager::isVibrateEnable());
  // Reads the stored number directly. The fallback of -1 would show that nothing had been written,
  // which a plain false could not.
  EXPECT_EQ(store->getInt("VibrateEnable", -1), 0);
  // Turns the switch on while the setting is off, so a stray write to the store would be seen.
  vibrate->setIsOn(true);
  EXPECT_FALSE(PrefManager::isVibrateEnable()) << "IsOn from code stores nothing";
}

}  // namespace
