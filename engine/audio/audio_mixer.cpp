/*
 * Mixes the playing voices into interleaved float stereo. Each voice names its bus by id, and the
 * bus supplies pitch, volume and mute at render time, so a change to a bus reaches its voices on
 * the next render. One mutex covers buses, voices and the list of finished clips, since render may
 * run on the audio thread while the game makes the other calls. Voices that end or are stopped
 * give their clip to that list, and releaseFinished later drops it.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {
constexpr float kMaxPitch = 8.0f;

// The finite test comes first because clamp would pass NaN through, and a NaN position would spoil
// the index arithmetic in render. Pitch 0 is allowed and holds a voice in place.
float sanePitch(float p) {
  return std::isfinite(p) ? std::clamp(p, 0.0f, kMaxPitch) : 1.0f;
}
float saneVolume(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}
}  // namespace

int AudioMixer::addBus() {
  std::lock_guard lock(mutex_);
  // Ids only count upward, so the id of a removed bus is not handed to the next one.
  buses_.push_back({nextBus_, {}});
  return nextBus_++;
}

void AudioMixer::removeBus(int bus) {
  std::lock_guard lock(mutex_);
  // The bus's voices go first; render skips a voice without a bus, so one left behind would never
  // end.
  for (auto it = voices_.begin(); it != voices_.end();) it = it->bus == bus ? retire(it) : it + 1;
  buses_.erase(
      std::remove_if(buses_.begin(), buses_.end(), [&](const Bus& b) { return b.id == bus; }),
      buses_.end());
}

void AudioMixer::setBus(int bus, BusParams params) {
  // Cleaned on entry, so render can use the stored values unchecked.
  params.volume = saneVolume(params.volume);
  params.pitch = sanePitch(params.pitch);
  std::lock_guard lock(mutex_);
  for (Bus& b : buses_)
    if (b.id == bus) b.params = params;
}

const AudioMixer::Bus* AudioMixer::findBus(int id) const {
  for (const Bus& b : buses_)
    if (b.id == id) return &b;
  return nullptr;
}

AudioMixer::VoiceId AudioMixer::play(int bus, std::shared_ptr<const AudioClip> clip, float gain,
                                     bool loop) {
  // Returns 0 when nothing is started. Refusing empty clips also protects render, where wrapping a
  // position by a length of zero would give NaN.
  if (!clip || clip->frames() == 0) return 0;
  std::lock_guard lock(mutex_);
  if (!findBus(bus)) return 0;
  VoiceId id = nextVoice_++;
  voices_.push_back(
      {id, bus, std::move(clip), std::isfinite(gain) ? std::max(gain, 0.0f) : 1.0f, loop});
  return id;
}

// Ends a voice but keeps its clip in finished_, so the last reference is not dropped, and its
// samples not freed, while the audio thread renders. The caller must hold mutex_ and continue from
// the returned iterator, as the erase invalidates the old one.
std::vector<AudioMixer::Voice>::iterator AudioMixer::retire(std::vector<Voice>::iterator it) {
  finished_.push_back(std::move(it->clip));
  return voices_.erase(it);
}

void AudioMixer::stop(VoiceId voice) {
  std::lock_guard lock(mutex_);
  auto it =
      std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
  if (it != voices_.end()) retire(it);
}

void AudioMixer::setLoop(VoiceId voice, bool loop) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.id == voice) v.loop = loop;
}

void AudioMixer::stopBus(int bus) {
  std::lock_guard lock(mutex_);
  for (auto it = voices_.begin(); it != voices_.end();) it = it->bus == bus ? retire(it) : it + 1;
}

void AudioMixer::pauseBus(int bus, bool paused) {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    if (v.bus == bus) v.paused = paused;
}

// A voice that has finished or never existed yields a default VoiceInfo.
AudioMixer::VoiceInfo AudioMixer::voice(VoiceId id) const {
  std::lock_guard lock(mutex_);
  for (const Voice& v : voices_)
    if (v.id == id) return {true, v.paused, v.pos};
  return {};
}

int AudioMixer::playingVoices(int bus) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [&](const Voice& v) { return v.bus == bus && !v.paused; }));
}

int AudioMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(voices_.size());
}

int64_t AudioMixer::framesRendered() const {
  std::lock_guard lock(mutex_);
  return rendered_;
}

void AudioMixer::releaseFinished() {
  // Declared outside the locked block so the clips are destroyed after the mutex is released, and
  // freeing large buffers does not hold up render.
  std::vector<std::shared_ptr<const AudioClip>> done;
  {
    std::lock_guard lock(mutex_);
    done.swap(finished_);
    // Restores the capacity lost in the swap, so retire seldom has to allocate during a render.
    finished_.reserve(done.capacity());
  }
}

void AudioMixer::render(float* out, int frames) {
  if (frames <= 0) return;
  // Voices are added on top of the buffer, so it must start as silence; this also covers the case
  // of no voices at all.
  if (out) std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * AudioClip::kChannels);
  std::lock_guard lock(mutex_);
  rendered_ += frames;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = *it;
    const Bus* bus = findBus(v.bus);
    // A paused voice keeps its position and resumes from there.
    if (v.paused || !bus) {
      ++it;
      continue;
    }
    // Clip frames to advance per output frame: at pitch 0.5 the positions run 0, 0.5, 1, which
    // plays at half speed. With 0 neither branch below runs, and the voice stays silent but alive.
    const double step = bus->params.pitch;
    // Mute only zeroes the gain, so a muted voice still advances and can end.
    const float gain = bus->params.mute ? 0.0f : v.gain * bus->params.volume;
    const int64_t n = v.clip->frames();
    const float* s = v.clip->samples();
    const double len = static_cast<double>(n);
    bool done = false;
    if (step > 0 && !out) {
      // Nothing to hear: move on in one go.
      v.pos += step * frames;
      // From position 900 in a 1000-frame clip, 100 frames at pitch 2 reach 1100: a looping voice
      // wraps to 100, another one ends.
      if (v.pos >= len) {
        if (v.loop)
          v.pos = std::fmod(v.pos, len);
        else
          done = true;
      }
    } else if (step > 0) {
      for (int i = 0; i < frames; ++i) {
        if (v.pos >= len) {
          if (!v.loop) {
            done = true;
            break;
          }
          // Keeps the overshoot, so 1000.5 in a 1000-frame loop becomes 0.5 and the loop does not
          // drift.
          v.pos = std::fmod(v.pos, len);
        }
        if (out) {
          const int64_t i0 = static_cast<int64_t>(v.pos);
          // The fraction blends two neighbouring frames: position 10.25 takes three quarters of
          // frame 10 and a quarter of frame 11.
          const float frac = static_cast<float>(v.pos - static_cast<double>(i0));
          const float l0 = s[i0 * 2], r0 = s[i0 * 2 + 1];
          float l = l0, r = r0;
          if (frac > 0) {
            // After the last frame comes the first (looping) or silence.
            const int64_t i1 = i0 + 1 < n ? i0 + 1 : (v.loop ? 0 : -1);
            const float l1 = i1 >= 0 ? s[i1 * 2] : 0.0f, r1 = i1 >= 0 ? s[i1 * 2 + 1] : 0.0f;
            l = l0 + (l1 - l0) * frac;
            r = r0 + (r1 - r0) * frac;
          }
          out[i * 2] += l * gain;
          out[i * 2 + 1] += r * gain;
        }
        v.pos += step;
      }
      // Ends a voice in the render that used its last frame, rather than leaving it counted as
      // playing until the next one.
      if (!done && !v.loop && v.pos >= len) done = true;
    }
    if (done)
      it = retire(it);
    else
      ++it;
  }
  // Several voices, or a gain above 1, can add up to more than full scale, so the limit applies to
  // the finished sum.
  if (out)
    for (int i = 0; i < frames * AudioClip::kChannels; ++i)
      out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace eng
