#pragma once
// Plays its clip once each time its object becomes active, through the sound manager, so the
// player's sound switch governs it as it governs the button click. Placed on the effects that
// appear at the moments of play (a coin taken, the hero setting off, his death, the door
// reached, a spring's bounce); the actors themselves stay silent.
#include <memory>
#include <string>

#include "engine/assets/fields.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

class SoundOnActive : public eng::Component {
 public:
  SoundOnActive() { setHooks(0); }
  static void describe(eng::Fields<SoundOnActive>& f);
  void onEnable() override;

  // A resource path ("Audio/coin"), loaded at the first activation: the clip loader comes
  // with the sound manager's audio, which a scene without sound never starts.
  std::string clip;

 private:
  std::shared_ptr<const eng::AudioClip> loaded_;
};
