#pragma once
// The symmetric cipher of the verification server's request and reply bodies: AES-128-CBC
// with PKCS7 padding, the key being the MD5 digest of a passphrase. Passphrase and IV are
// settings ("cipher.passphrase", "cipher.iv"); nothing here ever logs them.
#include <optional>
#include <string>
#include <string_view>

namespace eng {
class Settings;
}

class AesUtil {
 public:
  // The passphrase (19 printable ASCII characters) and the IV (16 bytes, stored as text).
  // Empty until configure() runs; the first use configures them from the running engine's
  // settings when nobody did.
  static std::string KEY;
  static std::string IV;
  static void configure(const eng::Settings& settings);
  static bool configured();

  // Base64 ciphertext of the UTF-8 message. An empty or white-space message comes back
  // unchanged. When the cipher cannot run (passphrase or IV setting unusable) the result is
  // empty, so that no plaintext is ever sent in place of a ciphertext.
  static std::string encryptWithAES(const std::string& message);
  // The plaintext; an empty message, or one that does not decode and decrypt, comes back
  // unchanged.
  static std::string decryptWithAES(const std::string& message);
  // As encryptWithAES, but none when the result would not be a ciphertext of the message
  // (blank message or unusable cipher).
  static std::optional<std::string> tryEncrypt(const std::string& message);

  // The cipher itself: text in, Base64 out; Base64 in, text out. None on any failure.
  static std::optional<std::string> AESEncrypt(std::string_view text, std::string_view key,
                                               std::string_view iv);
  static std::optional<std::string> AESDecrypt(std::string_view text, std::string_view key,
                                               std::string_view iv);
  // The 16-byte digest of the UTF-8 input; none for an empty input.
  static std::optional<std::string> MD5Byte(std::string_view input);

 private:
  static void ensureConfigured();
};
