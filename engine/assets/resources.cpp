#include "engine/assets/resources.h"

#include "engine/assets/prefab.h"

namespace eng {

Resources::Resources() = default;
Resources::~Resources() = default;

}  // namespace eng
