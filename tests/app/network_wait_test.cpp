// Headless runs step frames as fast as they can, but an answer from a server comes in
// wall-clock time: a slow answer must still beat the download's time-out, as it would for a
// player, however fast or loaded the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/devserver_process.h"
#include "tests/support/game_process.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

constexpr const char* kConfigPath = "/quillmarsh/remote/1_0_1/android";

TEST(NetworkWait, ASlowConfigAnswerWithinTheTimeOutIsWaitedFor) {
  // 1.5 s of the 4 s time-out; unpaced, the 240 frames of the time-out take a fraction of it.
  beamhand::test::DevServerProcess server({"--delay", std::string(kConfigPath) + "=1500"});
  ASSERT_TRUE(server.started()) << server.error();
  testsupport::TempDir dir;
  std::ofstream(dir / "settings.json")
      << "{\"remote_config.url\": \"" << server.url(kConfigPath) << "\", \"verify.server\": \""
      << server.url() << "\", \"publisher.website\": \"" << server.url() << "\"}";
  auto r = testsupport::runCommand(testsupport::gameBinary().string() +
                                       " --headless --assets " BEAMHAND_ASSETS " --data-dir " +
                                       (dir / "data").string() + " --settings " +
                                       (dir / "settings.json").string() + " --frames 360",
                                   dir / "err.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("数据加载超时"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kvt 云端配置数据更新成功"), std::string::npos) << r.err;
}

}  // namespace
