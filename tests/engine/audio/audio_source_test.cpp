#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "tests/engine/audio/audio_test_util.h"

using namespace eng;
using namespace audiotest;

namespace {

// A constant level will do, because the tests that use it look at times and voice counts, never at
// samples.
std::shared_ptr<const AudioClip> tone(double seconds) {
  std::vector<float> s(static_cast<size_t>(seconds * AudioClip::kRate) * 2, 0.25f);
  return AudioClip::fromFrames(std::move(s), "tone");
}

// Without a device the mixer keeps time with the frame loop: each 1/60 s frame is 800 frames.
class SilentAudio : public ::testing::Test {
 protected:
  // The first option is false, so no device is opened and the steps alone drive the mixer.
  SilentAudio() { Audio::install(engine, Audio::Options{false, 1024}); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.step(50);
  }
  AudioSource* source() { return engine.createObject("Sound")->addComponent<AudioSource>(); }
  Engine engine;
};

TEST_F(SilentAudio, MusicPausesAndResumesWhereItWasInRealTime) {
  AudioSource* music = source();
  music->setClip(tone(1.0));
  music->setLoop(false);
  music->play();
  EXPECT_TRUE(music->isPlaying());
  // 30 steps of 800 frames are 24000 frames, half a second at 48 kHz.
  steps(30);
  EXPECT_DOUBLE_EQ(music->time(), 0.5);

  music->pause();
  EXPECT_FALSE(music->isPlaying());
  EXPECT_TRUE(music->isPaused());
  steps(30);
  EXPECT_DOUBLE_EQ(music->time(), 0.5);

  music->unPause();
  engine.time().setTimeScale(0);  // a frozen game (an ad on screen) does not stop the music
  steps(15);
  EXPECT_DOUBLE_EQ(music->time(), 0.75);
  music->unPause();  // without a pause: nothing changes
  steps(1);
  EXPECT_DOUBLE_EQ(music->time(), 0.75 + 1.0 / 60);

  // 30 + 15 + 1 + 14 steps make 60, exactly the clip's one second; the 30 steps during the pause
  // do not count.
  steps(14);  // the clip's end
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(music->time(), 0.0);
  EXPECT_EQ(music->clip()->name(), "tone");  // the clip stays, ready to play again
}

TEST_F(SilentAudio, LoopingTrackPlaysOnAndStopEndsEverything) {
  AudioSource* music = source();
  music->setClip(tone(0.5));
  music->setLoop(true);
  music->play();
  // 45 steps are 36000 frames; the loop wraps at 24000, which leaves 12000, or 0.25 s.
  steps(45);  // 0.75 s: once round, halfway through again
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->time(), 0.25, 1e-12);
  // Two seconds long, so it cannot have ended by itself when the voice count is read: stop() must
  // have ended it together with the main clip.
  music->playOneShot(tone(2.0));
  music->stop();
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(Audio::of(engine).mixer().voiceCount(), 0);

  // play() after a pause starts over and lifts the pause.
  music->play();
  // Moves the clip off 0 first, as otherwise a time of 0 after play() would not show that it
  // started over.
  steps(6);
  music->pause();
  music->play();
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FALSE(music->isPaused());
  EXPECT_EQ(music->time(), 0.0);
}

TEST_F(SilentAudio, OneShotsOverlapEachOtherAndTheMainClip) {
  AudioSource* sfx = source();
  sfx->setClip(tone(1.0));
  sfx->play();
  sfx->playOneShot(tone(0.1));
  sfx->playOneShot(tone(0.2), 0.5f);
  sfx->playOneShot(nullptr);  // a missing clip plays nothing
  AudioMixer& mixer = Audio::of(engine).mixer();
  // The main clip and two one-shots; the null clip adds no voice.
  EXPECT_EQ(mixer.voiceCount(), 3);
  steps(6);  // 0.1 s: the first one-shot has ended
  EXPECT_EQ(mixer.voiceCount(), 2);
  steps(6);
  EXPECT_EQ(mixer.voiceCount(), 1);
  EXPECT_DOUBLE_EQ(sfx->time(), 0.2);  // the main clip never noticed

  // Pause holds one-shots too, and they go on afterwards.
  sfx->playOneShot(tone(0.1));
  // The one-shot lasts 6 steps. With 3 before the pause and 3 after it, it ends on time only if
  // the pause kept its position.
  steps(3);
  sfx->pause();
  steps(30);
  EXPECT_EQ(mixer.voiceCount(), 2);
  sfx->unPause();
  steps(3);
  EXPECT_EQ(mixer.voiceCount(), 1);
}

