// The game binary's headless command: one result line, and exit status 2 for broken content.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {
namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out, err;
};

RunResult runGame(const std::string& args) {
  fs::path bin = fs::path(BEAMHAND_BIN_DIR) / "app" / "beamhand";
  fs::path tmp =
      fs::temp_directory_path() /
      ("beamhand-headless-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::create_directories(tmp);
  fs::path errFile = tmp / "stderr.txt";
  std::string cmd = bin.string() + " --headless --assets " BEAMHAND_TEST_FIXTURES "/app/assets" +
                    " --data-dir " + (tmp / "data").string() + " " + args + " 2>" +
                    errFile.string();
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  r.err = ss.str();
  fs::remove_all(tmp);
  return r;
}

TEST(Headless, RunsAFixtureSceneAndPrintsOneLine) {
  RunResult r = runGame("--scene Good --frames 30");
  EXPECT_EQ(r.status, 0) << r.err;
  // Camera, Hidden + Inside, two crates with a lid each: 7 objects, inactive ones counted.
  EXPECT_EQ(r.out, "scene=Good frames=30 objects=7 outcome=none coins=0 content_errors=0\n");
}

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
    EXPECT_NE(r.out.find("content_errors="), std::string::npos);
  }
}

}  // namespace
