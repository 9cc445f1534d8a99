// The settings file holds every outside-service value, in the forms the services expect,
// pointing at the development server; none of the secret values reaches the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "game/compliance/http_util.h"
#include "game/compliance/net_manager.h"
#include "game/compliance/web_request_util.h"
#include "tests/game/compliance/compliance_fixture.h"
#include "tests/support/devserver_process.h"

using beamhand::test::DevServerProcess;

namespace {

// Every character in the set and a length in [lo, hi].
struct Form {
  bool (*inSet)(unsigned char);
  size_t lo, hi;
  // The length is tested apart from the characters because all_of is true for an empty string.
  bool operator()(const std::string& v) const {
    return v.size() >= lo && v.size() <= hi && std::all_of(v.begin(), v.end(), [&](char c) {
             // The character functions are undefined for negative values, which a plain char can
             // hold, hence the cast.
             return inSet(static_cast<unsigned char>(c));
           });
  }
};
bool lowerAlnum(unsigned char c) {
  return std::islower(c) || std::isdigit(c);
}
// Upper-case hex is refused: the accepted letters stop at lower-case f.
bool lowerHex(unsigned char c) {
  return std::isdigit(c) || (c >= 'a' && c <= 'f');
}
bool upperWord(unsigned char c) {
  return std::isupper(c) || std::isdigit(c) || c == '_';
}
// Both ends are excluded, which leaves out the space at 0x20 and the delete character at 0x7f.
bool printable(unsigned char c) {
  return c > 0x20 && c < 0x7f;
}
// Accepts 0x01 to 0x1f. A zero byte is refused.
bool control(unsigned char c) {
  return c > 0 && c < 0x20;
}
bool digit(unsigned char c) {
  return std::isdigit(c);
}
bool alnum(unsigned char c) {
  return std::isalnum(c);
}
bool any(unsigned char) {
  return true;
}

// The secret flag has two uses: the name must be one the settings layer recognises as secret, and
// the value joins those that may not appear in a log.
struct Key {
  const char* name;
  // A std::function, so that a Form, a lambda and the result of is() fit in the same table.
  std::function<bool(const std::string&)> form;
  bool secret;
};

// The wanted text is copied into the closure, which lives in the table long after this call has
// returned.
std::function<bool(const std::string&)> is(std::string want) {
  return [want](const std::string& v) { return v == want; };
}

// Must stay above the table, which reads it during static initialisation; within one source file
// that runs from top to bottom.
const std::string kDev = "http://127.0.0.1:18080";

// One row per setting with the form its value must have. A new outside-service setting needs a row
// here to be covered by both tests below, and a secret one needs its flag set for the log search
// to include it.
const Key kKeys[] = {
    {"ads.app_id", Form{lowerAlnum, 14, 14}, false},
    {"ads.app_key", Form{lowerHex, 32, 32}, true},
    {"ads.placement.rewarded", Form{lowerAlnum, 14, 14}, false},
    {"ads.placement.interstitial", Form{lowerAlnum, 14, 14}, false},
    {"ads.placement.banner", Form{lowerAlnum, 14, 14}, false},
    {"ads.placement.native",
     [](const std::string& v) {
       // This placement may be left empty, which the 14-character form alone would refuse.
       return v.empty() || Form{lowerAlnum, 14, 14}(v);
     },
     false},
    {"ads.network_name", Form{any, 1, 64}, false},
    {"attribution.app_key", Form{lowerHex, 32, 32}, true},
    {"attribution.channel", Form{upperWord, 1, 16}, false},
    {"cipher.passphrase", Form{printable, 19, 19}, true},
    {"cipher.iv", Form{control, 16, 16}, true},
    {"gateway.app_key", Form{digit, 9, 9}, true},
    {"gateway.app_secret", Form{alnum, 32, 32}, true},
    {"remote_config.url", is(kDev + "/quillmarsh/remote/1_0_1/android"), false},
    {"verify.server", is(kDev), false},
    {"gateway.idcard_host", is(kDev), false},
    {"gateway.ip_host", is(kDev), false},
    {"publisher.website", is(kDev), false},
};

class ServiceSettings : public ComplianceTest {};

}  // namespace

