/*
 * Runs the sound manager inside a real engine and mixer but without a sound device, so track
 * positions can be checked against exact frame counts: 60 frames are one second of playback. The
 * manager comes into being on the first Instance() call, so whatever must shape its creation, such
 * as the resource root, has to be set before that call. The tests flip the music and sound
 * switches through PrefManager and then read the result from the manager's two sources, one for
 * effects and one for music.
 */
#include "game/audio/sound_manager.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "tests/game/game_test.h"

namespace {

class EmptyScenes : public eng::SceneSource {
 public:
  struct Empty : eng::PreparedScene {
    void build(eng::Engine& e) override { e.createObject("SceneContent"); }
  };
  // Ignores the scene name and, with exists() accepting every name, lets a test load "Level1"
  // without any scene data on disk.
  std::unique_ptr<eng::PreparedScene> prepare(const std::string&, std::string&) override {
    return std::make_unique<Empty>();
  }
  bool exists(const std::string&) const override { return true; }
};

// Without a device the mixer keeps time with the frame loop.
class SoundManagerTest : public game::test::GameTest {
 protected:
  SoundManagerTest() {
    eng::Audio::install(engine, eng::Audio::Options{false, 1024});
    engine.scenes().setSource(std::make_shared<EmptyScenes>());
  }
  // Both accessors go through Instance(), so using one of them first would itself create the
  // manager.
  eng::AudioSource& bg() { return *SoundManager::Instance()->bgAudioSource; }
  eng::AudioSource& sfx() { return *SoundManager::Instance()->audioSource; }
};

TEST_F(SoundManagerTest, CreatedOnFirstUseOnAPersistentObjectWithTwoSourcesAndItsClips) {
  SoundManager* m = SoundManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(SoundManager::Instance(), m);
  EXPECT_EQ(m->gameObject().name(), "SoundManager");
  EXPECT_TRUE(m->gameObject().persistent());
  auto sources = m->gameObject().getComponents<eng::AudioSource>();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0], m->audioSource.get());
  EXPECT_EQ(sources[1], m->bgAudioSource.get());
  ASSERT_TRUE(m->getBgClip());
  EXPECT_NEAR(m->getBgClip()->length(), 16.0, 0.01);
  ASSERT_TRUE(m->soundCache.at(SoundManager::Sound::button));
  EXPECT_LT(m->soundCache.at(SoundManager::Sound::button)->length(), 0.5);
  EXPECT_FALSE(m->isMusicOn) << "a fresh install starts without music";
  EXPECT_FALSE(m->isSoundOn);
}

TEST_F(SoundManagerTest, MusicFollowsItsSwitchThroughTheBus) {
  SoundManager* m = SoundManager::Instance();
  m->playBg();
  frames(10);
  EXPECT_FALSE(bg().isPlaying()) << "switched off: silent";
  // No frame runs between the switch and the checks below, so the manager must react within this
  // call and not on its next update.
  PrefManager::setBgMusiceEnable(true);
  EXPECT_TRUE(m->isMusicOn);
  EXPECT_TRUE(bg().isPlaying()) << "switching on starts the track at once";
  EXPECT_EQ(bg().clip(), m->getBgClip());
  EXPECT_TRUE(bg().loop());
  frames(30);
  PrefManager::setBgMusiceEnable(false);
  EXPECT_FALSE(bg().isPlaying());
  // Asking for the track while the switch is off must not bring it back.
  m->playBg();
  EXPECT_FALSE(bg().isPlaying());
}

TEST_F(SoundManagerTest, TwoScenesAskingForMusicKeepOneUninterruptedTrack) {
  PrefManager::setBgMusiceEnable(true);
  SoundManager* m = SoundManager::Instance();
  m->playBg();
  frames(60);
  EXPECT_DOUBLE_EQ(bg().time(), 1.0);
  engine.scenes().loadScene("Level1");
  frames(1);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level1");
  ASSERT_EQ(SoundManager::Instance(), m) << "survives the load";
  m->playBg();  // the new scene's controller asks again
  // 60 frames before the load, 1 during it and 59 here make 120 frames, so an uninterrupted track
  // stands at exactly 2.0 s; a restart by the second playBg() would leave it near 1.0.
  frames(59);
  EXPECT_DOUBLE_EQ(bg().time(), 2.0) << "not restarted";
  // The track loops past its end.
  frames(15 * 60);
  // 900 more frames bring the total to 17 s; the clip lasts 16 s, so the looped position is 1 s.
  EXPECT_TRUE(bg().isPlaying());
  EXPECT_NEAR(bg().time(), 1.0, 1e-6);
}

