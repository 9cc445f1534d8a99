#include "engine/assets/component_registry.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"

namespace eng {

// Every engine component type, one line each; modules add theirs here.
void registerEngineComponents(ComponentRegistry& registry) {
  (void)registry;
  registry.add<Animator>("Animator");
  registry.add<AudioSource>("AudioSource");
}

}  // namespace eng
