/*
 * Checks the mixer's arithmetic sample by sample, with no device and no engine. Each test adds a
 * bus, plays generated clips on it, pulls frames out through render() and compares them with
 * values worked out from the clip. Time moves only when render() is called, so positions and voice
 * ends are exact frame counts. Output and clips are interleaved stereo, so frame i has its left
 * sample at i * 2.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace eng;

namespace {

// Left = i + 1, right = -(i + 1), in thousandths: easy to recognise, never zero.
std::shared_ptr<const AudioClip> ramp(int frames, float scale = 0.0001f) {
  // At the default scale 3000 frames peak at 0.3, so the clamp at 1 never touches these
  // comparisons.
  std::vector<float> s;
  for (int i = 0; i < frames; ++i) {
    s.push_back(static_cast<float>(i + 1) * scale);
    s.push_back(-static_cast<float>(i + 1) * scale);
  }
  return AudioClip::fromFrames(std::move(s), "ramp");
}

std::vector<float> render(AudioMixer& m, int frames) {
  // Filled with 99 beforehand, so a sample the mixer fails to write shows up as wrong instead of
  // passing for silence.
  std::vector<float> out(static_cast<size_t>(frames) * 2, 99.0f);
  m.render(out.data(), frames);
  return out;
}

TEST(AudioMixer, PauseHoldsTheVoiceAndResumeGoesOnFromThere) {
  AudioMixer m;
  int bus = m.addBus();
  auto clip = ramp(3000);
  AudioMixer::VoiceId v = m.play(bus, clip, 1.0f, false);
  std::vector<float> heard = render(m, 1000);
  m.pauseBus(bus, true);
  std::vector<float> gap = render(m, 500);
  EXPECT_EQ(m.voice(v).position, 1000.0);
  EXPECT_TRUE(m.voice(v).paused);
  EXPECT_EQ(m.playingVoices(bus), 0);
  for (float x : gap) ASSERT_EQ(x, 0.0f);
  m.pauseBus(bus, false);
  std::vector<float> rest = render(m, 2500);
  // Only 2000 of these 2500 frames (4000 samples) still belong to the clip: 1000 were heard before
  // the pause.
  heard.insert(heard.end(), rest.begin(), rest.begin() + 4000);
  // Every frame of the clip, once, in order, bit for bit; then silence and the voice is gone.
  ASSERT_EQ(heard.size(), 6000u);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(heard[i * 2], clip->samples()[i * 2]) << i;
    ASSERT_EQ(heard[i * 2 + 1], clip->samples()[i * 2 + 1]) << i;
  }
  for (size_t i = 4000; i < rest.size(); ++i) ASSERT_EQ(rest[i], 0.0f);
  EXPECT_FALSE(m.voice(v).exists);
}

TEST(AudioMixer, OverlappingVoicesAddUp) {
  AudioMixer m;
  int bus = m.addBus();
  auto a = ramp(400), b = ramp(300, 0.00005f);
  m.play(bus, a, 1.0f, false);
  render(m, 100);
  m.play(bus, b, 0.5f, false);
  std::vector<float> out = render(m, 400);
  for (int i = 0; i < 400; ++i) {
    // Clip a has a lead of 100 frames, so output frame i holds its frame i + 100. Both clips run
    // out at i = 300.
    float expect = (i + 100 < 400 ? a->samples()[(i + 100) * 2] : 0.0f) +
                   (i < 300 ? 0.5f * b->samples()[i * 2] : 0.0f);
    ASSERT_FLOAT_EQ(out[i * 2], expect) << i;
  }
  EXPECT_EQ(m.voiceCount(), 0);
}

TEST(AudioMixer, PitchResamplesAndOnePassesThrough) {
  struct Case {
    float pitch;
    // The clip's 1000 frames divided by the pitch, rounded up: at 1.5 output frame 666 reads
    // position 999, the last one, so 667 frames sound.
    int framesUntilDone;  // -1: never
  };
  for (Case c :
       {Case{1.0f, 1000}, Case{2.0f, 500}, Case{0.5f, 2000}, Case{1.5f, 667}, Case{0.0f, -1}}) {
    SCOPED_TRACE(c.pitch);
    AudioMixer m;
    int bus = m.addBus();
    m.setBus(bus, {1.0f, c.pitch, false});
    auto clip = ramp(1000);
    AudioMixer::VoiceId v = m.play(bus, clip, 1.0f, false);
    std::vector<float> out = render(m, 3000);
    EXPECT_FALSE(m.voice(v).exists && c.framesUntilDone >= 0);
    const float* s = clip->samples();
    for (int i = 0; i < 3000; ++i) {
      double pos = static_cast<double>(i) * c.pitch;
      float expect = 0;
      if (c.framesUntilDone < 0 || i < c.framesUntilDone) {
        int i0 = static_cast<int>(pos);
        float frac = static_cast<float>(pos - i0);
        // Beyond the last frame the neighbour counts as 0: at pitch 0.5 output frame 1999 sits at
        // 999.5 and gets half of the last sample.
        float l0 = s[i0 * 2], l1 = i0 + 1 < 1000 ? s[(i0 + 1) * 2] : 0.0f;
        expect = c.pitch == 0 ? 0.0f : l0 + (l1 - l0) * frac;
      }
      if (c.pitch == 1.0f) {
        ASSERT_EQ(out[i * 2], expect) << i;  // exact: no resampling at all
      } else {
        ASSERT_NEAR(out[i * 2], expect, 1e-7f) << i;
      }
    }
    if (c.pitch == 0.0f) {
      EXPECT_EQ(m.voice(v).position, 0.0);  // held, silent
    }
  }
}

TEST(AudioMixer, LoopsWrapExactlyAndVolumeAndMuteScale) {
  AudioMixer m;
  int bus = m.addBus();
  auto clip = ramp(100);
  AudioMixer::VoiceId v = m.play(bus, clip, 1.0f, true);
  std::vector<float> out = render(m, 250);
  for (int i = 0; i < 250; ++i) ASSERT_EQ(out[i * 2], clip->samples()[(i % 100) * 2]) << i;
  EXPECT_EQ(m.voice(v).position, 50.0);

  m.setBus(bus, {0.25f, 1.0f, false});
  out = render(m, 10);
  // The voice stands at frame 50 after 250 frames of a 100-frame loop, and that frame's left
  // sample has index 100.
  EXPECT_FLOAT_EQ(out[0], 0.25f * clip->samples()[100]);
  m.setBus(bus, {0.25f, 1.0f, true});
  out = render(m, 10);
  EXPECT_EQ(out[0], 0.0f);
  // 50 plus the two renders of 10 frames, the second of them muted.
  EXPECT_EQ(m.voice(v).position, 70.0);  // muted voices play on
  m.removeBus(bus);
  EXPECT_FALSE(m.voice(v).exists);
  EXPECT_EQ(m.play(bus, clip, 1.0f, false), 0u);  // a removed bus takes nothing
}

TEST(AudioMixer, LoudSumsAreClampedAndEmptyClipsNeverPlay) {
  AudioMixer m;
  int bus = m.addBus();
  auto loud = AudioClip::fromFrames({0.8f, -0.8f, 0.8f, -0.8f}, "loud");
  m.play(bus, loud, 1.0f, false);
  m.play(bus, loud, 1.0f, false);
  std::vector<float> out = render(m, 2);
  // The two voices add up to 1.6, which must be cut to 1 and not wrap or pass through.
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], -1.0f);
  // Id 0 means that no voice was started.
  EXPECT_EQ(m.play(bus, AudioClip::fromFrames({}, "empty"), 1.0f, false), 0u);
  EXPECT_EQ(m.play(bus, nullptr, 1.0f, false), 0u);
}

}  // namespace
