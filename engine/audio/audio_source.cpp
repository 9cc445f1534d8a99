/*
 * Turns a component's settings and play calls into voices on one mixer bus. The bus is taken by
 * the first call that needs the mixer and given back by release(), so a null audio_ means no bus.
 * main_ keeps the id of the main clip's voice, 0 for none, while one-shots are reached only
 * through the bus.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace eng {

AudioSource::AudioSource() {
  setHooks(0);
  playOnAwake_ = true;
}

AudioSource::~AudioSource() {
  release();
}

void AudioSource::describe(Fields<AudioSource>& f) {
  f.field("clip", &AudioSource::clip_);
  f.field("volume", &AudioSource::volume_);
  f.field("pitch", &AudioSource::pitch_);
  f.field("loop", &AudioSource::loop_);
  f.field("mute", &AudioSource::mute_);
  f.field("playOnAwake", &AudioSource::playOnAwake_);
}

AudioMixer* AudioSource::mixer() {
  if (!audio_) {
    audio_ = &Audio::of(engine());
    bus_ = audio_->mixer().addBus();
  }
  return &audio_->mixer();
}

// Runs from onDestroy and again from the destructor, which also covers a component that never
// awoke. The null audio_ turns the second call into a no-op.
void AudioSource::release() {
  if (audio_) audio_->mixer().removeBus(bus_);
  audio_ = nullptr;
  main_ = 0;
  paused_ = false;
}

// Goes through mixer(), which would take a bus, so the setters check audio_ before calling it.
void AudioSource::pushParams() {
  AudioMixer::BusParams p;
  p.volume = volume_;
  p.pitch = pitch_;
  p.mute = mute_;
  mixer()->setBus(bus_, p);
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> clip) {
  if (clip == clip_.value) return;
  if (main_ && audio_) audio_->mixer().stop(main_);
  main_ = 0;
  clip_.path.clear();
  clip_.value = std::const_pointer_cast<AudioClip>(std::move(clip));
}

bool AudioSource::canPlay() {
  if (isActiveAndEnabled()) return true;
  logWarning("kvt AudioSource on '{}': switched off or inactive, so it plays nothing",
             gameObject().name());
  return false;
}

void AudioSource::play() {
  if (!canPlay()) return;
  AudioMixer* m = mixer();
  pushParams();
  // Without this, a second play() would leave the old voice sounding under the new one.
  if (main_) m->stop(main_);
  main_ = m->play(bus_, clip_.value, 1.0f, loop_);
  // The pause was set on the whole bus, so held one-shots go on too.
  if (paused_) m->pauseBus(bus_, false);
  paused_ = false;
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  if (!clip || !canPlay()) return;
  AudioMixer* m = mixer();
  pushParams();
  m->play(bus_, std::move(clip), volumeScale, false);
}

void AudioSource::stop() {
  if (audio_) audio_->mixer().stopBus(bus_);
  main_ = 0;
  paused_ = false;
}

void AudioSource::pause() {
  if (!audio_ || paused_) return;
  audio_->mixer().pauseBus(bus_, true);
  paused_ = true;
}

void AudioSource::unPause() {
  if (!audio_ || !paused_) return;
  audio_->mixer().pauseBus(bus_, false);
  paused_ = false;
}

bool AudioSource::isPlaying() const {
  return audio_ && audio_->mixer().playingVoices(bus_) > 0;
}

double AudioSource::time() const {
  if (!audio_ || !main_) return 0;
  AudioMixer::VoiceInfo v = audio_->mixer().voice(main_);
  // Frames divided by the rate: a position of 2 * kRate reads as 2 seconds.
  return v.exists ? v.position / AudioClip::kRate : 0.0;
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  if (audio_ && main_) audio_->mixer().setLoop(main_, loop);
}

void AudioSource::setVolume(float v) {
  // 1.7 becomes 1 and -0.5 becomes 0; NaN and infinity fall back to 1.
  volume_ = std::isfinite(v) ? (v < 0 ? 0 : (v > 1 ? 1 : v)) : 1.0f;
  if (audio_) pushParams();
}

void AudioSource::setPitch(float p) {
  pitch_ = std::isfinite(p) ? (p < 0 ? 0 : p) : 1.0f;
  if (audio_) pushParams();
}

void AudioSource::setMute(bool m) {
  mute_ = m;
  if (audio_) pushParams();
}

void AudioSource::onEnable() {
  // Runs at each enabling, so switching a source off and on starts the clip over.
  if (playOnAwake_ && clip_.value) play();
}

// A switched-off source falls silent, as its object would.
void AudioSource::onDisable() {
  stop();
}

void AudioSource::onDestroy() {
  release();
}

}  // namespace eng
