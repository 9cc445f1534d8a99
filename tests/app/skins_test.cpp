// Every brush of the catalogues has a hero, a door and a portrait; hero and door are the first
// skin's with only their colours changed, and the level is played with each of them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

const fs::path kResources = fs::path(BEAMHAND_ASSETS) / "resources";

json load(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return json::parse(s.str(), nullptr, false);
}

std::vector<std::string> brushIds() {
  std::vector<std::string> ids;
  for (const char* f : {"ManOrder.txt", "ManOrderProgress.txt"}) {
    std::ifstream in(kResources / "ManOrder" / f);
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      if (!line.empty()) ids.push_back(line);
    }
  }
  return ids;
}

// The prefab with its root name and every mesh's material left out: what a colour variant
// must keep from the first skin.
json shape(json o) {
  o.erase("name");
  std::function<void(json&)> strip = [&](json& n) {
    for (auto& c : n["components"])
      if (c.value("type", "") == "MeshRenderer") c.erase("material");
    if (n.contains("children"))
      for (auto& ch : n["children"]) strip(ch);
  };
  strip(o);
  return o;
}

TEST(Skins, EveryBrushHasAHeroADoorAndAPortraitInTheFirstSkinsShape) {
  const json man1 = load(kResources / "Man" / "Man1.json");
  const json door1 = load(kResources / "Man" / "Door1.json");
  ASSERT_FALSE(man1.is_discarded());
  ASSERT_FALSE(door1.is_discarded());
  auto ids = brushIds();
  ASSERT_GE(ids.size(), 15u);
  for (const auto& id : ids) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(fs::exists(kResources / "ManUI" / (id + ".png")));
    json man = load(kResources / "Man" / ("Man" + id + ".json"));
    json door = load(kResources / "Man" / ("Door" + id + ".json"));
    ASSERT_FALSE(man.is_discarded());
    ASSERT_FALSE(door.is_discarded());
    EXPECT_EQ(man.value("name", ""), "Man" + id);
    EXPECT_EQ(shape(man), shape(man1)) << "regenerate the skin variants from Man1";
    EXPECT_EQ(shape(door), shape(door1)) << "regenerate the skin variants from Door1";
    if (id != "1") {
      EXPECT_NE(man.dump(), man1.dump()) << "a variant differs in colour";
    }
  }
}

TEST(Skins, TheFirstLevelIsWonWithEverySkin) {
  fs::path bin = fs::path(BEAMHAND_BIN_DIR) / "app" / "beamhand";
  // A directory of its own: other checkouts may run this suite at the same time.
  testsupport::TempDir tmp;
  fs::path data = tmp / "data";
  for (const auto& id : brushIds()) {
    SCOPED_TRACE(id);
    fs::remove_all(data);
    std::string cmd = bin.string() + " --headless --assets " BEAMHAND_ASSETS " --data-dir " +
                      data.string() +
                      " --scene Level1 --pref current_level=0 --pref current_brush:string=" + id +
                      " --script " BEAMHAND_ASSETS "/solutions/Level1.json 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 512> buf{};
    std::string out;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    int st = pclose(p);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << out;
    EXPECT_NE(out.find("outcome=win"), std::string::npos) << out;
    EXPECT_NE(out.find("content_errors=0"), std::string::npos) << out;
  }
  fs::remove_all(data);
}

}  // namespace