TEST_F(SilentAudio, PitchChangesHowFastTheClipPlays) {
  struct Case {
    float pitch;
    // 60 steps divided by the pitch, as the clip lasts one second.
    int framesToEnd;
  };
  for (Case c : {Case{1.0f, 60}, Case{2.0f, 30}, Case{0.5f, 120}}) {
    SCOPED_TRACE(c.pitch);
    AudioSource* s = source();
    s->setClip(tone(1.0));
    s->setPitch(c.pitch);
    s->play();
    // One step short of the end the source must still play, so the next step pins the end down to
    // a single frame of the loop.
    steps(c.framesToEnd - 1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), (c.framesToEnd - 1) / 60.0 * c.pitch, 1e-9);
    steps(1);
    EXPECT_FALSE(s->isPlaying());
  }
  // Back to 1 while playing: the rest plays at normal speed.
  AudioSource* s = source();
  s->setClip(tone(1.0));
  s->setPitch(0.5f);
  s->play();
  // A second at half speed uses up 0.5 s of the clip. The other half takes 30 steps at normal
  // speed, checked as 29 and 1.
  steps(60);
  s->setPitch(1.0f);
  steps(29);
  EXPECT_TRUE(s->isPlaying());
  steps(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SilentAudio, SourcesFallSilentWithTheirObject) {
  AudioSource* a = source();
  a->setClip(tone(1.0));
  a->setLoop(true);
  a->play();
  a->gameObject().setActive(false);
  EXPECT_FALSE(a->isPlaying());
  // Switched off so that reactivation alone is seen: the source stays silent, which shows that
  // deactivating stopped the clip and did not merely pause it.
  a->setPlayOnAwake(false);
  a->gameObject().setActive(true);
  EXPECT_FALSE(a->isPlaying());
  a->setPlayOnAwake(true);
  a->gameObject().setActive(false);
  a->gameObject().setActive(true);  // playOnAwake starts it on every activation
  EXPECT_TRUE(a->isPlaying());

  // An inactive or switched-off source plays nothing, and says so.
  a->gameObject().setActive(false);
  {
    LogCapture log;
    a->play();
    a->playOneShot(tone(0.1));
    EXPECT_FALSE(a->isPlaying());
    // One line for each refused call, play() and playOneShot().
    EXPECT_EQ(log.lines(), 2);
    a->gameObject().setActive(true);
    // Reactivating the object has just started the clip through playOnAwake, so this also covers
    // switching off a source that is playing.
    a->setEnabled(false);
    a->play();
    EXPECT_FALSE(a->isPlaying());
    a->setEnabled(true);  // playOnAwake again
    EXPECT_TRUE(a->isPlaying());
  }

  AudioSource* b = source();
  b->setClip(tone(1.0));
  b->play();
  b->gameObject().destroy();
  // The count is taken after a step, by which time the voice of the destroyed object must be gone.
  // The looping clip of a is still running.
  steps(1);
  EXPECT_EQ(Audio::of(engine).mixer().voiceCount(), 1);  // only a's
}

