#pragma once
// Our own mixer: voices that play clips on buses (one bus per audio source, carrying its
// volume, mute and pitch), with pause that keeps the position, loops, and pitch by linear
// resampling (1.0 passes samples through bit for bit). render() is the only thing that moves
// time: the device's callback calls it, or the Audio module once per frame when there is no
// device, so positions are kept the same way with and without sound.
// Thread-safe: render() runs on the audio thread, everything else on the main thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng {

class AudioMixer {
 public:
  using VoiceId = uint64_t;
  struct BusParams {
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback rate; 0 holds the voice silent where it is
    bool mute = false;    // plays on, silently
  };
  struct VoiceInfo {
    bool exists = false;  // false once it finished or was stopped
    bool paused = false;
    double position = 0;  // in frames of its clip
  };

  int addBus();
  // Stops the bus's voices.
  void removeBus(int bus);
  void setBus(int bus, BusParams params);

  // 0 when the clip is empty or the bus unknown.
  VoiceId play(int bus, std::shared_ptr<const AudioClip> clip, float gain, bool loop);
  void stop(VoiceId voice);
  void setLoop(VoiceId voice, bool loop);
  void stopBus(int bus);
  // Pauses or resumes every voice of the bus where it is.
  void pauseBus(int bus, bool paused);

  VoiceInfo voice(VoiceId id) const;
  // Voices of the bus that exist and are not paused.
  int playingVoices(int bus) const;
  int voiceCount() const;

  // Mixes `frames` stereo frames into `out` (overwritten; null to advance time only) and
  // moves every playing voice on. Output is clamped to -1..1.
  void render(float* out, int frames);
  int64_t framesRendered() const;

  // Clips of finished voices are released here, on the caller's thread, never in render().
  void releaseFinished();

 private:
  struct Voice {
    VoiceId id;
    int bus;
    std::shared_ptr<const AudioClip> clip;
    float gain;
    bool loop;
    bool paused = false;
    double pos = 0;  // frames; whole numbers at pitch 1, so it never drifts
  };
  struct Bus {
    int id;
    BusParams params;
  };
  const Bus* findBus(int id) const;
  std::vector<Voice>::iterator retire(std::vector<Voice>::iterator it);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<Bus> buses_;
  std::vector<std::shared_ptr<const AudioClip>> finished_;
  VoiceId nextVoice_ = 1;
  int nextBus_ = 1;
  int64_t rendered_ = 0;
};

}  // namespace eng
