#pragma once
// A player of sounds on an object: one main clip (play, loop, pause and resume where it was,
// stop) and any number of overlapping one-shots. Volume, mute and pitch apply to all its
// sounds at once, while they play. Its state lives in the mixer, which runs the same with or
// without an audio device.
#include <memory>

#include "engine/assets/fields.h"
#include "engine/assets/refs.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"

namespace eng {

class Audio;

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  // Data: "clip" (resource path), "volume", "pitch", "loop", "mute", "playOnAwake".
  static void describe(Fields<AudioSource>& f);

  // The main clip. Changing it stops the main clip playing.
  void setClip(std::shared_ptr<const AudioClip> clip);
  std::shared_ptr<const AudioClip> clip() const { return clip_.value; }

  // Starts the main clip from its beginning (and lifts a pause of the source). A source that
  // is switched off or on an inactive object plays nothing (logged).
  void play();
  // Plays `clip` once over whatever plays already; `volumeScale` multiplies the volume.
  void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
  // Stops the main clip and every one-shot.
  void stop();
  // Holds every sound of the source where it is; unPause goes on from there. Without a pause
  // unPause changes nothing.
  void pause();
  void unPause();

  // Something of this source plays and is not paused.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the main clip (0 when it is not playing).
  double time() const;

  bool loop() const { return loop_; }
  void setLoop(bool loop);
  float volume() const { return volume_; }
  void setVolume(float v);
  float pitch() const { return pitch_; }
  void setPitch(float p);
  bool mute() const { return mute_; }
  void setMute(bool m);
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool p) { playOnAwake_ = p; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  AudioMixer* mixer();
  bool canPlay();
  void pushParams();
  void release();

  Asset<AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = false;

  Audio* audio_ = nullptr;
  int bus_ = 0;
  AudioMixer::VoiceId main_ = 0;
  bool paused_ = false;
};

}  // namespace eng
