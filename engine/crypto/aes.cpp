/*
 * Encrypts and decrypts byte strings through OpenSSL's EVP interface. Both directions share one
 * helper, which checks the sizes, sets up a context, feeds in the whole input and then collects
 * the final block. A failure at any step returns an empty optional, not partial output.
 */
#include "engine/crypto/aes.h"

#include <openssl/evp.h>

#include <memory>

namespace eng::crypto {
namespace {

constexpr size_t kBlock = 16;

std::optional<std::string> run(bool encrypt, std::string_view key, std::string_view iv,
                               std::string_view in, Padding padding) {
  // EVP gets bare pointers and reads 16 bytes from each, so the lengths have to be checked here.
  if (key.size() != kBlock || iv.size() != kBlock) return std::nullopt;
  if (padding == Padding::None && in.size() % kBlock != 0) return std::nullopt;
  // The deleter frees the context on every return path.
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  if (!ctx) return std::nullopt;
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // EVP pads by default, so Padding::None has to switch it off explicitly.
  EVP_CIPHER_CTX_set_padding(ctx.get(), padding == Padding::Pkcs7 ? 1 : 0);

  // The spare block leaves room for PKCS7, which adds 1 to 16 bytes: both 16 and 20 bytes of input
  // encrypt to 32.
  std::string out(in.size() + kBlock, '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  int n = 0;
  int total = 0;
  // EVP takes int lengths; our payloads are small, but refuse rather than truncate.
  if (in.size() > static_cast<size_t>(INT32_MAX) - kBlock) return std::nullopt;
  if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1)
    return std::nullopt;
  total = n;
  // Writes behind the output of the update call. When decrypting with PKCS7, malformed padding is
  // reported here.
  if (EVP_CipherFinal_ex(ctx.get(), o + total, &n) != 1) return std::nullopt;
  total += n;
  out.resize(static_cast<size_t>(total));
  return out;
}

}  // namespace

std::optional<std::string> aes128CbcEncrypt(std::string_view key, std::string_view iv,
                                            std::string_view plain, Padding padding) {
  return run(true, key, iv, plain, padding);
}

std::optional<std::string> aes128CbcDecrypt(std::string_view key, std::string_view iv,
                                            std::string_view cipher, Padding padding) {
  // A PKCS7 ciphertext is at least one whole block.
  if (padding == Padding::Pkcs7 && (cipher.empty() || cipher.size() % kBlock != 0))
    return std::nullopt;
  return run(false, key, iv, cipher, padding);
}

}  // namespace eng::crypto
