#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <fmt/format.h>

#include "engine/platform/guarded_read.h"

namespace eng {

namespace {

// Any PCM layout SDL knows -> float stereo at the mixer's rate (resampled when needed).
bool convert(SDL_AudioFormat format, int channels, int rate, const void* data, size_t bytes,
             std::vector<float>& out, std::string& why) {
  // The channel bound also keeps the Uint8 cast below exact, and the rate bound keeps the
  // divisions by rate away from zero.
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
    why = "unsupported layout (" + std::to_string(channels) + " channels at " +
          std::to_string(rate) + " Hz)";
    return false;
  }
  SDL_AudioStream* stream =
      SDL_NewAudioStream(format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS,
                         AudioClip::kChannels, AudioClip::kRate);
  if (!stream) {
    why = std::string("cannot convert: ") + SDL_GetError();
    return false;
  }
  bool ok = SDL_AudioStreamPut(stream, data, static_cast<int>(bytes)) == 0;
  // One frame is a sample for each channel: 16-bit stereo takes 4 bytes, so 400 bytes hold 100
  // frames.
  const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  const int64_t inFrames = static_cast<int64_t>(bytes / frameBytes);
  if (ok && rate != AudioClip::kRate) {
    // The resampler holds back its last few milliseconds even when flushed: feed it silence
    // past the end, then cut the output to the clip's true length.
    const bool unsignedFormat = !SDL_AUDIO_ISSIGNED(format);
    // A tenth of a second of padding: 4410 frames at 44100 Hz. Zero bytes are silence for signed
    // and float samples.
    std::vector<Uint8> pad(frameBytes * static_cast<size_t>(std::max(rate / 10, 64)), 0);
    if (unsignedFormat) {
      // Unsigned samples rest at mid-scale, not zero: 0x80 for 8 bits and 0x8000 for 16. In the
      // 16-bit case only the high byte is set, which comes first in big-endian data and second in
      // little-endian. Zeros here would be full negative swing and leave a click at the end.
      if (SDL_AUDIO_BITSIZE(format) == 8)
        std::fill(pad.begin(), pad.end(), Uint8{0x80});
      else
        for (size_t i = 0; i + 1 < pad.size(); i += 2)
          pad[i + (SDL_AUDIO_ISBIGENDIAN(format) ? 0 : 1)] = 0x80;
    }
    ok = SDL_AudioStreamPut(stream, pad.data(), static_cast<int>(pad.size())) == 0;
  }
  // Without the flush, the stream could keep back input it is still waiting to convert.
  ok = ok && SDL_AudioStreamFlush(stream) == 0;
  if (ok) {
    int avail = SDL_AudioStreamAvailable(stream);
    // SDL counts bytes while the vector counts floats, hence the divisions by sizeof(float).
    out.resize(static_cast<size_t>(avail) / sizeof(float));
    int got = SDL_AudioStreamGet(stream, out.data(), avail);
    ok = got >= 0;
    out.resize(ok ? static_cast<size_t>(got) / sizeof(float) : 0);
    // Rounds up so a partial last frame is kept: 100 frames at 44100 Hz become 109 at 48000, from
    // 108.84. The min below means this step can only shorten the output, never add to it.
    const int64_t frames = (inFrames * AudioClip::kRate + rate - 1) / rate;
    out.resize(std::min(out.size(), static_cast<size_t>(frames) * AudioClip::kChannels));
  }
  if (!ok) why = std::string("cannot convert: ") + SDL_GetError();
  SDL_FreeAudioStream(stream);
  return ok;
}

}  // namespace

size_t AudioClip::maxClipBytes(double maxSeconds) {
  if (!(maxSeconds > 0)) maxSeconds = kDefaultMaxSeconds;
  // SDL's converter takes an int of bytes.
  const double bytes = maxSeconds * kRate * kChannels * sizeof(float);
  return bytes >= double{INT32_MAX} ? size_t{INT32_MAX} : static_cast<size_t>(bytes);
}

std::shared_ptr<AudioClip> AudioClip::fromFrames(std::vector<float> interleaved, std::string name) {
  auto clip = std::make_shared<AudioClip>();
  // Cuts a trailing half frame, so five floats become four and left and right stay paired.
  interleaved.resize(interleaved.size() - interleaved.size() % kChannels);
  clip->samples_ = std::move(interleaved);
  clip->name_ = std::move(name);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& file, std::string* error,
                                           double maxSeconds) {
  std::string bytes;
  if (auto e = readInputFile(file, InputKind::Content, bytes)) {
    if (error) *error = e->message();
    return nullptr;
  }
  return decode(bytes.data(), bytes.size(), file, error, maxSeconds);
}

