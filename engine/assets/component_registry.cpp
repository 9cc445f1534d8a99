#include "engine/assets/component_registry.h"

namespace eng {

ComponentRegistry::ComponentRegistry() = default;
ComponentRegistry::~ComponentRegistry() = default;

}  // namespace eng
