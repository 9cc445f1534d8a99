#include "engine/crypto/md5.h"

#include <openssl/evp.h>

namespace eng::crypto {

std::string md5(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr) != 1) return {};
  return std::string(reinterpret_cast<const char*>(digest), len);
}

}  // namespace eng::crypto