TEST_F(SoundManagerTest, ResumeContinuesWherePauseHeldTheTrack) {
  PrefManager::setBgMusiceEnable(true);
  SoundManager* m = SoundManager::Instance();
  m->playBg();
  m->resumeBg();  // without a pause: nothing changes
  frames(30);
  EXPECT_DOUBLE_EQ(bg().time(), 0.5);
  m->pauseBg();
  frames(60);
  EXPECT_DOUBLE_EQ(bg().time(), 0.5);
  m->resumeBg();
  frames(30);
  EXPECT_DOUBLE_EQ(bg().time(), 1.0);
}

TEST_F(SoundManagerTest, MusicSwitchedOffDuringAPauseStaysOff) {
  PrefManager::setBgMusiceEnable(true);
  SoundManager* m = SoundManager::Instance();
  m->playBg();
  frames(30);
  ASSERT_TRUE(bg().isPlaying());
  m->pauseBg();  // an ad is on screen
  PrefManager::setBgMusiceEnable(false);
  // Resuming has to respect the switch as it is now, not as it was when the pause began.
  m->resumeBg();  // the ad closes
  frames(10);
  EXPECT_FALSE(bg().isPlaying());
}

TEST_F(SoundManagerTest, SoundsPlayOnlyWhileSoundIsOnAndOverlap) {
  SoundManager* m = SoundManager::Instance();
  m->playSound(SoundManager::Sound::button);
  EXPECT_FALSE(sfx().isPlaying());
  PrefManager::setSoundEnable(true);
  m->playSound(SoundManager::Sound::button);
  m->playSound(SoundManager::Sound::button);
  EXPECT_TRUE(sfx().isPlaying());
  auto* mixer = &eng::Audio::of(engine).mixer();
  // Two calls in a row must occupy two voices; if the second replaced the first, the count would
  // stay at 1.
  EXPECT_GE(mixer->voiceCount(), 2);
  // One second is enough, because the button clip is shorter than 0.5 s.
  frames(60);
  EXPECT_FALSE(sfx().isPlaying()) << "a one-shot ends by itself";
  m->playSound(m->getBgClip());
  EXPECT_TRUE(sfx().isPlaying());
  m->stopCurrentSound();
  EXPECT_FALSE(sfx().isPlaying());
  m->playSound(std::shared_ptr<const eng::AudioClip>());  // no clip: nothing
  EXPECT_FALSE(sfx().isPlaying());
}

TEST_F(SoundManagerTest, ASoundWhoseClipIsMissingPlaysNothing) {
  game::test::TempDir empty;
  // Must come before the first Instance() call, so that the manager already looks for its clips in
  // the empty directory.
  engine.resources().setRoot(empty.path().string());
  eng::LogCapture log;
  SoundManager* m = SoundManager::Instance();
  EXPECT_FALSE(m->getBgClip());
  PrefManager::setSoundEnable(true);
  PrefManager::setBgMusiceEnable(true);
  m->soundCache.clear();  // looked up again on demand
  m->playSound(SoundManager::Sound::button);
  m->playBg();
  EXPECT_FALSE(sfx().isPlaying());
  EXPECT_FALSE(bg().isPlaying());
  EXPECT_TRUE(log.contains("Audio/button"));
}

TEST_F(SoundManagerTest, NoSlowdownPutsBothPitchesBack) {
  SoundManager* m = SoundManager::Instance();
  sfx().setPitch(0.3f);
  bg().setPitch(0.5f);
  m->noSlowdown();
  EXPECT_EQ(sfx().pitch(), 1.0f);
  EXPECT_EQ(bg().pitch(), 1.0f);
}

}  // namespace
