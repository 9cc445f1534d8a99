// The game binary's headless command: one result line, and exit status 2 for broken content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/game_process.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

using RunResult = testsupport::CommandResult;

// Runs the fixture content in a scratch directory named after the process and the test, so tests
// running side by side don't share files. It is removed after each call, so a test that calls this
// in a loop starts every run without saved data.
RunResult runGame(const std::string& args) {
  fs::path tmp = fs::temp_directory_path() /
                 (std::string("beamhand-headless-") + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::create_directories(tmp);
  RunResult r = testsupport::runCommand(testsupport::gameBinary().string() +
                                            " --headless --assets " BEAMHAND_TEST_FIXTURES
                                            "/app/assets --data-dir " +
                                            (tmp / "data").string() + " " + args,
                                        tmp / "stderr.txt");
  fs::remove_all(tmp);
  return r;
}

// The whole output is compared, so an extra line or a changed field order fails too.
TEST(Headless, RunsAFixtureSceneAndPrintsOneLine) {
  RunResult r = runGame("--scene Good --frames 30");
  EXPECT_EQ(r.status, 0) << r.err;
  // Camera, Hidden + Inside, two crates with a lid each: 7 objects, inactive ones counted.
  EXPECT_EQ(r.out, "scene=Good frames=30 objects=7 outcome=none coins=0 content_errors=0\n");
}

// Each row gives a scene and the words stderr must contain, from the file down to the object,
// field or value at fault, so that an author can find the mistake from the message alone.
TEST(Headless, BrokenContentIsNamedAndExitsWithTwo) {
  struct Case {
    const char* scene;
    std::vector<std::string> mustName;
  } cases[] = {
      {"BadJson", {"BadJson.json"}},
      {"UnknownType", {"UnknownType.json", "Box", "NoSuchThing"}},
      {"UnknownField", {"UnknownField.json", "Dancer", "wobble", "7"}},
      {"BadReference", {"BadReference.json", "Nope/Lid"}},
      {"NoSuchScene", {"NoSuchScene"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.scene);
    RunResult r = runGame(std::string("--scene ") + c.scene + " --frames 5");
    EXPECT_EQ(r.status, 2);
    for (auto& s : c.mustName) EXPECT_NE(r.err.find(s), std::string::npos) << r.err;
    // Still exactly one result line on stdout.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    // Even a failed load reports its result, unlike a bad command line, which prints nothing on
    // stdout.
    EXPECT_NE(r.out.find("content_errors="), std::string::npos);
  }
}

// A settings file the game cannot take is named, and the game starts on the defaults.
TEST(Headless, AnUnreadableSettingsFileFallsBackToTheDefaults) {
  // The three texts fail in different ways: arrays nested 3000 deep, a string left open on the
  // second line, and 2,097,152 spaces before an otherwise valid object, where only the size is
  // wrong.
  testsupport::TempDir dir;
  struct Case {
    std::string text;
    const char* reason;
  } cases[] = {
      {"{\"font.path\": " + std::string(3000, '[') + std::string(3000, ']') + "}",
       "deeper than 64"},
      {"{\n\"gateway.app_secret\": \"devGatewaySecret99", "line 2"},
      {std::string(2 << 20, ' ') + "{}", "larger than the limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    fs::path file = dir.write("settings.json", c.text);
    RunResult r = runGame("--scene Good --frames 1 --settings " + file.string());
    // Unlike broken content, bad settings don't stop the game, so the status stays 0 and the scene
    // still runs.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("using the defaults"), std::string::npos) << r.err;
    // The message may say where parsing failed but must not repeat the setting's value. Only the
    // second case has this text in its file.
    EXPECT_EQ(r.err.find("devGateway"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("scene=Good frames=1"), std::string::npos) << r.out;
  }
}

// The list covers a missing side, stray letters, a negative number, a third dimension, and
// well-formed sizes that are too small or too large.
TEST(Headless, ABadSizeIsNamedAndExitsWithTwo) {
  for (const char* size :
       {"1080", "1080x", "x1920", "10a0x1920", "1080x-5", "8x1920", "9000x9000", "1080x1920x3"}) {
    SCOPED_TRACE(size);
    RunResult r = runGame(std::string("--scene Good --frames 1 --size ") + size);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--size"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(size), std::string::npos) << r.err;
    // The run is refused before any result line is printed.
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  // A valid size passes, which shows that the refusals above come from the values and not from the
  // option itself.
  RunResult ok = runGame("--scene Good --frames 1 --size 1536x2048");
  EXPECT_EQ(ok.status, 0) << ok.err;
}

}  // namespace
