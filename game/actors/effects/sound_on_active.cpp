#include "game/actors/effects/sound_on_active.h"

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "game/audio/sound_manager.h"

void SoundOnActive::describe(eng::Fields<SoundOnActive>& f) {
  f.field("clip", &SoundOnActive::clip);
}

void SoundOnActive::onEnable() {
  if (clip.empty()) return;
  // The scene's controller starts the manager; an effect alone does not start the audio.
  auto* m = engine().findObjectOfType<SoundManager>();
  if (!m) return;
  if (!loaded_) loaded_ = engine().resources().load<eng::AudioClip>(clip);
  m->playSound(loaded_);
}
