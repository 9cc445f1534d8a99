#pragma once
// MD5 digest. Only for protocols that demand it (the cipher key of the verification
// server); never for anything that needs collision resistance.
#include <string>
#include <string_view>

namespace eng::crypto {

// The 16-byte digest.
std::string md5(std::string_view data);

}  // namespace eng::crypto
