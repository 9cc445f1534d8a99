#pragma once
// The engine's audio: the output device through SDL2_mixer, feeding our own mixer, and the
// loader of audio clips by resource path ("Audio/bg_normal" -> .ogg, then .wav).
//
// Without a device (none present, no driver, opening refused, or Options::openDevice off) the
// game runs on silently: sources behave the same, and the module moves the mixer on by each
// frame's real time, so positions, loops and ends of clips follow as if heard.
// Tests pick the device with SDL_AUDIODRIVER: "disk" writes what was played to
// SDL_DISKAUDIOFILE (32-bit float stereo at 48 kHz), "dummy" discards it.
#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"

namespace eng {

class Audio : public EngineModule {
 public:
  struct Options {
    bool openDevice = true;
    // Frames per device buffer: the output latency is about this over 48 kHz.
    int bufferFrames = 1024;
  };

  // Adds the module (once) and registers the AudioClip loader. Apps call it while setting up
  // the engine, before loading scenes, and never from inside a frame.
  static Audio& install(Engine& engine, Options options);
  static Audio& install(Engine& engine) { return install(engine, Options{}); }
  // The installed module; installs it with the default options when missing.
  static Audio& of(Engine& engine);

  explicit Audio(Options options);
  ~Audio() override;

  // An output device is open and playing what the mixer makes.
  bool hasDevice() const { return device_; }
  AudioMixer& mixer() { return mixer_; }

  void endFrame(Engine& engine) override;

 private:
  static void callback(void* self, unsigned char* stream, int bytes);
  void open(const Options& options);

  AudioMixer mixer_;
  bool device_ = false;
  bool sdlAudio_ = false;
};

}  // namespace eng
