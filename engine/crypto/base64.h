#pragma once
// Standard Base64 (RFC 4648 section 4): "+/" alphabet, "=" padding, no line breaks.
#include <optional>
#include <string>
#include <string_view>

namespace eng::crypto {

std::string base64Encode(std::string_view bytes);
// Spaces, tabs and line breaks are skipped, as MIME-style writers insert them.
// Empty for any other character outside the alphabet, a length that is not a
// multiple of four, or padding anywhere but at the end.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace eng::crypto
