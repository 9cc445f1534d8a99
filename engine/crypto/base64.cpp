/*
 * Converts bytes to Base64 text and back with OpenSSL's block functions. Decoding first strips
 * whitespace, then checks length, alphabet and padding, and finally cuts off the bytes that the
 * padding produced.
 */
#include "engine/crypto/base64.h"

#include <openssl/evp.h>

#include <climits>

namespace eng::crypto {
namespace {

bool inAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string base64Encode(std::string_view bytes) {
  if (bytes.empty()) return {};
  // The encoded length must fit in an int; larger input gives an empty string, just as empty input
  // does.
  if (bytes.size() > static_cast<size_t>(INT_MAX / 4 * 3)) return {};
  // Three bytes, rounded up, become four characters, and EVP_EncodeBlock also writes a terminating
  // NUL: 5 bytes need 8 + 1. The resize below drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!isSpace(c)) clean.push_back(c);
  if (clean.empty()) return std::string();
  if (clean.size() % 4 != 0 || clean.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  // EVP_DecodeBlock accepts stray padding and returns zero bytes for it, so check the
  // form here and trim the padding's bytes afterwards.
  size_t pad = 0;
  if (clean.back() == '=') {
    ++pad;
    // At least four characters are present here, so looking two back stays in range.
    if (clean[clean.size() - 2] == '=') ++pad;
  }
  // Only the trailing padding is left out, so an earlier "=" is rejected.
  for (size_t i = 0; i < clean.size() - pad; ++i)
    if (!inAlphabet(clean[i])) return std::nullopt;

  std::string out(clean.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(clean.data()),
                          static_cast<int>(clean.size()));
  if (n < 0 || static_cast<size_t>(n) < pad) return std::nullopt;
  // "TQ==" decodes to 3 bytes with a pad of 2, leaving 1.
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

}  // namespace eng::crypto
