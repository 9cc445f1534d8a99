/*
 * Connects the mixer to an SDL2_mixer output device and registers the loader that turns .ogg and
 * .wav files into clips. With a device, SDL calls the callback, which has the mixer fill each
 * buffer; without one, endFrame moves the mixer on by the frame's real time. Either way endFrame
 * also releases the clips of finished voices. A process-wide owner pointer lets one instance at a
 * time hold the device, and the others run silent.
 */
#include "engine/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <stdexcept>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/platform/settings.h"

namespace eng {

namespace {
// SDL2_mixer has one device and one hook per process: the first module to open it owns it.
std::atomic<Audio*> gDeviceOwner{nullptr};
}  // namespace

Audio& Audio::install(Engine& engine, Options options) {
  if (Audio* a = engine.module<Audio>()) return *a;
  engine.resources().registerLoader<AudioClip>(
      [&engine](const std::string& path, const std::string& file) {
        // The limit is read at each load, so a changed setting affects clips decoded afterwards,
        // not those already cached.
        std::string error;
        auto clip = AudioClip::load(
            file, &error,
            engine.settings().getDouble("audio.max_clip_seconds", AudioClip::kDefaultMaxSeconds));
        // Resources logs the failure once, with the resource path.
        if (!clip) throw std::runtime_error(error);
        (void)path;
        return clip;
      },
      {".ogg", ".wav"});
  return *engine.addModule(std::make_unique<Audio>(options));
}

Audio& Audio::of(Engine& engine) {
  if (Audio* a = engine.module<Audio>()) return *a;
  return install(engine);
}

Audio::Audio(Options options) {
  open(options);
}

void Audio::open(const Options& options) {
  if (!options.openDevice) return;
  Audio* none = nullptr;
  // Succeeds only while no instance owns the device; the claim comes before any SDL call, so a
  // loser has nothing to undo.
  if (!gDeviceOwner.compare_exchange_strong(none, this)) {
    logError("kvt audio: the device is already in use by another engine; this one runs silent");
    return;
  }
  std::string why;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
  } else {
    // Recorded before the device is opened, so the failure path below knows it must balance
    // SDL_InitSubSystem.
    sdlAudio_ = true;
    // Exactly our format: SDL converts to whatever the hardware wants.
    if (Mix_OpenAudioDevice(AudioClip::kRate, AUDIO_F32SYS, AudioClip::kChannels,
                            options.bufferFrames > 0 ? options.bufferFrames : 1024, nullptr,
                            0) != 0) {
      why = Mix_GetError();
    } else {
      Mix_HookMusic(&Audio::callback, this);
      device_ = true;
    }
  }
  if (!device_) {
    logError("kvt audio: no output device ({}); the game runs silent", why.empty() ? "?" : why);
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudio_ = false;
    // Giving up the claim lets a later instance try to open the device.
    gDeviceOwner = nullptr;
  }
}

Audio::~Audio() {
  if (device_) {
    // Unhook before closing, so SDL stops passing this object to the callback; mixer_ is destroyed
    // only after this body ends.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
  }
  if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // An instance that lost the claim must leave the real owner's entry alone.
  if (gDeviceOwner == this) gDeviceOwner = nullptr;
}

void Audio::callback(void* self, unsigned char* stream, int bytes) {
  auto* audio = static_cast<Audio*>(self);
  // A stereo float frame takes 8 bytes, so an 8192-byte buffer asks for 1024 frames.
  const int frames = bytes / static_cast<int>(sizeof(float) * AudioClip::kChannels);
  audio->mixer_.render(reinterpret_cast<float*>(stream), frames);
}

void Audio::endFrame(Engine& engine) {
  // Silent runs keep time with the frame loop: 1 tick = 16 frames at 48 kHz.
  if (!device_)
    mixer_.render(nullptr, static_cast<int>(engine.time().frameRealTicks() * AudioClip::kRate /
                                            kTicksPerSecond));
  mixer_.releaseFinished();
}

}  // namespace eng
