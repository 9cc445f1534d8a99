// levelcheck over the shipped levels (each holds every rule of its kind), and over broken
// copies, where each rule must say what is wrong.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;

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

json readJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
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

TEST(LevelCheck, EveryShippedLevelHoldsEveryRule) {
  Check c = levelcheck("--jobs 2");
  EXPECT_EQ(c.status, 0) << c.out;
  for (auto& e : fs::directory_iterator(fs::path(BEAMHAND_ASSETS) / "scenes")) {
    std::string scene = e.path().stem().string();
    if (!isLevelName(scene)) continue;
    SCOPED_TRACE(scene);
    EXPECT_TRUE(hasLine(c.out, scene + " ", " solution wins")) << c.out;
    EXPECT_TRUE(hasLine(c.out, scene + " ", " solution playable")) << c.out;
    EXPECT_TRUE(hasLine(c.out, scene + " ", " no touches: none") ||
                hasLine(c.out, scene + " ", " no touches: fail"))
        << c.out;
    EXPECT_TRUE(hasLine(c.out, scene + " ", " lone lock taps: ")) << c.out;
  }
  // Past the order's end the first five levels come again, every tool unlocked, no tutorial.
  for (int i = 0; i < 5; ++i) {
    const std::string again = "Level" + std::to_string(i + 1) + " index " + std::to_string(52 + i);
    EXPECT_TRUE(hasLine(c.out, again, " solution wins")) << again << "\n" << c.out;
    EXPECT_TRUE(hasLine(c.out, again, " lone lock taps: ")) << again << "\n" << c.out;
  }
}

// Copies of the first level, each broken against one rule, checked in one run.
class BrokenLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* shared : {"resources", "settings", "remote"})
      fs::create_directory_symlink(real_ / shared, dir_ / shared);
    fs::create_directories(dir_ / "scenes");
    fs::create_directories(dir_ / "solutions");
    level1_ = readJson(real_ / "scenes" / "Level1.json");
    solution1_ = readJson(real_ / "solutions" / "Level1.json");
  }
  void scene(const std::string& name, const json& scene, const json& solution) {
    std::ofstream(dir_ / "scenes" / (name + ".json")) << scene.dump();
    std::ofstream(dir_ / "solutions" / (name + ".json")) << solution.dump();
  }
  json* object(json& scene, const std::string& name) {
    for (auto& o : scene["objects"])
      if (o.value("name", "") == name) return &o;
    return nullptr;
  }
  // The first level with its pit filled to the brim: the hero walks across once freed.
  json filled() {
    json s = level1_;
    auto& objs = s["objects"];
    objs.erase(std::remove_if(objs.begin(), objs.end(),
                              [](const json& o) { return o.value("name", "") == "Thorns"; }),
               objs.end());
    json* floor = object(s, "PitFloor");
    (*floor)["position"] = {0.0, -3.2, 0};
    (*floor)["scale"] = {1.8, 7.4, 1.6};
    return s;
  }
  // The first level as it was before it had a replay hint.
  json withoutHint() {
    json s = level1_;
    auto& objs = s["objects"];
    objs.erase(std::remove_if(objs.begin(), objs.end(),
                              [](const json& o) { return o.value("name", "") == "Hint"; }),
               objs.end());
    object(s, "UI")->erase("overrides");
    return s;
  }
  // The first level's closing tap on the lock, alone.
  json lockTap() {
    json s = solution1_;
    json events = json::array();
    for (const auto& e : s["events"])
      if (e["frame"].get<int>() >= 155) events.push_back(e);
    s["events"] = events;
    return s;
  }

  fs::path real_ = BEAMHAND_ASSETS;
  testsupport::TempDir tmp_;
  fs::path dir_ = tmp_.path();
  json level1_, solution1_;
};

