/*
 * Owns two audio sources, one for the music and one for one-shot sounds, and gates both with flags
 * cached from the preferences. Instance builds the object and runs init, which loads the clips,
 * reads the flags and subscribes to the message bus. After that the bus handlers refresh the
 * flags, so playing a sound doesn't read the preferences.
 */
#include "game/audio/sound_manager.h"

#include "engine/assets/resources.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/data/pref_manager.h"
#include "game/ui/message_manager.h"

eng::Ref<SoundManager> SoundManager::instance_;

std::string SoundManager::soundName(Sound sound) {
  switch (sound) {
    case Sound::button:
      return "button";
  }
  return "";
}

SoundManager* SoundManager::Instance() {
  // The reference reads null once its manager is destroyed, and a new one is then built.
  if (SoundManager* m = instance_.get()) return m;
  eng::Engine* engine = eng::Engine::current();
  if (!engine) {
    eng::logError("kvt SoundManager: no engine running");
    return nullptr;
  }
  eng::GameObject* go = engine->createObject("SoundManager");
  go->dontDestroyOnLoad();
  auto* m = go->addComponent<SoundManager>();
  // Stored before init, so a call to Instance made during init would get this object instead of
  // creating a second one.
  instance_.reset(m);
  m->init();
  return m;
}

std::shared_ptr<const eng::AudioClip> SoundManager::loadClip(eng::Engine& engine,
                                                             const std::string& path) {
  return engine.resources().load<eng::AudioClip>(path);
}

void SoundManager::init() {
  // The clip loader comes with the audio module.
  eng::Audio::of(engine());
  audioSource.reset(gameObject().addComponent<eng::AudioSource>());
  bgAudioSource.reset(gameObject().addComponent<eng::AudioSource>());
  bg_normal = loadClip(engine(), kBackgroundClip);
  // Loaded ahead, so the first play needs no loading. A clip that fails to load is stored as null,
  // and playSound skips it.
  for (Sound s : kAllSounds) soundCache[s] = loadClip(engine(), "Audio/" + soundName(s));
  isSoundOn = PrefManager::isSoundEnable();
  isMusicOn = PrefManager::isBgMusiceEnable();
  auto& bus = MessageManager::instance();
  bus.Subscribe(MessageManager::Event::MUSIC_STATUS_CHANGE, this,
                &SoundManager::onMusicStatusChanged);
  bus.Subscribe(MessageManager::Event::SOUND_STATUS_CHANGE, this,
                &SoundManager::onSoundStatusChanged);
}

void SoundManager::playBg() {
  eng::AudioSource* bg = bgAudioSource.get();
  if (!isMusicOn || !bg || !bg_normal) return;
  // Compares the clip as well, so only this very track counts as already playing.
  if (bg->isPlaying() && bg->clip() == bg_normal) return;
  bg->stop();
  bg->setClip(bg_normal);
  bg->setLoop(true);
  bg->play();
}

void SoundManager::stopBg() {
  eng::AudioSource* bg = bgAudioSource.get();
  if (bg && (bg->isPlaying() || bg->isPaused())) bg->stop();
}

void SoundManager::pauseBg() {
  if (eng::AudioSource* bg = bgAudioSource.get()) bg->pause();
}

void SoundManager::resumeBg() {
  if (eng::AudioSource* bg = bgAudioSource.get()) bg->unPause();
}

// The flag must be refreshed before playBg, which does nothing while isMusicOn is false.
void SoundManager::onMusicStatusChanged() {
  isMusicOn = PrefManager::isBgMusiceEnable();
  if (isMusicOn) {
    playBg();
  } else {
    stopBg();
  }
}

// Affects only sounds started from now on; one already playing is not stopped.
void SoundManager::onSoundStatusChanged() {
  isSoundOn = PrefManager::isSoundEnable();
}

void SoundManager::playSound(Sound sound) {
  if (!isSoundOn) return;
  auto it = soundCache.find(sound);
  // Covers a sound that init did not preload. The result is cached even when null, so a failed
  // load is not tried again on each call.
  if (it == soundCache.end())
    it = soundCache.emplace(sound, loadClip(engine(), "Audio/" + soundName(sound))).first;
  playSound(it->second);
}

void SoundManager::playSound(std::shared_ptr<const eng::AudioClip> clip) {
  eng::AudioSource* source = audioSource.get();
  // Sound is checked here too, because callers can pass a clip directly without going through the
  // named version.
  if (!isSoundOn || !clip || !source) return;
  source->playOneShot(std::move(clip));
}

void SoundManager::stopCurrentSound() {
  if (eng::AudioSource* source = audioSource.get()) source->stop();
}

void SoundManager::noSlowdown() {
  if (eng::AudioSource* source = audioSource.get()) source->setPitch(1);
  if (eng::AudioSource* bg = bgAudioSource.get()) bg->setPitch(1);
}
