#pragma once
// A sound, decoded once into the mixer's format: 32-bit float stereo frames at 48 kHz. Clips
// are immutable and shared; a voice that plays one holds it alive.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kChannels = 2;
  // Longer clips are refused: a few bytes of a damaged or hostile file can claim hours of
  // sound (Vorbis silence is nearly free), and decoding them would take memory without bound.
  // The setting "audio.max_clip_seconds" overrides it for the resource loader.
  static constexpr double kDefaultMaxSeconds = 300;
  // No buffer of a decode may take more bytes than a clip of `maxSeconds` takes in the
  // mixer's format, so a source of many channels at a high rate is refused well before its
  // samples take gigabytes.
  static size_t maxClipBytes(double maxSeconds);

  // Decodes a WAV (any format SDL reads) or Ogg Vorbis file, converting rate and channels.
  // Null, with `error` naming the file and the reason, when it is missing, unreadable,
  // longer than `maxSeconds` or, decoded, larger than maxClipBytes(maxSeconds). No audio
  // device is needed, so silent runs know every clip's length.
  static std::shared_ptr<AudioClip> load(const std::string& file, std::string* error,
                                         double maxSeconds = kDefaultMaxSeconds);
  static std::shared_ptr<AudioClip> decode(const void* data, size_t size, std::string name,
                                           std::string* error,
                                           double maxSeconds = kDefaultMaxSeconds);
  // From frames already in the mixer's format (interleaved left, right).
  static std::shared_ptr<AudioClip> fromFrames(std::vector<float> interleaved, std::string name);

  const std::string& name() const { return name_; }
  int64_t frames() const { return static_cast<int64_t>(samples_.size() / kChannels); }
  double length() const { return static_cast<double>(frames()) / kRate; }
  const float* samples() const { return samples_.data(); }

 private:
  std::string name_;
  std::vector<float> samples_;
};

}  // namespace eng
