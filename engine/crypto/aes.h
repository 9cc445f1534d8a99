#pragma once
// AES-128 in CBC mode. Byte strings are std::string; key and IV are 16 bytes each.
#include <optional>
#include <string>
#include <string_view>

namespace eng::crypto {

enum class Padding { None, Pkcs7 };

// Empty when the key or IV is not 16 bytes, or (Padding::None) the input is not a
// whole number of blocks.
std::optional<std::string> aes128CbcEncrypt(std::string_view key, std::string_view iv,
                                            std::string_view plain, Padding padding);
// Empty also when the PKCS7 padding of the last block is malformed.
std::optional<std::string> aes128CbcDecrypt(std::string_view key, std::string_view iv,
                                            std::string_view cipher, Padding padding);

}  // namespace eng::crypto
