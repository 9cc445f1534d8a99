#pragma once
// HMAC-SHA256 (RFC 2104 over SHA-256).
#include <string>
#include <string_view>

namespace eng::crypto {

// The 32-byte MAC of data under key; empty only if the library fails.
std::string hmacSha256(std::string_view key, std::string_view data);

}  // namespace eng::crypto
