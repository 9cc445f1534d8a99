/*
 * Turns text into Base64 AES ciphertext and back with one shared passphrase and IV. The
 * message-level calls load the settings on first use, hash the passphrase into the key and hand
 * over to the raw cipher calls, which take key and IV as arguments. KEY, IV and the configured
 * flag are process-wide, so a later configure() changes the cipher for the calls that follow.
 */
#include "game/compliance/aes_util.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/crypto/aes.h"
#include "engine/crypto/base64.h"
#include "engine/crypto/md5.h"
#include "engine/platform/settings.h"
#include "game/compliance/white_space.h"

namespace {
bool gConfigured = false;
}

std::string AesUtil::KEY;
std::string AesUtil::IV;

void AesUtil::configure(const eng::Settings& settings) {
  KEY = settings.getString("cipher.passphrase");
  IV = settings.getString("cipher.iv");
  gConfigured = true;
}

bool AesUtil::configured() {
  return gConfigured;
}

void AesUtil::ensureConfigured() {
  // The flag records that settings were read, not that they were usable: an empty passphrase is
  // not looked up again. With no engine running it stays false and the next call tries again.
  if (gConfigured) return;
  if (eng::Engine* e = eng::Engine::current()) configure(e->settings());
}

std::optional<std::string> AesUtil::MD5Byte(std::string_view input) {
  // An empty passphrase must yield no key; hashing it would give a valid digest and encryption
  // would go ahead with it.
  if (input.empty()) return std::nullopt;
  return eng::crypto::md5(input);
}

std::optional<std::string> AesUtil::AESEncrypt(std::string_view text, std::string_view key,
                                               std::string_view iv) {
  auto c = eng::crypto::aes128CbcEncrypt(key, iv, text, eng::crypto::Padding::Pkcs7);
  if (!c) return std::nullopt;
  return eng::crypto::base64Encode(*c);
}

std::optional<std::string> AesUtil::AESDecrypt(std::string_view text, std::string_view key,
                                               std::string_view iv) {
  auto bytes = eng::crypto::base64Decode(text);
  if (!bytes) return std::nullopt;
  return eng::crypto::aes128CbcDecrypt(key, iv, *bytes, eng::crypto::Padding::Pkcs7);
}

std::optional<std::string> AesUtil::tryEncrypt(const std::string& message) {
  if (white_space::isBlank(message)) {
    eng::logError("kvt AesUtil: 加密内容为空");
    return std::nullopt;
  }
  ensureConfigured();
  auto key = MD5Byte(KEY);
  std::optional<std::string> out;
  if (key) out = AESEncrypt(message, *key, IV);
  if (!out) {
    // Lengths only: the values themselves never reach the log.
    eng::logError("kvt AesUtil: 加密失败 (passphrase {} chars, IV {} bytes; IV must be 16)",
                  KEY.size(), IV.size());
  }
  return out;
}

std::string AesUtil::encryptWithAES(const std::string& message) {
  // Tested here although tryEncrypt tests it too: that call answers none for a blank message,
  // which the last line would turn into an empty string.
  if (white_space::isBlank(message)) {
    eng::logError("kvt AesUtil: 加密内容为空");
    return message;
  }
  return tryEncrypt(message).value_or(std::string());
}

std::string AesUtil::decryptWithAES(const std::string& message) {
  if (message.empty()) return message;
  ensureConfigured();
  auto key = MD5Byte(KEY);
  std::optional<std::string> plain;
  if (key) plain = AESDecrypt(message, *key, IV);
  // An empty passphrase, bad Base64 and a failed decryption all end here; the caller can tell only
  // by comparing the result with its input.
  if (!plain) {
    eng::logError("kvt AesUtil: 解密失败, 原样返回 ({} bytes)", message.size());
    return message;
  }
  return *plain;
}
