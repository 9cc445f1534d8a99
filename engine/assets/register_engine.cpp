#include "engine/assets/component_registry.h"

#include "engine/anim/animator.h"

namespace eng {

// Every engine component type, one line each; modules add theirs here.
void registerEngineComponents(ComponentRegistry& registry) {
  (void)registry;
  registry.add<Animator>("Animator");
}

}  // namespace eng
