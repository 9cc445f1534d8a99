#include "engine/assets/component_registry.h"

namespace eng {

// Every engine component type, one line each; modules add theirs here.
void registerEngineComponents(ComponentRegistry& registry) {
  (void)registry;
}

}  // namespace eng