TEST_F(BrokenLevels, EachRuleNamesWhatIsWrong) {
  // Rule 1: a solution that touches nothing, and a level won by waiting.
  json idle = solution1_;
  idle["events"] = json::array();
  scene("Level1", level1_, idle);
  json waiting = level1_;
  (*object(waiting, "Man"))["position"] = (*object(waiting, "Door"))["position"];
  scene("Level2", waiting, solution1_);
  // Rule 2: a level won by tapping the lock at once, with and without a timing declaration.
  scene("Level3", filled(), lockTap());
  json timing = lockTap();
  timing["timing"] = true;
  scene("Level4", filled(), timing);
  // Rule 3: a touch too soon, a drag too fast, a press under the tool bar between buttons.
  json early = solution1_;
  for (auto& e : early["events"]) e["frame"] = e["frame"].get<int>() - 25;
  scene("Level6", level1_, early);
  json fast = solution1_;
  for (auto& e : fast["events"]) {
    int f = e["frame"].get<int>();
    if (f > 30 && f <= 80) e["frame"] = 30 + (f - 30 + 9) / 10;
  }
  scene("Level7", level1_, fast);
  json underBar = solution1_;
  underBar["events"].push_back({{"frame", 120}, {"type", "press"}, {"x", 540}, {"y", 140}});
  underBar["events"].push_back({{"frame", 123}, {"type", "release"}, {"x", 540}, {"y", 140}});
  std::stable_sort(underBar["events"].begin(), underBar["events"].end(),
                   [](const json& a, const json& b) { return a["frame"] < b["frame"]; });
  scene("Level8", level1_, underBar);
  // Rule 4: a sound level no order names.
  scene("Level60", level1_, solution1_);
  // Rule 5: a level without its hint, and one whose hint shows another press than its
  // solution's first.
  scene("Level11", withoutHint(), solution1_);
  json stale = level1_;
  (*object(stale, "Hint"))["overrides"]["."]["HintGesture.points"][0] = {-2.6, 4.25, 0};
  scene("Level12", stale, solution1_);
  // Rule 6: a coin partly off the right edge, one drawn into the door post, one under the
  // resting hand, a spinner that sweeps through the hand, and a pit floor that stops short
  // of the screen's bottom.
  json misread = level1_;
  auto coin = [](const char* name, double x, double y) {
    return json{{"prefab", "Level/Coin"}, {"name", name}, {"position", {x, y, 0}}};
  };
  misread["objects"].push_back(coin("CoinOff", 4.3, 6.0));
  misread["objects"].push_back(coin("CoinAtDoor", 2.75, 1.2));
  misread["objects"].push_back(coin("CoinUnderHand", 0.0, 4.3));
  misread["objects"].push_back(
      {{"prefab", "Level/Spinner"}, {"name", "Sweeper"}, {"position", {-1.3, 6.3, 0}}});
  json* pitFloor = object(misread, "PitFloor");
  (*pitFloor)["position"] = {0.0, -2.0, 0};
  (*pitFloor)["scale"] = {1.8, 1.0, 1.6};
  scene("Level13", misread, solution1_);
  // Rule 6 again: the level rests the hand up among the top bar's buttons.
  json raised = level1_;
  raised["objects"].push_back({{"name", "HandRest"}, {"position", {1.5, 6.6, -1.5}}});
  (*object(raised, "UI"))["overrides"]["GameController"]["GameController.handRest"] = "HandRest";
  scene("Level15", raised, solution1_);
  // Kinds: an extra level is held to rule 2, a recorded-video scene is not.
  scene("Level14", filled(), lockTap());
  scene("ForVideoFilled", filled(), lockTap());

  Check c = levelcheck("--assets " + dir_.string() + " --frames 900 --jobs 2");
  EXPECT_EQ(c.status, 1) << c.out;
  struct Want {
    const char* scene;
    const char* problem;
  };
  const Want wants[] = {
      {"Level1", "rule 1: the solution does not win"},
      {"Level2", "rule 1: doing nothing wins"},
      {"Level3", "rule 2: tapping lock 1 alone at frame 30 wins"},
      {"Level4", "rule 2: a timing level, yet 5 of 5 lone lock taps win"},
      {"Level6", "rule 3: the first touch comes at frame 5, before frame 30"},
      {"Level7", "rule 3: the touch at frame 31 moves"},
      {"Level8", "rule 3: the press at frame 120 (540, 140) lies under 'handGroup'"},
      {"Level60", "rule 4: the scene is neither in the default order nor an extra level"},
      {"Level14", "rule 2: tapping lock 1 alone at frame 30 wins"},
      {"Level13", "rule 6: the coin 'CoinOff' lies partly off the 1080x1920 screen"},
      {"Level13", "rule 6: the coin 'CoinAtDoor' is drawn into the door"},
      {"Level13", "rule 6: the resting hand covers the coin 'CoinUnderHand'"},
      {"Level13", "rule 6: the resting hand covers the spinner 'Sweeper'"},
      {"Level13", "rule 6: the scenery does not reach the screen's bottom at x"},
      {"Level15", "rule 6: the hand 'HandMOVE' lies under the button 'Shop'"},
      {"Level11",
       "rule 5: the level has no hint object (the controller's hintObj); run "
       "levelcheck --hints Level11"},
      {"Level12",
       "rule 5: the hint is not the solution's first gesture: its point 0 is (-2.60, "
       "4.25), the solution's (2.60, 4.25)"},
  };
  for (const Want& w : wants)
    EXPECT_TRUE(hasLine(c.out, std::string(w.scene) + " FAIL ", w.problem))
        << w.scene << ": " << w.problem << "\n"
        << c.out;
  // Each copy breaks its own rule only.
  for (const char* other : {"rule 1", "rule 2", "rule 3"})
    EXPECT_FALSE(hasLine(c.out, "Level60 FAIL ", other)) << c.out;
  for (const char* other : {"rule 1", "rule 2", "rule 4"})
    for (const char* s : {"Level6 ", "Level7 ", "Level8 ", "Level11 ", "Level12 ", "Level13 "})
      EXPECT_FALSE(hasLine(c.out, std::string(s) + "FAIL ", other)) << s << other << c.out;
  EXPECT_FALSE(hasLine(c.out, "Level14 FAIL ", "rule 4")) << c.out;
  EXPECT_FALSE(hasLine(c.out, "ForVideoFilled FAIL ", "")) << c.out;
  EXPECT_TRUE(hasLine(c.out, "ForVideoFilled video ", "solution wins")) << c.out;
  // Level1 to Level4 are checked again at index 52 to 55, and fail there too.
  EXPECT_NE(c.out.find("18 level(s), 17 failing"), std::string::npos) << c.out;
  // The sound copies read right on the screen; the rule speaks of the broken one only.
  for (const char* sound : {"Level1 ", "Level6 ", "Level60 "})
    EXPECT_FALSE(hasLine(c.out, std::string(sound) + "FAIL ", "rule 6")) << sound << c.out;
  EXPECT_TRUE(hasLine(c.out, "Level1 FAIL ", "(at index 52)")) << c.out;
}

