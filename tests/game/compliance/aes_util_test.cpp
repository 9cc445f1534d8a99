/*
 * Checks the AES helper, which turns text into Base64 ciphertext and back, with the openssl
 * command line as an independent reference. The helper's key and IV are static state shared by the
 * whole process, so the fixture configures them from the shipped settings before each test and
 * again after it. The tests also fix what comes back when nothing can be done: undecryptable and
 * blank input is returned unchanged, while text that cannot be encrypted gives an empty string.
 */
#include "game/compliance/aes_util.h"
#include <fmt/format.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/crypto/hex.h"
#include "engine/platform/settings.h"

namespace {

class AesUtilTest : public ::testing::Test {
 protected:
  AesUtilTest() {
    auto err = settings.load(eng::Settings::shippedDefaultsPath());
    EXPECT_FALSE(err);
    AesUtil::configure(settings);
  }
  // A test may leave unusable settings in the helper, so the good ones go back in for whatever
  // runs next in this process.
  ~AesUtilTest() override { AesUtil::configure(settings); }
  eng::Settings settings;
};

// Runs the openssl command line on the text; its Base64 output (no line breaks).
std::string opensslEncrypt(const std::string& text, const std::string& keyHex,
                           const std::string& ivHex) {
  auto in = std::filesystem::temp_directory_path() / "beamhand-aes-plain.txt";
  // The text travels through a file, so quotes and non-ASCII bytes never meet the shell. The
  // temporary stream closes at the end of this statement, which puts the data on disk before
  // openssl reads it.
  std::ofstream(in, std::ios::binary) << text;
  // With 2>&1 an openssl error message lands in the returned text, so a failed run shows up in the
  // comparison instead of as an empty string.
  std::string cmd = "openssl enc -aes-128-cbc -base64 -A -K " + keyHex + " -iv " + ivHex + " -in " +
                    in.string() + " 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  std::filesystem::remove(in);
  return out;
}

}  // namespace

TEST_F(AesUtilTest, MatchesTheOpensslCommandLine) {
  // The AES-128 key is the 16-byte MD5 digest of the passphrase, not the passphrase itself.
  const std::string key = eng::crypto::toHex(AesUtil::MD5Byte(AesUtil::KEY).value());
  const std::string iv = eng::crypto::toHex(AesUtil::IV);
  // 32 hex digits are the 16 bytes that CBC needs for its IV.
  ASSERT_EQ(iv.size(), 32u);
  for (std::string text :
       {std::string("x"),
        std::string(R"({"pkg":"com.beamhand.game","channel":"vexmoor","version":1})"),
        std::string("实名认证 16 bytes"), std::string(100, 'a')}) {
    std::string ours = AesUtil::encryptWithAES(text);
    EXPECT_EQ(ours, opensslEncrypt(text, key, iv)) << text;
    EXPECT_EQ(AesUtil::decryptWithAES(ours), text);
  }
}

TEST_F(AesUtilTest, RoundTripsAndPassesBlankAndUndecryptableInputThrough) {
  for (std::string text :
       {"a", " padded ", "{\"idCard\":\"11010519491231002X\",\"name\":\"张三\"}"})
    EXPECT_EQ(AesUtil::decryptWithAES(AesUtil::encryptWithAES(text)), text);

  eng::LogCapture log;
  // Blank includes the UTF-8 forms of the ideographic space (E3 80 80) and the no-break space (C2
  // A0), not just ASCII whitespace.
  for (std::string blank : {"", " ", "\t\r\n", "\xE3\x80\x80", " \xC2\xA0 "}) {
    EXPECT_EQ(AesUtil::encryptWithAES(blank), blank);
    EXPECT_FALSE(AesUtil::tryEncrypt(blank));
  }
  EXPECT_TRUE(log.contains("kvt AesUtil: 加密内容为空"));
  EXPECT_EQ(AesUtil::decryptWithAES(""), "");
  // Not Base64; Base64 of a partial block; a whole block that is no valid padding; quotes.
  for (std::string junk : {std::string("<html>502 Bad Gateway</html>"), std::string("YWJj"),
                           std::string("AAAAAAAAAAAAAAAAAAAAAA=="),
                           fmt::format("\"{}\"", AesUtil::encryptWithAES("x"))}) {
    // Cleared on each pass so that the failure message found below belongs to this input.
    log.clear();
    EXPECT_EQ(AesUtil::decryptWithAES(junk), junk);
    EXPECT_TRUE(log.contains("kvt AesUtil: 解密失败")) << junk;
  }
  EXPECT_FALSE(log.contains(AesUtil::KEY));
  EXPECT_FALSE(log.contains(AesUtil::IV));
}

TEST_F(AesUtilTest, Md5ByteAndTheRawCipher) {
  EXPECT_FALSE(AesUtil::MD5Byte(""));
  EXPECT_EQ(eng::crypto::toHex(AesUtil::MD5Byte("abc").value()),
            "900150983cd24fb0d6963f7d28e17f72");
  const std::string key(16, 'k'), iv(16, '\x01');
  auto c = AesUtil::AESEncrypt("hello", key, iv);
  ASSERT_TRUE(c);
  EXPECT_EQ(AesUtil::AESDecrypt(*c, key, iv).value(), "hello");
  // A wrong key is noticed only through broken padding, which random data can pass by chance; the
  // fixed key, IV and text make the outcome the same on every run.
  EXPECT_FALSE(AesUtil::AESDecrypt(*c, std::string(16, 'j'), iv));
  EXPECT_FALSE(AesUtil::AESEncrypt("hello", key, "short"));
}

TEST_F(AesUtilTest, UnusableSettingsNeverYieldPlaintextAndAreNotLogged) {
  eng::Settings bad;
  bad.set("cipher.passphrase", "secret-passphrase-1");
  bad.set("cipher.iv", "fifteen bytes..");
  AesUtil::configure(bad);
  eng::LogCapture log;
  // Returning the input here, as is done for blank text, would hand an ID number to the caller
  // unencrypted.
  EXPECT_EQ(AesUtil::encryptWithAES("{\"idCard\":\"x\"}"), "");
  EXPECT_FALSE(AesUtil::tryEncrypt("{\"idCard\":\"x\"}"));
  EXPECT_TRUE(log.contains("加密失败")) << log.text();
  EXPECT_TRUE(log.contains("IV 15 bytes"));
  EXPECT_FALSE(log.contains("secret-passphrase-1"));
  EXPECT_FALSE(log.contains("fifteen bytes"));

  bad.set("cipher.passphrase", "");
  // Supplies an IV of 16 bytes, so that the refusal below cannot come from its length.
  bad.set("cipher.iv", AesUtil::IV.size() == 15 ? std::string(16, '\x02') : AesUtil::IV);
  AesUtil::configure(bad);
  EXPECT_EQ(AesUtil::encryptWithAES("text"), "");  // no key at all
}