TEST(AudioDevice, NoDeviceMeansSilentButEveryCallWorks) {
  // Has to be set before Audio::install, which opens the device. SDL knows no driver of this name,
  // so opening fails.
  EnvVar driver("SDL_AUDIODRIVER", "no-such-driver");
  LogCapture log;
  Engine engine;
  Audio& audio = Audio::install(engine);
  EXPECT_FALSE(audio.hasDevice());
  EXPECT_EQ(log.lines(), 1) << log.text();
  EXPECT_TRUE(log.contains("no output device")) << log.text();

  AudioSource* s = engine.createObject("Sound")->addComponent<AudioSource>();
  s->setClip(tone(0.5));
  s->play();
  s->playOneShot(tone(0.1));
  // 12 steps are 0.2 s: the mixer keeps time with the frame loop here too, just as when no device
  // was asked for.
  for (int i = 0; i < 12; ++i) engine.step(50);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0.2);
  s->pause();
  s->setVolume(0.3f);
  s->setMute(true);
  s->unPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->volume(), 0.3f);
  // Still only the line from the installation: playing without a device must not log again on each
  // call.
  EXPECT_EQ(log.lines(), 1);
}

TEST(AudioClipLoading, WavAndOggByResourcePathAndMissingOnesReadEmpty) {
  ScratchDir dir;
  const auto res = dir.path() / "resources";
  writeFile(res / "Audio/stereo48.wav", wav16(rampStereo(4800), 2, 48000));
  std::vector<int16_t> mono(22050, 1000);
  writeFile(res / "Audio/mono22.wav", wav16(mono, 1, 22050));
  writeFile(res / "Audio/broken.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'x'});
  writeFile(res / "Audio/noise.ogg", {'O', 'g', 'g', 'S', 1, 2, 3, 4, 5, 6, 7, 8});
  writeFile(res / "Audio/text.wav", {'h', 'e', 'l', 'l', 'o'});

  Engine engine;
  Audio::install(engine, Audio::Options{false, 1024});
  engine.resources().setRoot(dir.path().string());

  auto stereo = engine.resources().load<AudioClip>("Audio/stereo48");
  ASSERT_TRUE(stereo);
  ASSERT_EQ(stereo->frames(), 4800);
  EXPECT_DOUBLE_EQ(stereo->length(), 0.1);
  std::vector<int16_t> src = rampStereo(4800);
  // The file already has the mixer's rate, so nothing is resampled, and a 16-bit value divided by
  // 32768 is exact in a float. Hence the comparison for equality.
  for (int i = 0; i < 9600; ++i) ASSERT_EQ(stereo->samples()[i], src[i] / 32768.0f) << i;

  auto resampled = engine.resources().load<AudioClip>("Audio/mono22");
  ASSERT_TRUE(resampled);
  // 22050 frames at 22050 Hz are one second, which is 48000 frames after resampling.
  EXPECT_EQ(resampled->frames(), 48000);  // the resampler's tail is kept
  const float* s = resampled->samples();
  // Spots well inside the clip, since a resampler may ring at the edges, where the constant level
  // begins and ends.
  for (int64_t f : {int64_t{1000}, int64_t{24000}, int64_t{47000}}) {
    EXPECT_NEAR(s[f * 2], 1000 / 32768.0f, 1e-4f) << f;
    EXPECT_EQ(s[f * 2], s[f * 2 + 1]) << f;  // mono reaches both sides
  }

  struct Bad {
    const char* path;
    const char* says;
  };
  for (Bad b : {Bad{"Audio/broken", "broken.wav: not a readable WAV file"},
                Bad{"Audio/noise", "noise.ogg: not a readable Ogg Vorbis file"},
                Bad{"Audio/text", "text.wav: neither a WAV nor an Ogg Vorbis file"},
                Bad{"Audio/none", "'Audio/none' not found (.ogg, .wav)"}}) {
    // A new capture for each path, so the count of one line belongs to this load alone.
    LogCapture log;
    EXPECT_FALSE(engine.resources().load<AudioClip>(b.path));
    EXPECT_EQ(log.lines(), 1);
    EXPECT_TRUE(log.contains(b.says)) << log.text();
  }
  std::string err;
  // Found by fuzzing: 44 bytes whose data chunk claims 2 GB, which SDL allocated up front.
  const unsigned char claims2GB[] = {
      'R', 'I',  'F',  'F', 0x7a, 0x0a, 0,   0,    'W', 'A',  'V',  'E',  'f',  'm',  't',
      ' ', 0x10, 0,    0,   0,    0x01, 0,   0x01, 0,   0x22, 0x96, 0,    0,    0x44, 0xac,
      0,   0,    0x02, 0,   0x10, 0,    'd', 'a',  't', 'a',  0x30, 0x56, 0x81, 0x81};
  // Decoding from memory has no file to name, so the name passed in heads the message. Failure is
  // a null clip with the reason in err.
  EXPECT_FALSE(AudioClip::decode(claims2GB, sizeof claims2GB, "big.wav", &err));
  EXPECT_NE(err.find("big.wav: damaged WAV file: chunk \"data\" at byte 36 runs past the end"),
            std::string::npos)
      << err;
  // AudioClip::load takes a real path with its extension, unlike the resource paths above, and
  // reports through err.
  EXPECT_FALSE(AudioClip::load((res / "Audio/nothing.ogg").string(), &err));
  EXPECT_NE(err.find("nothing.ogg: no such file"), std::string::npos) << err;
}

// data/tone.ogg: 0.25 s of a 440 Hz sine at half amplitude, mono, 44100 Hz (made by
// data/make_tone_ogg.c).
TEST(AudioClipLoading, OggVorbisDecodesToTheRightLengthPitchAndLevel) {
  std::string err;
  auto clip = AudioClip::load(
      (std::filesystem::path(__FILE__).parent_path() / "data/tone.ogg").string(), &err);
  ASSERT_TRUE(clip) << err;
  EXPECT_EQ(clip->frames(), 12000);  // 11025 frames at 44.1 kHz = 0.25 s
  const float* s = clip->samples();
  double sum = 0;
  int crossings = 0;
  const int from = 1000, to = 11000;  // away from the codec's fade at both ends
  for (int i = from; i < to; ++i) {
    sum += static_cast<double>(s[i * 2]) * s[i * 2];
    // Counts sign changes on the left side. A sine has two in each period, so 440 Hz over these
    // 10000 frames gives about 183.
    if ((s[i * 2] < 0) != (s[(i + 1) * 2] < 0)) ++crossings;
    ASSERT_EQ(s[i * 2], s[i * 2 + 1]);
  }
  // The root mean square of a sine is its amplitude divided by the square root of 2, here about
  // 0.354.
  EXPECT_NEAR(std::sqrt(sum / (to - from)), 0.5 / std::sqrt(2.0), 0.01);
  const double hz = crossings / 2.0 / ((to - from) / 48000.0);
  // One crossing more or less shifts the result by 2.4 Hz, so the tolerance leaves room for where
  // the window happens to cut the wave.
  EXPECT_NEAR(hz, 440.0, 5.0);
}

// A clip longer than the limit is refused by name before it is held whole: the Vorbis
// stream stops decoding at the limit, the WAV is measured before it is converted. Decoded
// samples are capped in bytes too (what the limit's length takes in the mixer's format), so a
// short stream of many channels at a high rate is refused before its samples grow huge.
TEST(AudioClipLoading, ClipsLongerThanTheSettingAreRefusedNamingTheFile) {
  ScratchDir dir;
  const auto res = dir.path() / "resources";
  const auto data = std::filesystem::path(__FILE__).parent_path() / "data";
  writeFile(res / "Audio/second.wav", wav16(std::vector<int16_t>(8000, 100), 1, 8000));
  std::filesystem::copy_file(data / "tone.ogg", res / "Audio/tone.ogg");
  // 0.05 s of 8 channels at 192 kHz: 153600 bytes of samples, those of 0.4 s in the mixer.
  std::filesystem::copy_file(data / "wide8ch.ogg", res / "Audio/wide8ch.ogg");
  struct Case {
    double limit;
    const char* path;
    bool loads;
    const char* why = "longer than the limit of";
  } cases[] = {
      {0.2, "Audio/tone", false},
      {0.3, "Audio/tone", true},  // 0.25 s
      {0.9, "Audio/second", false},
      {1.0, "Audio/second", true},
      {0.3, "Audio/wide8ch", false, "8 channels at 192000 Hz decode to more than 115200 bytes"},
      {0.5, "Audio/wide8ch", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(c.limit));
    Engine engine;
    engine.settings().set("audio.max_clip_seconds", c.limit);
    Audio::install(engine, Audio::Options{false, 1024});
    engine.resources().setRoot(dir.path().string());
    LogCapture log;
    auto clip = engine.resources().load<AudioClip>(c.path);
    EXPECT_EQ(static_cast<bool>(clip), c.loads);
    if (c.loads) {
      EXPECT_GT(clip->length(), 0.04);
      continue;
    }
    EXPECT_EQ(log.lines(), 1);
    const std::string file = std::string(c.path).substr(6);
    EXPECT_TRUE(log.contains(file + ".")) << log.text();
    EXPECT_TRUE(log.contains(c.why)) << log.text();
    EXPECT_TRUE(log.contains(fmt::format("{:g} s", c.limit))) << log.text();
  }
  // Without the setting the default stands; a shipped-size clip loads.
  std::string err;
  EXPECT_TRUE(AudioClip::load((res / "Audio/second.wav").string(), &err)) << err;
  EXPECT_FALSE(AudioClip::load((res / "Audio/second.wav").string(), &err, 0.5));
  EXPECT_NE(err.find("second.wav: longer than the limit of 0.5 s"), std::string::npos) << err;
  EXPECT_EQ(AudioClip::maxClipBytes(1e9), size_t{INT32_MAX}) << "what the converter takes";
}

// Every shipped sound decodes under the shipped limit.
TEST(AudioClipLoading, EveryShippedClipLoadsUnderTheShippedLimit) {
  Engine engine;
  ASSERT_FALSE(engine.settings().load(Settings::shippedDefaultsPath()));
  const double limit = engine.settings().getDouble("audio.max_clip_seconds", 0);
  ASSERT_GT(limit, 0);
  int clips = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(BEAMHAND_ASSETS) / "resources")) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".wav" && ext != ".ogg")) continue;
    std::string err;
    auto clip = AudioClip::load(e.path().string(), &err, limit);
    EXPECT_TRUE(clip) << err;
    if (clip) {
      EXPECT_GT(clip->frames(), 0) << e.path();
    }
    ++clips;
  }
  EXPECT_GE(clips, 7);
}

