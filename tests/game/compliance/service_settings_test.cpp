// The settings file holds every outside-service value, in the forms the services expect,
// pointing at the development server; none of the secret values reaches the log.
#include <gtest/gtest.h>

#include <regex>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "game/compliance/http_util.h"
#include "game/compliance/net_manager.h"
#include "game/compliance/web_request_util.h"
#include "tests/game/compliance/compliance_fixture.h"
#include "tests/support/devserver_process.h"

using beamhand::test::DevServerProcess;

namespace {

struct Key {
  const char* name;
  const char* form;  // regular expression over the value
  bool secret;
};

const Key kKeys[] = {
    {"ads.app_id", "[a-z0-9]{14}", false},
    {"ads.app_key", "[0-9a-f]{32}", true},
    {"ads.placement.rewarded", "[a-z0-9]{14}", false},
    {"ads.placement.interstitial", "[a-z0-9]{14}", false},
    {"ads.placement.banner", "[a-z0-9]{14}", false},
    {"ads.placement.native", "([a-z0-9]{14})?", false},
    {"ads.network_name", ".+", false},
    {"attribution.app_key", "[0-9a-f]{32}", true},
    {"attribution.channel", "[A-Z0-9_]+", false},
    {"cipher.passphrase", "[\\x21-\\x7e]{19}", true},
    {"cipher.iv", "[\\x01-\\x1f]{16}", true},
    {"gateway.app_key", "[0-9]{9}", true},
    {"gateway.app_secret", "[A-Za-z0-9]{32}", true},
    {"remote_config.url", "http://127\\.0\\.0\\.1:18080/quillmarsh/remote/1_0_1/android", false},
    {"verify.server", "http://127\\.0\\.0\\.1:18080", false},
    {"gateway.idcard_host", "http://127\\.0\\.0\\.1:18080", false},
    {"gateway.ip_host", "http://127\\.0\\.0\\.1:18080", false},
    {"publisher.website", "http://127\\.0\\.0\\.1:18080", false},
};

class ServiceSettings : public ComplianceTest {};

}  // namespace

TEST_F(ServiceSettings, EveryValueIsThereInItsFormAndSecretsAreNamedSo) {
  const eng::Settings& s = engine.settings();
  for (const Key& k : kKeys) {
    ASSERT_TRUE(s.has(k.name)) << k.name;
    std::string v = s.getString(k.name, "\x7f(not a string)");
    EXPECT_TRUE(std::regex_match(v, std::regex(k.form))) << k.name;  // value not printed
    // The settings layer hides the values of secret names in its own messages.
    if (k.secret) {
      EXPECT_TRUE(eng::isSecretName(k.name)) << k.name;
    }
  }
}

TEST_F(ServiceSettings, AWholeSessionLogsNoSecretIdentityNumberOrName) {
  DevServerProcess server;
  ASSERT_TRUE(server.started()) << server.error();
  const std::string base = server.url();
  engine.settings().set("gateway.idcard_host", base);
  engine.settings().set("gateway.ip_host", base);
  eng::LogCapture log;  // sees every level

  int done = 0;
  auto count = [&](bool, const std::string&) { ++done; };
  Vexmoor::WebRequestUtil::PostShiming(base + "/id/checktcp", "11010519491231002X", "张三", count);
  Vexmoor::WebRequestUtil::PostShiming(base + "/id/checktcp", "110105194912310021", "李四", count);
  Vexmoor::WebRequestUtil::PostIP(base + "/ip/checktcp", count);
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
  ASSERT_TRUE(frameUntil([&] { return done == 9; }));

  EXPECT_TRUE(log.contains("Invalid Signature")) << log.text();  // the failure paths did log
  EXPECT_TRUE(log.contains("kvt 数据加载失败"));
  std::vector<std::string> never = {"11010519491231002X", "110105194912310021", "张三", "李四",
                                    realSecret,           h->appSecret};
  for (const Key& k : kKeys)
    if (k.secret) never.push_back(engine.settings().getString(k.name));
  for (const auto& s : never) {
    EXPECT_FALSE(log.contains(s)) << "the game's log holds a secret or personal value";
    EXPECT_EQ(server.log().find(s), std::string::npos) << "the devserver's log holds one";
  }
}
