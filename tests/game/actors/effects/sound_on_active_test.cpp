// Effects that appear at a moment of play sound once per appearance, through the sound
// manager and its switch.
#include "game/actors/effects/sound_on_active.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/audio.h"
#include "game/actors/coin.h"
#include "game/actors/door.h"
#include "game/audio/sound_manager.h"
#include "game/data/pref_manager.h"
#include "tests/game/actors/actor_fixture.h"

namespace {

// Listens at the manager's one shared audio source, so a test sees that something plays but not
// which clip; sounding() fills that gap by looking for the effect itself. Tests therefore call
// quiet() before a step whose sound they want to tell from an earlier one.
class SoundOnActiveTest : public game::test::ActorTest {
 protected:
  SoundOnActiveTest() {
    eng::Audio::install(engine, eng::Audio::Options{false, 1024});
    PrefManager::setSoundEnable(true);
    SoundManager::Instance();  // as every level's controller does
  }
  eng::AudioSource& sfx() { return *SoundManager::Instance()->audioSource; }
  // Frames until the one-shots end (each clip is under a second).
  void quiet() {
    for (int i = 0; i < 120 && sfx().isPlaying(); ++i) frames(1);
    // A fatal failure here leaves only this helper; the calling test runs on with the failure
    // recorded.
    ASSERT_FALSE(sfx().isPlaying());
  }
  // An active sounding effect whose clip is `path`.
  bool sounding(const std::string& path) {
    for (auto* s : engine.findObjectsOfType<SoundOnActive>())
      if (s->clip == path) return true;
    return false;
  }
};

TEST_F(SoundOnActiveTest, EachActivationPlaysOnceAndTheSoundSwitchSilencesIt) {
  eng::GameObject* fx = engine.createObject("Fx");
  // Switched off before the component is added, so the clip is in place by the first activation.
  fx->setActive(false);
  auto* s = fx->addComponent<SoundOnActive>();
  s->clip = "Audio/coin";
  quiet();
  frames(2);
  EXPECT_FALSE(sfx().isPlaying()) << "an inactive effect is silent";
  fx->setActive(true);
  EXPECT_TRUE(sfx().isPlaying());
  quiet();
  fx->setActive(false);
  fx->setActive(true);
  EXPECT_TRUE(sfx().isPlaying()) << "each appearance sounds again";
  quiet();
  PrefManager::setSoundEnable(false);
  fx->setActive(false);
  fx->setActive(true);
  EXPECT_FALSE(sfx().isPlaying()) << "sound switched off";
  // Back on, or the silence of the missing clip would prove nothing.
  PrefManager::setSoundEnable(true);
  // Gets its clip while active, so it is switched off and on to make it appear anew with the clip
  // set.
  auto* missing = engine.createObject("Missing")->addComponent<SoundOnActive>();
  missing->clip = "Audio/no-such-clip";
  missing->gameObject().setActive(false);
  missing->gameObject().setActive(true);
  EXPECT_FALSE(sfx().isPlaying()) << "a missing clip is silent";
}

// The moments of play the player hears, each in the shipped pieces.
TEST_F(SoundOnActiveTest, TheShippedPiecesSoundAtTheirMoments) {
  struct Moment {
    const char* name;
    const char* clip;
    std::function<void()> happen;
  };
  const Moment moments[] = {
      {"coin taken", "Audio/coin",
       [&] {
         controller();
         place("Level/Coin", {0, 1, 0})->getComponent<Money>()->dismissToAddMoney();
       }},
      {"hero sets off", "Audio/unlock",
       [&] {
         runPath({5});
         hero()->Escape();
         frames(2);
       }},
      {"hero dies", "Audio/death", [&] { hero()->Die(true); }},
      {"door reached", "Audio/door",
       [&] {
         Man* man = hero();
         place("Man/Door1", {2, 0, 0})->getComponent<Door>()->onWin(&man->gameObject());
       }},
      {"spring bounces", "Audio/spring",
       [&] {
         floor();
         place("Level/Spring", {0, 0, 0});
         crate("Crate", {0, 2, 0});
         // Stops in the frame the spring's effect shows up, while its clip is still playing for
         // the checks below.
         for (int i = 0; i < 90 && !sounding("Audio/spring"); ++i) frames(1);
       }},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    // Effects of the last moment must go, as sounding() would still find them; persistent objects
    // outlive the sweep.
    for (eng::GameObject* root : engine.roots())
      if (!root->persistent()) root->destroy();
    frames(1);
    quiet();
    m.happen();
    // The effect proves the right clip, the source proves that something is heard.
    EXPECT_TRUE(sounding(m.clip));
    EXPECT_TRUE(sfx().isPlaying());
  }
}

}  // namespace
