// levelcheck over the shipped levels (every one is won by its solution and not by doing
// nothing), and over broken copies, where it must say what is wrong.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {
namespace fs = std::filesystem;

struct Check {
  int status = -1;
  std::string out;
};

Check levelcheck(const std::string& args) {
  fs::path bin = fs::path(BEAMHAND_BIN_DIR) / "tools" / "levelcheck" / "levelcheck";
  Check c;
  FILE* p = popen((bin.string() + " " + args + " 2>&1").c_str(), "r");
  if (!p) return c;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) c.out.append(buf.data(), n);
  int st = pclose(p);
  c.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return c;
}

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool isLevelName(const std::string& s) {
  return s.size() > 5 && s.compare(0, 5, "Level") == 0 &&
         std::all_of(s.begin() + 5, s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A report line that starts with `start` and holds `part`, runs of spaces read as one.
bool hasLine(const std::string& out, const std::string& start, const std::string& part) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    std::string squeezed;
    for (char ch : line)
      if (ch != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += ch;
    if (squeezed.compare(0, start.size(), start) == 0 && squeezed.find(part) != std::string::npos)
      return true;
  }
  return false;
}

TEST(LevelCheck, EveryShippedLevelIsWonByItsSolutionAndNotByDoingNothing) {
  Check c = levelcheck("");
  EXPECT_EQ(c.status, 0) << c.out;
  // Each level scene shipped is checked both ways.
  for (auto& e : fs::directory_iterator(fs::path(BEAMHAND_ASSETS) / "scenes")) {
    std::string scene = e.path().stem().string();
    if (!isLevelName(scene)) continue;
    SCOPED_TRACE(scene);
    EXPECT_NE(c.out.find(scene + " "), std::string::npos) << c.out;
    EXPECT_TRUE(hasLine(c.out, scene + " index ", " solution wins")) << c.out;
    EXPECT_TRUE(hasLine(c.out, scene + " index ", " no touches: none") ||
                hasLine(c.out, scene + " index ", " no touches: fail"))
        << c.out;
  }
}

TEST(LevelCheck, ASolutionThatDoesNotWinAndALevelWonByWaitingFail) {
  fs::path real = BEAMHAND_ASSETS;
  fs::path dir = fs::temp_directory_path() / "levelcheck-broken-test";
  fs::remove_all(dir);
  fs::create_directories(dir / "scenes");
  fs::create_directories(dir / "solutions");
  for (const char* shared : {"resources", "settings", "remote"})
    fs::create_directory_symlink(real / shared, dir / shared);
  // Level1 with a solution that taps nothing.
  fs::copy_file(real / "scenes" / "Level1.json", dir / "scenes" / "Level1.json");
  std::ofstream(dir / "solutions" / "Level1.json") << R"({"dt": 0.0166667, "events": []})";
  // Level2: the first level with the hero already standing in his door.
  auto level = nlohmann::json::parse(read(real / "scenes" / "Level1.json"));
  nlohmann::json* man = nullptr;
  nlohmann::json* door = nullptr;
  for (auto& o : level["objects"]) {
    if (o.value("name", "") == "Man") man = &o;
    if (o.value("name", "") == "Door") door = &o;
  }
  ASSERT_TRUE(man && door);
  (*man)["position"] = (*door)["position"];
  std::ofstream(dir / "scenes" / "Level2.json") << level.dump();
  fs::copy_file(real / "solutions" / "Level1.json", dir / "solutions" / "Level2.json");

  Check c = levelcheck("--assets " + dir.string() + " --frames 900");
  EXPECT_EQ(c.status, 1) << c.out;
  EXPECT_TRUE(hasLine(c.out, "Level1 FAIL ", "the solution does not win")) << c.out;
  EXPECT_TRUE(hasLine(c.out, "Level2 FAIL ", "doing nothing wins")) << c.out;
  EXPECT_NE(c.out.find("2 level(s), 2 failing"), std::string::npos) << c.out;
  fs::remove_all(dir);
}

}  // namespace
