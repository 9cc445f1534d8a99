// The whole start from a fresh data directory, headless, against the devserver over HTTPS
// (its certificate is the game's CA setting): splash, loading, consent, verification, then
// the level; touches and typed text come from a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/devserver_process.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_test_cert.h"

namespace {
namespace fs = std::filesystem;
using beamhand::test::DevServerProcess;

// Layout points (origin bottom left) of the gate's buttons and fields.
constexpr const char* kAgree = "\"x\": 740, \"y\": 580";
constexpr const char* kNameField = "\"x\": 630, \"y\": 1020";
constexpr const char* kIdField = "\"x\": 630, \"y\": 870";
constexpr const char* kSubmit = "\"x\": 540, \"y\": 600";
constexpr const char* kQuit = "\"x\": 540, \"y\": 660";

std::string tap(int frame, const char* at) {
  return "{\"frame\": " + std::to_string(frame) + ", \"type\": \"press\", " + at + "}, " +
         "{\"frame\": " + std::to_string(frame + 2) + ", \"type\": \"release\", " + at + "}";
}
std::string typed(int frame, const std::string& text) {
  return "{\"frame\": " + std::to_string(frame) + ", \"type\": \"text\", \"text\": \"" + text +
         "\"}";
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class StartFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto cert = beamhand::test::makeSelfSignedCertificate("IP:127.0.0.1");
    certFile = dir / "cert.pem";
    std::ofstream(certFile) << cert.certPem;
    std::ofstream(dir / "key.pem") << cert.keyPem;
  }

  // The devserver over HTTPS, and a settings file pointing the game at it.
  void serve(std::vector<std::string> args = {}) {
    args.insert(args.end(),
                {"--tls-cert", certFile.string(), "--tls-key", (dir / "key.pem").string()});
    server = std::make_unique<DevServerProcess>(args);
    ASSERT_TRUE(server->started()) << server->error();
    std::ofstream(dir / "settings.json")
        << "{\"net.ca_bundle\": \"" << certFile.string() << "\", \"net.reachable\": \"yes\","
        << " \"remote_config.url\": \"" << server->url("/quillmarsh/remote/1_0_1/android")
        << "\", \"verify.server\": \"" << server->url() << "\", \"publisher.website\": \""
        << server->url() << "\"}";
  }

  // A fresh player's first start, answering the windows with `events`.
  testsupport::CommandResult start(const std::string& events, const std::string& extra,
                                   int frames = 420) {
    fs::path script = dir / "script.json";
    std::ofstream(script) << "{\"dt\": 0.0166667, \"events\": [" << events << "]}";
    fs::remove_all(dir / "data");
    return testsupport::runCommand(
        testsupport::gameBinary().string() +
            " --headless --paced --assets " BEAMHAND_ASSETS " --data-dir " +
            (dir / "data").string() + " --settings " + (dir / "settings.json").string() +
            " --frames " + std::to_string(frames) + " --script " + script.string() + " " + extra,
        dir / "err.txt");
  }

  // Frames keep to the wall clock, so the consent window stands by frame 200 (splash 1 s,
  // loading 1 s and a local answer); the verification window follows 0.3 s after agreeing.
  std::string consentAndVerify(const std::string& id) {
    return tap(200, kAgree) + ", " + tap(240, kNameField) + ", " + typed(244, "张三") + ", " +
           tap(250, kIdField) + ", " + typed(254, id) + ", " + tap(260, kSubmit);
  }

  testsupport::TempDir dir;
  fs::path certFile;
  std::unique_ptr<DevServerProcess> server;
};

TEST_F(StartFlow, AnAdultAgreesVerifiesAndPlaysTheFirstLevel) {
  serve();
  auto r = start(consentAndVerify("110105199003071239"), "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("scene=Level1 "), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.err.find("kvt 云端配置数据更新成功"), std::string::npos) << r.err;
  EXPECT_EQ(readAll(dir / "data" / "data" / "remote.data"),
            readAll(BEAMHAND_ASSETS "/remote/config.json"));
  // The server saw both requests over TLS and accepted the number; neither it nor the name
  // reached a log.
  EXPECT_NE(server->log().find("/id/checktcp -> code 200"), std::string::npos) << server->log();
  for (const std::string secret : {"110105199003071239", "张三"}) {
    EXPECT_EQ(r.err.find(secret), std::string::npos);
    EXPECT_EQ(server->log().find(secret), std::string::npos);
  }
  // The persistent object's services ran: attribution start and level events, the reminder.
  std::string analytics = readAll(dir / "data" / "analytics.jsonl");
  EXPECT_NE(analytics.find("\"service\":\"attribution\",\"name\":\"start\""), std::string::npos)
      << analytics;
  EXPECT_NE(analytics.find("\"name\":\"Level_Started\""), std::string::npos) << analytics;
  EXPECT_NE(readAll(dir / "data" / "notifications.json").find("\"channel\": \"default\""),
            std::string::npos);
}

TEST_F(StartFlow, AMinorIsRefusedOutsideTheHourAndAdmittedInsideIt) {
  serve();
  const std::string minor = "110105201003071239";
  // Friday 6 March 2026: 19:30 is outside the hour; the only way on is quitting.
  auto refused =
      start(consentAndVerify(minor) + ", " + tap(360, kQuit), "--clock 2026-03-06T19:30");
  ASSERT_EQ(refused.status, 0) << refused.err;
  EXPECT_NE(refused.out.find("scene=Loading "), std::string::npos) << refused.out;
  EXPECT_NE(refused.err.find("kvt 实名: 退出游戏"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out.find("frames=420 "), std::string::npos) << "quit before the limit";
  auto admitted = start(consentAndVerify(minor), "--clock 2026-03-06T20:30");
  ASSERT_EQ(admitted.status, 0) << admitted.err;
  EXPECT_NE(admitted.out.find("scene=Level1 "), std::string::npos) << admitted.out;
}

}  // namespace
