#include "engine/crypto/hmac.h"

#include <openssl/evp.h>

namespace eng::crypto {

std::string hmacSha256(std::string_view key, std::string_view data) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  size_t len = 0;
  // An empty key is legal for HMAC; give EVP a valid pointer for it all the same.
  static const unsigned char kNoKey = 0;
  const void* k = key.empty() ? &kNoKey : static_cast<const void*>(key.data());
  if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, k, key.size(),
                 reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, sizeof mac,
                 &len))
    return {};
  return std::string(reinterpret_cast<const char*>(mac), len);
}

}  // namespace eng::crypto
