/*
 * Checks the bounded reading of files and JSON and the shortened display of values. Reading and
 * parsing return an error that is empty on success, and on failure they leave the caller's output
 * untouched, which the tests prove by filling it beforehand. Size limits are kept per input kind
 * and shared by the whole process, so tests that change them hold a guard that restores the old
 * value.
 */
#include "engine/platform/guarded_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/platform/settings.h"
#include "tests/engine/platform/temp_dir.h"

namespace eng {
namespace {

using Code = ReadError::Code;

// Puts depth brackets on each side of the inner text: nested(2) is [[1]].
std::string nested(int depth, std::string_view inner = "1") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

struct LimitGuard {
  InputKind kind;
  size_t old;
  // The old limit is read in the initialiser list, before the body replaces it; the destructor
  // then puts it back on every way out of the scope.
  explicit LimitGuard(InputKind k, size_t bytes) : kind(k), old(readLimit(k)) {
    setReadLimit(k, bytes);
  }
  ~LimitGuard() { setReadLimit(kind, old); }
};

}  // namespace

TEST(GuardedRead, DefaultLimitsPerKind) {
  EXPECT_EQ(readLimit(InputKind::Content), 16u * 1024 * 1024);
  EXPECT_EQ(readLimit(InputKind::Settings), 1u * 1024 * 1024);
  EXPECT_EQ(readLimit(InputKind::RemoteCache), 1u * 1024 * 1024);
  EXPECT_EQ(readLimit(InputKind::TouchScript), 1u * 1024 * 1024);
}

TEST(GuardedRead, LimitsComeFromSettings) {
  // These guards set the limits to what they already are. They are here for their destructors,
  // since configureReadLimits changes the shared values.
  LimitGuard keep(InputKind::Content, readLimit(InputKind::Content));
  LimitGuard keep2(InputKind::Settings, readLimit(InputKind::Settings));
  Settings s;
  s.set("read_limit.content", 1000);
  s.set("read_limit.settings", -5);  // not a size: kept
  configureReadLimits(s);
  EXPECT_EQ(readLimit(InputKind::Content), 1000u);
  EXPECT_EQ(readLimit(InputKind::Settings), 1u * 1024 * 1024);
}

TEST(GuardedRead, RefusesWhatIsNotARegularFileOfItsSize) {
  test::TempDir dir;
  // The limit is inclusive: the 10-byte file below is read, the 11-byte one is refused.
  LimitGuard limit(InputKind::Content, 10);
  auto fifo = dir / "pipe";
  // Opening a FIFO for reading normally waits for a writer. There is none here, so a blocking open
  // would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_symlink(dir.write("real.json", "12345"), dir / "link.json");
  struct Case {
    std::filesystem::path file;
    std::optional<Code> code;
    const char* reason;
  } cases[] = {
      {dir / "absent.json", Code::Missing, "no such file"},
      {dir / "absent" / "deeper.json", Code::Missing, "no such file"},
      {dir.path(), Code::NotAFile, "is a directory"},
      {fifo, Code::NotAFile, "not a regular file"},  // and does not block
      {"/dev/zero", Code::NotAFile, "not a regular file"},
      {dir.write("big.json", "12345678901"), Code::TooLarge, "limit of 10 bytes"},
      {dir.write("exact.json", "1234567890"), std::nullopt, ""},
      {dir.write("empty.json", ""), std::nullopt, ""},
      {dir / "link.json", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    std::string text = "untouched";
    auto err = readInputFile(c.file, InputKind::Content, text);
    if (!c.code) {
      // The streamed part is evaluated only when the expectation fails, that is when err holds an
      // error, so dereferencing it is valid.
      EXPECT_FALSE(err) << c.file << ": " << err->message();
      continue;
    }
    ASSERT_TRUE(err) << c.file;
    EXPECT_EQ(err->code, *c.code) << c.file;
    EXPECT_EQ(err->message(), c.file.string() + ": " + err->reason);
    EXPECT_NE(err->reason.find(c.reason), std::string::npos) << err->reason;
    EXPECT_EQ(text, "untouched");
  }
  std::string text;
  // A symbolic link is followed, and the file it points to is what gets judged and read.
  ASSERT_FALSE(readInputFile(dir / "link.json", InputKind::Content, text));
  EXPECT_EQ(text, "12345");
}

TEST(GuardedRead, NestingLimitWithItsPlace) {
  nlohmann::json j;
  EXPECT_FALSE(parseJson(nested(kMaxJsonDepth), "ok.json", j));
  EXPECT_EQ(j.dump(), nested(kMaxJsonDepth));

  // Brackets inside strings and comments are not nesting.
  nlohmann::json k;
  // The 500 brackets are far beyond the limit, so counting them would refuse the text. The escaped
  // quote must not be taken for the end of the string.
  std::string inString = "[\"" + std::string(500, '[') + "\\\"{{{\"]";
  EXPECT_FALSE(parseJson(inString, "s.json", k));
  EXPECT_FALSE(parseJson("// [[[[[[\n/* " + std::string(100, '{') + " */ [1]", "c.json", k,
                         {.ignoreComments = true}));

  for (const std::string& deep :
       {nested(kMaxJsonDepth + 1), nested(100000), "{\"a\":\n" + std::string(3000, '[')}) {
    // Filled beforehand to show that a refused parse keeps the old value, here with the ordered
    // JSON type as the target.
    nlohmann::ordered_json o = {{"kept", true}};
    auto err = parseJson(deep, "deep.json", o);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->code, Code::TooDeep);
    EXPECT_EQ(o.dump(), "{\"kept\":true}");
    EXPECT_NE(err->message().find("deep.json:"), std::string::npos) << err->message();
    EXPECT_NE(err->reason.find("deeper than 64"), std::string::npos) << err->reason;
  }
  auto err = parseJson("{\"a\":\n" + std::string(3000, '['), "deep.json", j);
  EXPECT_EQ(err->line, 2u);
  EXPECT_EQ(err->byte, 70u);  // line 2 starts at byte 7; its 64th bracket opens level 65
}

TEST(GuardedRead, ParseErrorsNameLineAndByteButNeverTheInput) {
  struct Case {
    std::string text;
    size_t line;
    const char* secret;
  } cases[] = {
      {"{\n  \"gateway.app_secret\": \"devGatewaySecret0123\n}", 2, "devGatewaySecret"},
      {"{\n\n  \"cipher.passphrase\": tru3-hidden\n}", 3, "hidden"},
      {"{\"a\": 1e99999}", 1, "99999"},
      {"{\"k\": \"\\uZZZZ-hidden\"}", 1, "ZZZZ"},
      {"", 1, "\x01"},
  };
  // The rows break in different ways: an unclosed string, a bare word, a number too large for a
  // double, a bad escape and empty text. Each must come back as NotJson.
  for (const auto& c : cases) {
    nlohmann::json j = 7;
    auto err = parseJson(c.text, "settings.json", j);
    ASSERT_TRUE(err) << c.text;
    EXPECT_EQ(err->code, Code::NotJson);
    EXPECT_EQ(j, 7);
    EXPECT_EQ(err->message().find(c.secret), std::string::npos) << err->message();
    // The JSON library's own messages quote the last read token, so they must not be passed on as
    // they are.
    EXPECT_EQ(err->message().find("last read"), std::string::npos) << err->message();
    EXPECT_NE(err->reason.find("not valid JSON"), std::string::npos) << err->reason;
    if (err->line != 0) {
      EXPECT_EQ(err->line, c.line) << err->message();
      EXPECT_GE(err->byte, 1u);
      // Bytes count from 1, and an error at the end of the text may point one past the last byte.
      EXPECT_LE(err->byte, c.text.size() + 1);
      EXPECT_EQ(err->message().rfind("settings.json:" + std::to_string(c.line) + ": byte ", 0), 0u)
          << err->message();
    }
  }
}

// Names are split at dots, underscores, hyphens and capitals inside a word, and whole words are
// compared without regard to case. So "appKey" matches through "Key", while "monkey", "keyboard"
// and the plural "tokens" do not.
TEST(GuardedRead, SecretNamesBySegmentAndWord) {
  for (const char* n : {"gateway.secret", "gateway.app_secret", "cipher.iv", "Cipher.IV",
                        "cipher.passphrase", "ads.app_key", "attribution.appKey", "db.Password",
                        "push.token", "api_token", "key", "x.auth-token"}) {
    EXPECT_TRUE(isSecretName(n)) << n;
  }
  for (const char* n :
       {"ads.placement.native", "ads.app_id", "font.path", "app.version", "keyboard.layout",
        "monkey.count", "tokens_left", "privacy.url", "", "ivory.tower", "server.url"}) {
    EXPECT_FALSE(isSecretName(n)) << n;
  }
}

TEST(GuardedRead, BoundedWriterStopsEarly) {
  // A value far larger than what is shown, and one as deep as a file may be.
  nlohmann::json huge = nlohmann::json::array();
  for (int i = 0; i < 100000; ++i) huge.push_back({{"name", "item"}, {"n", i}});
  std::string shown = boundedDump(huge, 40);
  // The 40 bytes allowed plus the three dots that mark the cut.
  EXPECT_LE(shown.size(), 43u);
  // "n" comes before "name" although it was added second, because the default JSON type sorts its
  // keys.
  EXPECT_EQ(shown.substr(0, 16), "[{\"n\":0,\"name\":\"");
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");

  nlohmann::json deep;
  ASSERT_FALSE(parseJson(nested(kMaxJsonDepth), "d.json", deep));
  EXPECT_EQ(boundedDump(deep, 10), std::string(10, '[') + "...");

  struct Case {
    std::string text;
    size_t max;
    std::string shown;
  } cases[] = {
      {"short", 60, "\"short\""},
      {"a\"b\\c\nd", 60, "\"a\\\"b\\\\c\\u000ad\""},
      {"abcdefghij", 5, "\"abcd..."},
      {"\xe4\xb8\xad\xe6\x96\x87", 5, "\"\xe4\xb8\xad..."},  // never half a character
      {"a\"", 2, "\"a..."},                                  // nor half an escape
      {"bad\xff", 60, "\"bad\\ufffd\""},
  };
  // The limit covers the opening quote and whole escapes. With 5, the quote and "abcd" fill it.
  // The quote and one three-byte character use 4, and the next character no longer fits. With 2,
  // the quote and "a" leave no room for a two-byte escape.
  for (const auto& c : cases) EXPECT_EQ(boundedQuote(c.text, c.max), c.shown) << c.text;

  // Hiding depends on the setting's name, not on its value.
  EXPECT_EQ(shownValue("gateway.app_secret", nlohmann::json("devSecret")), "(hidden)");
  EXPECT_EQ(shownValue("ads.placement.native", nlohmann::json("x")), "\"x\"");
  // The ordered type keeps insertion order, so "b" stays in front of "a".
  EXPECT_EQ(boundedDump(nlohmann::ordered_json{{"b", 1}, {"a", nullptr}}), "{\"b\":1,\"a\":null}");
}

}  // namespace eng