TEST(AudioClipLoading, SourceFromPrefabDataPlaysOnAwake) {
  ScratchDir dir;
  writeFile(dir.path() / "resources/Audio/click.wav", wav16(rampStereo(4800), 2, 48000));
  // The data says nothing about playing on awake, so the source starting by itself shows that this
  // is the default. The clip is named by resource path, without an extension.
  std::string prefab = R"({"name": "Speaker", "components": [
      {"type": "AudioSource", "clip": "Audio/click", "volume": 0.5, "pitch": 2, "loop": true}]})";
  writeFile(dir.path() / "resources/Speaker.json", std::vector<char>(prefab.begin(), prefab.end()));
  Engine engine;
  Audio::install(engine, Audio::Options{false, 1024});
  // Must come before the prefab is instantiated, because the type name "AudioSource" is looked up
  // in this registry.
  registerEngineComponents(engine.registry());
  engine.resources().setRoot(dir.path().string());
  GameObject* go = instantiatePrefab(engine, "Speaker");
  ASSERT_TRUE(go);
  EXPECT_EQ(engine.contentErrors(), 0);
  auto* s = go->getComponent<AudioSource>();
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(s->loop());
  engine.step(50);
  EXPECT_DOUBLE_EQ(s->time(), 1600.0 / 48000);  // 800 frames at pitch 2
}

