#pragma once
// Component types by name, with the description of their fields (filled in by the
// asset loader's engineer).
#include <string>

namespace eng {

class ComponentRegistry {
 public:
  ComponentRegistry() = default;
};

}  // namespace eng
