#pragma once
// The one player of the game's audio: a looping background track and overlapping one-shot
// sounds. It creates itself on first use, on a persistent object named "SoundManager", and
// follows the player's music and sound switches: it reads them when created and again
// whenever the message bus announces a change. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

class SoundManager : public eng::Component {
 public:
  // Named one-shot sounds; each one's clip is "Audio/" + its name.
  enum class Sound : int32_t { button = 0 };
  static constexpr Sound kAllSounds[] = {Sound::button};
  static std::string soundName(Sound sound);
  static constexpr const char* kBackgroundClip = "Audio/bg_normal";

  SoundManager() { setHooks(0); }

  // The manager of the running engine, created when there is none; null without an engine.
  static SoundManager* Instance();

  // Starts the track unless music is off or the track already plays (a scene change does
  // not restart it).
  void playBg();
  // Stops the track, also while it is paused, so a switched-off track cannot come back
  // through resumeBg.
  void stopBg();
  void pauseBg();
  void resumeBg();
  // Plays once over whatever plays, while sound is on. A sound whose clip is missing is
  // silent.
  void playSound(Sound sound);
  void playSound(std::shared_ptr<const eng::AudioClip> clip);
  void stopCurrentSound();
  // Playback pitch of both sources back to 1.
  void noSlowdown();
  std::shared_ptr<const eng::AudioClip> getBgClip() const { return bg_normal; }

  // Bus handlers.
  void onMusicStatusChanged();
  void onSoundStatusChanged();

  eng::Ref<eng::AudioSource> audioSource;    // one-shot sounds
  eng::Ref<eng::AudioSource> bgAudioSource;  // the background track
  std::map<Sound, std::shared_ptr<const eng::AudioClip>> soundCache;
  std::shared_ptr<const eng::AudioClip> bg_normal;
  bool isSoundOn = false;
  bool isMusicOn = false;

 private:
  void init();
  static std::shared_ptr<const eng::AudioClip> loadClip(eng::Engine& engine,
                                                        const std::string& path);
  static eng::Ref<SoundManager> instance_;
};