// What the device was given, as the disk driver wrote it: float stereo frames.
std::vector<float> readRecording(const std::string& file) {
  // A file that cannot be opened gives an empty vector, which the caller's size check catches.
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The division rounds down, so a few bytes left over at the end, too short for a float, are
  // dropped.
  std::vector<float> out(bytes.size() / sizeof(float));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
  return out;
}

template <class F>
bool waitFor(F done, int ms) {
  // Polls about every 2 ms. Only the sleeps asked for are counted, so the real wait can be longer
  // than ms.
  for (int i = 0; i < ms; i += 2) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // One last look, so that a condition met during the final sleep still counts.
  return done();
}

TEST(AudioDevice, RecordingOfPauseAndResumeHasEveryFrameOnceInOrder) {
  ScratchDir dir;
  const std::string recording = (dir.path() / "out.raw").string();
  writeFile(dir.path() / "ramp.wav", wav16(rampStereo(14400), 2, 48000));  // 0.3 s
  // Both variables must be in place before Audio::install: SDL's disk driver reads the file name
  // when it opens the device.
  EnvVar driver("SDL_AUDIODRIVER", "disk");
  EnvVar file("SDL_DISKAUDIOFILE", recording.c_str());
  // Declared outside the block because they are compared with the recording after the engine is
  // gone.
  int64_t pausedFrom = 0, pausedTo = 0;
  {
    // The engine lives only in this block. Leaving it closes the device, so the recording is
    // complete before it is read.
    Engine engine;
    Audio& audio = Audio::install(engine, Audio::Options{true, 512});
    ASSERT_TRUE(audio.hasDevice());
    std::string err;
    auto clip = AudioClip::load((dir.path() / "ramp.wav").string(), &err);
    ASSERT_TRUE(clip) << err;
    AudioSource* s = engine.createObject("Music")->addComponent<AudioSource>();
    s->setClip(clip);
    s->play();
    // No step() is called here; the device pulls the frames. Waiting for 0.1 s of a 0.3 s clip
    // puts the pause in its middle.
    ASSERT_TRUE(waitFor([&] { return s->time() >= 0.1; }, 3000));
    s->pause();
    double held = s->time();
    // Every frame the device takes from here until the resume is silence.
    pausedFrom = audio.mixer().framesRendered();
    // 9600 frames are 0.2 s of silence at 48 kHz, while the position must not move.
    ASSERT_TRUE(waitFor([&] { return audio.mixer().framesRendered() >= pausedFrom + 9600; }, 3000));
    EXPECT_EQ(s->time(), held);
    EXPECT_FALSE(s->isPlaying());
    pausedTo = audio.mixer().framesRendered();
    s->unPause();
    ASSERT_TRUE(waitFor([&] { return !s->isPlaying(); }, 3000));
    // Let the device take a few more buffers of silence before it closes.
    int64_t at = audio.mixer().framesRendered();
    ASSERT_TRUE(waitFor([&] { return audio.mixer().framesRendered() > at + 2048; }, 3000));
  }
  std::vector<float> rec = readRecording(recording);
  ASSERT_GT(rec.size(), 14400u * 2);
  std::vector<int16_t> src = rampStereo(14400);
  std::vector<float> heard;
  int silentInside = 0;  // silent frames between the first and last sound: the pause
  // Starting first at the end and last at 0 means that a fully silent recording leaves the second
  // loop nothing to do, and the size check then fails.
  size_t first = rec.size(), last = 0;
  for (size_t i = 0; i + 1 < rec.size(); i += 2)
    if (rec[i] != 0 || rec[i + 1] != 0) {
      first = std::min(first, i);
      last = i;
    }
  for (size_t i = first; i <= last; i += 2) {
    // Only a frame with both sides at zero counts as silence. The test needs a ramp without such a
    // frame, or part of the clip would be taken for the pause.
    if (rec[i] == 0 && rec[i + 1] == 0) {
      ++silentInside;
      continue;
    }
    heard.push_back(rec[i]);
    heard.push_back(rec[i + 1]);
  }
  // A lost or repeated frame changes the size; frames out of order fail the comparison below.
  ASSERT_EQ(heard.size(), src.size());
  for (size_t i = 0; i < src.size(); ++i) ASSERT_EQ(heard[i], src[i] / 32768.0f) << i;
  // At least, not equal: the device may take more silence before the first counter is read and
  // after the second, until the source resumes.
  EXPECT_GE(silentInside, pausedTo - pausedFrom);  // the pause, in the recording
  EXPECT_GE(pausedTo - pausedFrom, 9600);
}

}  // namespace
