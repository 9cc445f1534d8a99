#pragma once
// Assets by resource path (filled in by the asset loader's engineer).
#include <string>

namespace eng {

class Resources {
 public:
  Resources() = default;
};

}  // namespace eng