TEST_F(BrokenLevels, HintsWritesTheSolutionsFirstGestureAndLeavesTheRestOfTheScene) {
  // Written as the shipped scenes are: one-space indent, no newline at the end.
  std::ofstream(dir_ / "scenes" / "Level11.json") << withoutHint().dump(1);
  std::ofstream(dir_ / "solutions" / "Level11.json") << solution1_.dump();
  Check c = levelcheck("--assets " + dir_.string() + " --hints Level11");
  ASSERT_EQ(c.status, 0) << c.out;
  EXPECT_TRUE(hasLine(c.out, "Level11 ", "hint: drag with MOVE from (2.60, 4.25) to (0.00, -0.35)"))
      << c.out;
  std::ifstream in(dir_ / "scenes" / "Level11.json");
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The same hint as the shipped first level's, and every other object as it was.
  EXPECT_EQ(json::parse(written), level1_);
  EXPECT_NE(written.back(), '\n');
  // Written again, nothing changes.
  ASSERT_EQ(levelcheck("--assets " + dir_.string() + " --hints Level11").status, 0);
  std::ifstream again(dir_ / "scenes" / "Level11.json");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
            written);
}

// The sixth level with its shelf's gap as wide as the pit: a crate shrunk for about 40 of
// the solution's 80 frames is squeezed through, stands proud of the pit and stops the hero.
TEST_F(BrokenLevels, AHoldCutShortThatLeavesTheHeroStuckIsNamed) {
  json s = readJson(real_ / "scenes" / "Level6.json");
  for (auto [name, x] : {std::pair{"SlabL", -3.225}, std::pair{"SlabR", 3.225}}) {
    (*object(s, name))["position"] = {x, 4.2, 0};
    (*object(s, name))["scale"] = {4.95, 0.4, 1.4};
  }
  scene("Level6", s, readJson(real_ / "solutions" / "Level6.json"));
  Check c = levelcheck("--assets " + dir_.string() + " Level6");
  EXPECT_EQ(c.status, 1) << c.out;
  EXPECT_TRUE(hasLine(c.out, "Level6 FAIL ", "rule 7: the hold at frame 53 cut to ")) << c.out;
  EXPECT_TRUE(hasLine(c.out, "Level6 FAIL ", "leaves the hero stuck")) << c.out;
  // The shipped level passes it.
  scene("Level6", readJson(real_ / "scenes" / "Level6.json"),
        readJson(real_ / "solutions" / "Level6.json"));
  Check sound = levelcheck("--assets " + dir_.string() + " Level6");
  EXPECT_EQ(sound.status, 0) << sound.out;
}

TEST_F(BrokenLevels, AMalformedTimingFlagAndAMissingSceneAreNamed) {
  json s = lockTap();
  s["timing"] = "yes";
  scene("Level3", filled(), s);
  std::ofstream(dir_ / "solutions" / "Level9.json") << solution1_.dump();
  Check c = levelcheck("--assets " + dir_.string() + " --frames 600");
  EXPECT_EQ(c.status, 1) << c.out;
  EXPECT_TRUE(hasLine(c.out, "Level3 FAIL ", "field 'timing': value \"yes\"")) << c.out;
  EXPECT_TRUE(hasLine(c.out, "Level9 FAIL ", "rule 1: no scene")) << c.out;
  // A screen size that is no size stops the run before anything is played.
  Check size = levelcheck("--assets " + dir_.string() + " --size 1080by2400 Level3");
  EXPECT_EQ(size.status, 2) << size.out;
  EXPECT_NE(size.out.find("--size: "), std::string::npos) << size.out;
  EXPECT_NE(size.out.find("1080by2400"), std::string::npos) << size.out;
}

}  // namespace
