#pragma once
// Random identifiers.
#include <string>

namespace eng::crypto {

// A random (version 4) GUID as 36 lower-case characters, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx".
std::string randomGuid();

}  // namespace eng::crypto
