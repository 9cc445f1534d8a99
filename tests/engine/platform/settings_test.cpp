/*
 * Loads JSON files into a flat set of dotted keys, reads them through typed getters, and checks
 * what happens when a file or a value is not as expected. Loads build on each other: a later file
 * replaces single keys and null removes one, but a file that fails must change nothing. A getter
 * returns the caller's default for an absent or mistyped key, and only the mistyped one is logged,
 * once per value. Neither that log nor a load error may show a secret, which is recognised by the
 * key's name.
 */
#include "engine/platform/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/core/log.h"
#include "tests/engine/platform/temp_dir.h"

namespace eng {
namespace {

TEST(Settings, ShippedDefaultsLoad) {
  Settings s;
  auto err = s.load(Settings::shippedDefaultsPath());
  // load() returns an optional error, so an empty result means success.
  ASSERT_FALSE(err) << err->message();
  EXPECT_EQ(s.getString("font.path"), "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
  EXPECT_EQ(s.getString("app.version"), "1.0.1");
  EXPECT_EQ(s.getString("app.package"), "com.beamhand.game");
  EXPECT_TRUE(s.has("data.dir"));
  EXPECT_EQ(s.getString("data.dir", "unset"), "");
  EXPECT_EQ(s.getString("remote_settings.path", "unset"), "");
}

TEST(Settings, LaterFilesMergeOverEarlierOnes) {
  test::TempDir dir;
  Settings s;
  ASSERT_FALSE(s.load(dir.write("defaults.json", R"({
    "font.path": "/fonts/a.ttc",
    "ads.app_id": "a1",
    "server.url": "http://127.0.0.1:8080",
    "audio.volume": 0.5
  })")));
  ASSERT_FALSE(s.load(dir.write("user.json", R"({
    // comments are allowed in settings files
    "server.url": "http://10.0.0.2",
    "ads": { "placement": { "level": "p7" } },
    "audio.volume": null
  })")));
  EXPECT_EQ(s.getString("font.path"), "/fonts/a.ttc");  // kept from the first file
  EXPECT_EQ(s.getString("ads.app_id"), "a1");
  EXPECT_EQ(s.getString("server.url"), "http://10.0.0.2");  // replaced
  EXPECT_EQ(s.getString("ads.placement.level"), "p7");      // nested object as dotted key
  // Only leaves become keys: the objects on the way to "ads.placement.level" are not settings
  // themselves. Nor does the nested "ads" object wipe out "ads.app_id" from the first file.
  EXPECT_FALSE(s.has("ads.placement"));
  EXPECT_FALSE(s.has("audio.volume"));  // null removes
  EXPECT_FLOAT_EQ(s.getFloat("audio.volume", 1.0f), 1.0f);
}

TEST(Settings, TypedGetters) {
  test::TempDir dir;
  Settings s;
  ASSERT_FALSE(s.load(dir.write("s.json", R"({
    "str": "x", "int": 5, "neg": -3, "big": 5000000000, "huge": 18446744073709551615,
    "float": 1.5, "whole": 3.0, "yes": true, "list": [1, 2]
  })")));
  // Capturing starts before the correct reads, so the zero count below proves that widening int to
  // float or reading 3.0 as 3 is not treated as a mismatch.
  LogCapture log;
  EXPECT_EQ(s.getString("str"), "x");
  EXPECT_EQ(s.getInt("int"), 5);
  EXPECT_EQ(s.getInt("neg"), -3);
  EXPECT_EQ(s.getInt("whole"), 3);
  EXPECT_EQ(s.getInt64("big"), 5000000000);
  EXPECT_FLOAT_EQ(s.getFloat("int"), 5.0f);
  EXPECT_DOUBLE_EQ(s.getDouble("float"), 1.5);
  EXPECT_TRUE(s.getBool("yes"));
  EXPECT_EQ(log.lines(), 0);

  // Each wrong type gives the default.
  EXPECT_EQ(s.getInt("float", 7), 7);
  // 5000000000 is above the int maximum of 2147483647, so the getter gives the default instead of
  // a truncated number, though getInt64 read the same key above.
  EXPECT_EQ(s.getInt("big", 7), 7);  // beyond 32 bits
  // 18446744073709551615 is 2^64 - 1, about twice what a signed 64-bit integer can hold.
  EXPECT_EQ(s.getInt64("huge", 7), 7);
  EXPECT_EQ(s.getInt("str", 7), 7);
  EXPECT_EQ(s.getString("int", "d"), "d");
  EXPECT_EQ(s.getString("list", "d"), "d");
  EXPECT_FALSE(s.getBool("int", false));  // 1/0 are not booleans here
  EXPECT_FLOAT_EQ(s.getFloat("yes", 2.0f), 2.0f);
  EXPECT_EQ(s.getInt("missing", 9), 9);
  // The seven keys are float, big, huge, str, int, list and yes.
  EXPECT_EQ(log.lines(), 7);  // one line per wrong key ("int" was misread twice); none for absent
}

TEST(Settings, WrongTypeIsLoggedOnceWithFileKeyAndValue) {
  test::TempDir dir;
  Settings s;
  auto file = dir.write("user.json", R"({"ui.scale": "big"})");
  ASSERT_FALSE(s.load(file));
  LogCapture log;
  EXPECT_EQ(s.getInt("ui.scale", 2), 2);
  EXPECT_EQ(s.getInt("ui.scale", 2), 2);
  EXPECT_EQ(log.lines(), 1);
  EXPECT_TRUE(log.contains(file.string()));
  EXPECT_TRUE(log.contains("ui.scale"));
  EXPECT_TRUE(log.contains("\"big\""));
  // A new value is judged afresh.
  ASSERT_FALSE(s.load(dir.write("again.json", R"({"ui.scale": [3]})")));
  // Loading a new value for the key clears its "already logged" mark, and the second line names
  // the file that supplied the new value.
  EXPECT_EQ(s.getInt("ui.scale", 2), 2);
  EXPECT_EQ(log.lines(), 2);
  EXPECT_TRUE(log.contains("again.json"));
}

TEST(Settings, SecretValuesNeverReachTheLog) {
  test::TempDir dir;
  Settings s;
  // The values are numbers but are read as strings, which forces the mismatch log line for each
  // key; that line usually quotes the value.
  ASSERT_FALSE(s.load(dir.write("secrets.json", R"({
    "ads.app_key": 918273645, "cipher.IV": 918273646, "gateway.secret": 918273647,
    "cipher.passphrase": 918273648, "db.Password": 918273649, "push.token": 918273650
  })")));
  LogCapture log;
  for (const char* k : {"ads.app_key", "cipher.IV", "gateway.secret", "cipher.passphrase",
                        "db.Password", "push.token"}) {
    EXPECT_EQ(s.getString(k, "d"), "d");
    EXPECT_TRUE(log.contains(k)) << k;
  }
  // All six numbers share this prefix, so one search covers every one of them.
  EXPECT_FALSE(log.contains("9182736")) << log.text();
}

TEST(Settings, SecretNames) {
  // Matching ignores case and accepts both the underscore and the camel-case form of a key name,
  // while "app_id" below stays an ordinary name.
  for (const char* n : {"ads.app_key", "attribution.appKey", "cipher.iv", "Cipher.IV",
                        "gateway.secret", "x.PASSWORD", "crypto.passphrase", "api_token"}) {
    EXPECT_TRUE(isSecretName(n)) << n;
  }
  for (const char* n : {"font.path", "app.version", "data.dir", "ads.app_id", "server.url"}) {
    EXPECT_FALSE(isSecretName(n)) << n;
  }
}

// A file to load and a fragment that the reason must contain.
struct Refusal {
  std::filesystem::path file;
  const char* reason;
};

// Each file is refused with its reason, in a short message naming the file and no secret
// it holds, and what was set before stays as it was.
void expectRefused(const std::vector<Refusal>& cases) {
  // One object is used for all the cases, so anything a refused file managed to store would still
  // be there for the checks after the loop.
  Settings s;
  s.set("keep", 1);
  for (const auto& c : cases) {
    auto err = s.load(c.file);
    ASSERT_TRUE(err) << c.file;
    EXPECT_EQ(err->file, c.file.string());
    EXPECT_NE(err->reason.find(c.reason), std::string::npos) << err->reason;
    EXPECT_NE(err->message().find(c.file.string()), std::string::npos);
    EXPECT_EQ(err->message().find("devGateway"), std::string::npos) << err->message();
    // The bound keeps the message from echoing the file's content, which matters most for the very
    // large and the deeply nested file.
    EXPECT_LT(err->message().size(), 300u);
  }
  EXPECT_EQ(s.getInt("keep"), 1);
  EXPECT_FALSE(s.has("b"));
  EXPECT_FALSE(s.has("gateway.app_secret"));
}

TEST(Settings, BadFilesAreReportedAndChangeNothing) {
  test::TempDir dir;
  expectRefused({
      {dir / "absent.json", "no such file"},
      {dir.path(), "is a directory"},
      {dir.write("broken.json", "{\n  \"keep\": 2,\n  \"b\": \n}"), "not valid JSON"},
      {dir.write("empty.json", ""), "not valid JSON"},
      {dir.write("array.json", "[1, 2]"), "expected a JSON object"},
      {dir.write("string.json", "\"text\""), "expected a JSON object"},
  });
  Settings s;
  auto err = s.load(dir / "broken.json");
  ASSERT_TRUE(err);
  EXPECT_NE(err->reason.find("line 4"), std::string::npos) << err->reason;
}

TEST(Settings, SetOverridesAndRemoves) {
  Settings s;
  // In C++ a string literal converts to bool more readily than to std::string, so reading this
  // back as text checks that it was stored as text.
  s.set("a", "text");
  s.set("b", 3);
  s.set("c", 2.5);
  s.set("d", true);
  // 2^40 does not fit in 32 bits, so this value has to be kept at full width.
  s.set("e", int64_t{1} << 40);
  EXPECT_EQ(s.getString("a"), "text");
  EXPECT_EQ(s.getInt("b"), 3);
  EXPECT_DOUBLE_EQ(s.getDouble("c"), 2.5);
  EXPECT_TRUE(s.getBool("d"));
  EXPECT_EQ(s.getInt64("e"), int64_t{1} << 40);
  // Setting a key again may also change its type; the former integer is gone.
  s.set("b", "now a string");
  EXPECT_EQ(s.getString("b"), "now a string");
  s.remove("b");
  EXPECT_FALSE(s.has("b"));
  EXPECT_EQ(s.getInt("b", 4), 4);
}

// Files that once crashed the reader or leaked a secret through its error.
TEST(Settings, HostileFilesAreRefusedWithoutCrashOrSecret) {
  test::TempDir dir;
  expectRefused({
      {dir.write("deep.json", "{\"a\": " + std::string(3000, '[') + std::string(3000, ']') + "}"),
       "deeper than 64"},
      {dir.write("secret.json",
                 "{\n  \"keep\": 2,\n  \"gateway.app_secret\": \"devGatewaySecret01"),
       "line 3"},
      {dir.write("big.json", "{\"pad\": \"" + std::string(1024 * 1024, 'x') + "\"}"),
       "larger than the limit"},
  });
}

}  // namespace
}  // namespace eng
