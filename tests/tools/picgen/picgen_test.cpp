// The committed pictures are what the generator draws, and they have the shapes the game
// relies on: a tileable noise, a beam core bright in the middle, icons on clear corners.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

struct Png {
  int w = 0, h = 0;
  std::vector<unsigned char> px;  // RGBA, top row first
  bool load(const fs::path& p) {
    int n = 0;
    unsigned char* d = stbi_load(p.c_str(), &w, &h, &n, 4);
    if (!d) return false;
    px.assign(d, d + static_cast<size_t>(w) * h * 4);
    stbi_image_free(d);
    return true;
  }
  const unsigned char* at(int x, int yFromTop) const {
    return &px[(static_cast<size_t>(yFromTop) * w + x) * 4];
  }
};

fs::path generator() {
  const char* dir = std::getenv("BEAMHAND_BIN_DIR");
  return fs::path(dir && *dir ? dir : BEAMHAND_BIN_DIR) / "tools" / "picgen" / "picgen";
}

int runGenerator(const std::vector<std::string>& args, const fs::path& out) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!freopen(out.c_str(), "w", stdout)) _exit(126);
    std::vector<char*> argv{const_cast<char*>("picgen")};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(generator().c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PicGen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(generator())) << "build the picgen tool first: " << generator();
    std::string tmpl = (fs::temp_directory_path() / "bh-picgen-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data()));
    dir = tmpl;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(PicGen, TheCommittedPicturesAreWhatTheGeneratorDraws) {
  ASSERT_EQ(runGenerator({(dir / "out").string()}, dir / "log.txt"), 0);
  fs::path assets = fs::path(BEAMHAND_ASSETS) / "resources";
  int files = 0;
  for (auto& e : fs::recursive_directory_iterator(dir / "out")) {
    if (!e.is_regular_file()) continue;
    fs::path rel = fs::relative(e.path(), dir / "out");
    SCOPED_TRACE(rel.string());
    Png made, committed;
    ASSERT_TRUE(made.load(e.path()));
    ASSERT_TRUE(committed.load(assets / rel)) << "run picgen assets/resources and commit";
    ASSERT_EQ(made.w, committed.w);
    ASSERT_EQ(made.h, committed.h);
    // Another maths library may round a curve's edge differently in its last bit.
    int worst = 0;
    for (size_t i = 0; i < made.px.size(); ++i)
      worst = std::max(worst, std::abs(made.px[i] - committed.px[i]));
    EXPECT_LE(worst, 2);
    ++files;
  }
  EXPECT_GE(files, 20);
  // One portrait per brush of both catalogues.
  for (int id = 1; id <= 15; ++id)
    EXPECT_TRUE(fs::exists(assets / "ManUI" / (std::to_string(id) + ".png"))) << id;
}

TEST_F(PicGen, BeamPicturesTileAndGlowInTheMiddle) {
  fs::path res = fs::path(BEAMHAND_ASSETS) / "resources" / "Pictures";
  Png noise, beam;
  ASSERT_TRUE(noise.load(res / "beam_noise.png"));
  ASSERT_TRUE(beam.load(res / "beam_main.png"));
  // The noise scrolls along the beam: its left and right columns (and top and bottom rows)
  // must meet without a seam, while its inside varies.
  int seam = 0, spread = 0;
  for (int i = 0; i < noise.h; ++i) {
    seam = std::max(seam, std::abs(noise.at(0, i)[0] - noise.at(noise.w - 1, i)[0]));
    seam = std::max(seam, std::abs(noise.at(i, 0)[0] - noise.at(i, noise.h - 1)[0]));
    spread = std::max(spread, std::abs(noise.at(noise.w / 2, i)[0] - noise.at(noise.w / 2, 0)[0]));
  }
  EXPECT_LE(seam, 24);
  EXPECT_GE(spread, 60);
  // The core is white across its middle row and clear at the edges, the same along u.
  EXPECT_GE(beam.at(10, beam.h / 2)[3], 250);
  EXPECT_LE(beam.at(10, 0)[3], 40);
  EXPECT_EQ(beam.at(0, beam.h / 2)[3], beam.at(beam.w - 1, beam.h / 2)[3]);
}

TEST_F(PicGen, IconsStandOnClearCornersAndTheListNamesEveryPicture) {
  ASSERT_EQ(runGenerator({"--list"}, dir / "list.txt"), 0);
  FILE* f = std::fopen((dir / "list.txt").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> names;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    names.push_back(s);
  }
  std::fclose(f);
  fs::path res = fs::path(BEAMHAND_ASSETS) / "resources";
  for (const char* icon : {"UI/Icons/hand_move", "UI/Icons/hand_scale", "UI/Icons/hand_ice",
                           "UI/Icons/hand_draw", "UI/coin", "Guide/pointer", "ManUI/1"}) {
    SCOPED_TRACE(icon);
    EXPECT_NE(std::find(names.begin(), names.end(), icon), names.end());
    Png p;
    ASSERT_TRUE(p.load(res / (std::string(icon) + ".png")));
    EXPECT_EQ(p.at(0, 0)[3], 0);
    EXPECT_EQ(p.at(p.w - 1, p.h - 1)[3], 0);
    EXPECT_GT(p.at(p.w / 2, p.h / 2)[3], 200) << "something is drawn in the middle";
  }
}

}  // namespace