TEST_F(ServiceSettings, EveryValueIsThereInItsFormAndSecretsAreNamedSo) {
  const eng::Settings& s = engine.settings();
  for (const Key& k : kKeys) {
    ASSERT_TRUE(s.has(k.name)) << k.name;
    // A setting that is not a string yields this fallback, whose 0x7f byte lies outside each of
    // the narrower character sets.
    std::string v = s.getString(k.name, "\x7f(not a string)");
    EXPECT_TRUE(k.form(v)) << k.name;  // the value is not printed
    // The settings layer hides the values of secret names in its own messages.
    if (k.secret) {
      EXPECT_TRUE(eng::isSecretName(k.name)) << k.name;
    }
  }
}

// Sends good and refused requests through all three clients, waits until they have finished, and
// then searches the log of the game and that of the server for each private value.
TEST_F(ServiceSettings, AWholeSessionLogsNoSecretIdentityNumberOrName) {
  DevServerProcess server;
  ASSERT_TRUE(server.started()) << server.error();
  const std::string base = server.url();
  // Set before HttpUtil::Instance() is called in this test. The HttpUtil calls below name no host,
  // so they depend on these two settings.
  engine.settings().set("gateway.idcard_host", base);
  engine.settings().set("gateway.ip_host", base);
  eng::LogCapture log;  // sees every level

  int done = 0;
  // The outcome is ignored because some of these requests are meant to fail. Only their completion
  // matters here.
  auto count = [&](bool, const std::string&) { ++done; };
  Vexmoor::WebRequestUtil::PostShiming(base + "/id/checktcp", "11010519491231002X", "张三", count);
  Vexmoor::WebRequestUtil::PostShiming(base + "/id/checktcp", "110105194912310021", "李四", count);
  Vexmoor::WebRequestUtil::PostIP(base + "/ip/checktcp", count);
  // A blank body is not sent, yet its callback still runs and counts towards the total.
  Vexmoor::WebRequestUtil::PostJson(base + "/ip/checktcp", " ", count);
  NetManager::Instance()->loadUrl(base + "/quillmarsh/remote/1_0_1/android", 4,
                                  [&](const std::optional<std::string>&) { ++done; });
  NetManager::Instance()->loadUrl(base + "/missing", 4,
                                  [&](const std::optional<std::string>&) { ++done; });
  HttpUtil* h = HttpUtil::Instance();
  h->idcardValidate("11010519491231002X", "张三", [&](bool) { ++done; });
  h->ipAddress("127.0.0.1", [&](const std::optional<IpAddressData>&) { ++done; });
  std::string realSecret = h->appSecret;
  h->appSecret =
      "0000000000000000000000000000000z";  // a refused signature logs the gateway's words
  h->idcardValidate("11010519491231002X", "张三", [&](bool) { ++done; });
  // Nine callbacks: four from WebRequestUtil, two from NetManager and three from HttpUtil. Adding
  // a request above means raising this number, or the log is read too early.
  ASSERT_TRUE(frameUntil([&] { return done == 9; }));

  EXPECT_TRUE(log.contains("Invalid Signature")) << log.text();  // the failure paths did log
  EXPECT_TRUE(log.contains("kvt 数据加载失败"));
  // Both the configured secret and its replacement are listed, since requests were made under
  // each.
  std::vector<std::string> never = {"11010519491231002X", "110105194912310021", "张三", "李四",
                                    realSecret,           h->appSecret};
  for (const Key& k : kKeys)
    if (k.secret) never.push_back(engine.settings().getString(k.name));
  for (const auto& s : never) {
    // Neither the value nor the log is printed, as a failing run would otherwise put the private
    // text into the test output.
    EXPECT_FALSE(log.contains(s)) << "the game's log holds a secret or personal value";
    EXPECT_EQ(server.log().find(s), std::string::npos) << "the devserver's log holds one";
  }
}
