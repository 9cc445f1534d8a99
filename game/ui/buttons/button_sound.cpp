/*
 * Asks the sound manager for the button sound on click; without a manager nothing happens.
 */
#include "game/ui/buttons/button_sound.h"

#include "game/audio/sound_manager.h"

void ButtonSound::OnClick() {
  if (SoundManager* sound = SoundManager::Instance()) sound->playSound(SoundManager::Sound::button);
}