std::shared_ptr<AudioClip> AudioClip::decode(const void* data, size_t size, std::string name,
                                             std::string* error, double maxSeconds) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
    if (error) *error = name + ": " + why;
    return nullptr;
  };
  if (!(maxSeconds > 0)) maxSeconds = kDefaultMaxSeconds;
  auto tooLong = [&] {
    return fail(
        fmt::format("longer than the limit of {:g} s (audio.max_clip_seconds)", maxSeconds));
  };
  // Frames of the source's own rate it may hold.
  auto maxFrames = [&](int rate) { return static_cast<int64_t>(maxSeconds * rate); };
  // Bytes any buffer of the decode may take: the limit's length in the mixer's format.
  const size_t budget = maxClipBytes(maxSeconds);
  auto tooBig = [&](int channels, int rate) {
    return fail(fmt::format(
        "{} channels at {} Hz decode to more than {} bytes, what {:g} s take in the mixer's "
        "format (audio.max_clip_seconds)",
        channels, rate, budget, maxSeconds));
  };
  const auto* p = static_cast<const unsigned char*>(data);
  if (size > INT32_MAX) return fail("too large");
  auto clip = std::make_shared<AudioClip>();
  clip->name_ = name;
  std::string why;
  if (size >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0) {
    // SDL allocates what a chunk header claims before reading it: a tiny file claiming
    // gigabytes would take them. Every chunk must end inside the file.
    for (size_t at = 12; at + 8 <= size;) {
      uint32_t len = uint32_t{p[at + 4]} | uint32_t{p[at + 5]} << 8 | uint32_t{p[at + 6]} << 16 |
                     uint32_t{p[at + 7]} << 24;
      if (len > size - at - 8)
        return fail("damaged WAV file: chunk " +
                    boundedQuote({reinterpret_cast<const char*>(p + at), 4}) + " at byte " +
                    std::to_string(at) + " runs past the end");
      at += 8 + len + (len & 1);
    }
    SDL_RWops* rw = SDL_RWFromConstMem(p, static_cast<int>(size));
    SDL_AudioSpec wav;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &buf, &len))
      return fail(std::string("not a readable WAV file: ") + SDL_GetError());
    const size_t frameBytes =
        static_cast<size_t>(SDL_AUDIO_BITSIZE(wav.format) / 8) * std::max<size_t>(wav.channels, 1);
    if (frameBytes > 0 && wav.freq > 0 &&
        static_cast<int64_t>(len / frameBytes) > maxFrames(wav.freq)) {
      SDL_FreeWAV(buf);
      return tooLong();
    }
    bool ok = convert(wav.format, wav.channels, wav.freq, buf, len, clip->samples_, why);
    SDL_FreeWAV(buf);
    if (!ok) return fail(why);
  } else if (size >= 4 && std::memcmp(p, "OggS", 4) == 0) {
    // Pulled a block at a time, so a stream longer than the limit stops at the limit.
    int vorbisError = 0;
    stb_vorbis* v = stb_vorbis_open_memory(p, static_cast<int>(size), &vorbisError, nullptr);
    if (!v) return fail("not a readable Ogg Vorbis file");
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    const int channels = info.channels;
    const int rate = static_cast<int>(info.sample_rate);
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
      stb_vorbis_close(v);
      return fail("unsupported layout (" + std::to_string(channels) + " channels at " +
                  std::to_string(rate) + " Hz)");
    }
    const int64_t limit = maxFrames(rate);
    // The samples are held whole before conversion, and at the source's layout they may take
    // many times the converted clip (8 channels at 384 kHz take 16 times the mixer's float
    // stereo at 48 kHz): the buffer is capped in bytes as well, before it grows.
    const size_t frameBytes = static_cast<size_t>(channels) * sizeof(short);
    constexpr int kBlock = 4096;  // frames
    std::vector<short> block(static_cast<size_t>(kBlock) * static_cast<size_t>(channels));
    std::vector<short> pcm;
    int64_t frames = 0;
    for (;;) {
      int got =
          stb_vorbis_get_samples_short_interleaved(v, channels, block.data(), kBlock * channels);
      if (got <= 0) break;
      frames += got;
      const size_t bytes = static_cast<size_t>(frames) * frameBytes;
      if (frames > limit || bytes > budget) {
        stb_vorbis_close(v);
        return frames > limit ? tooLong() : tooBig(channels, rate);
      }
      const size_t samples = bytes / sizeof(short);
      if (samples > pcm.capacity())
        pcm.reserve(std::min(budget / sizeof(short), std::max(samples, pcm.capacity() * 2)));
      pcm.insert(pcm.end(), block.begin(),
                 block.begin() + static_cast<std::ptrdiff_t>(got) * channels);
    }
    stb_vorbis_close(v);
    bool ok = convert(AUDIO_S16SYS, channels, rate, pcm.data(),
                      static_cast<size_t>(frames) * static_cast<size_t>(channels) * sizeof(short),
                      clip->samples_, why);
    if (!ok) return fail(why);
  } else {
    return fail("neither a WAV nor an Ogg Vorbis file");
  }
  return clip;
}

}  // namespace eng
