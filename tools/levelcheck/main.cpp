// Proves every shipped level can be won and is not won by doing nothing. For each level scene,
// in a fresh data directory holding what a player who reached the scene's place in the
// default order has stored, it replays assets/solutions/<scene>.json headless and requires a
// win, then runs an attempt with no touches and requires that it does not win. Limits are
// frames, never wall-clock time.
//   levelcheck [--game BIN] [--assets DIR] [--frames N] [SCENE...]
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/level_play/hand_manager.h"
#include "game/startup/remote_config.h"

namespace fs = std::filesystem;

namespace {

// Where a scene sits in the default order, or kOutsideOrder (played with every tool).
constexpr int kOutsideOrder = 52;

struct Result {
  bool ran = false;
  std::string line;  // the game's result line
  std::string outcome;
  long frames = -1;
  std::string err;
};

std::string field(const std::string& line, const std::string& key) {
  size_t at = line.find(key + "=");
  if (at == std::string::npos) return {};
  at += key.size() + 1;
  return line.substr(at, line.find(' ', at) - at);
}

// Runs the game with `args` (no shell: paths are passed as they are).
Result runGame(const std::string& game, const std::vector<std::string>& args, const fs::path& tmp) {
  Result r;
  int out[2];
  if (pipe(out) != 0) return r;
  fs::path errFile = tmp / "stderr.txt";
  pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (!freopen(errFile.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> argv{const_cast<char*>(game.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(game.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  std::array<char, 4096> buf;
  ssize_t n;
  std::string text;
  while ((n = read(out[0], buf.data(), buf.size())) > 0)
    text.append(buf.data(), static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  size_t nl = text.find('\n');
  r.line = text.substr(0, nl);
  r.outcome = field(r.line, "outcome");
  std::string frames = field(r.line, "frames");
  r.frames = frames.empty() ? -1 : std::atol(frames.c_str());
  if (FILE* f = std::fopen(errFile.c_str(), "r")) {
    char b[512];
    while (std::fgets(b, sizeof b, f)) r.err += b;
    std::fclose(f);
  }
  return r;
}

// The stored values of a player who reached `index`: the level and every unlock below it.
std::vector<std::string> prefsFor(int index) {
  std::vector<std::string> p = {"--pref", "current_level=" + std::to_string(index)};
  if (index > HandManager::hand_scale_unlock_level)
    p.insert(p.end(), {"--pref", "handScaleUnlocked=1"});
  if (index > HandManager::hand_ice_unlock_level)
    p.insert(p.end(), {"--pref", "handIceUnlocked=1"});
  if (index > HandManager::hand_draw_unlock_level)
    p.insert(p.end(), {"--pref", "handDrawUnlocked=1"});
  return p;
}

int orderIndex(const std::string& scene) {
  const auto& order = RemoteConfig::defaultLevelOrder();
  for (size_t i = 0; i < order.size(); ++i)
    if (scene == "Level" + std::to_string(order[i])) return static_cast<int>(i);
  return kOutsideOrder;
}

}  // namespace

int main(int argc, char** argv) {
  std::string game = LEVELCHECK_GAME;
  fs::path assets = LEVELCHECK_ASSETS;
  int frames = 3600;
  std::vector<std::string> scenes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--game" || a == "--assets" || a == "--frames") && i + 1 < argc) {
      std::string v = argv[++i];
      if (a == "--game") game = v;
      if (a == "--assets") assets = v;
      if (a == "--frames") frames = std::atoi(v.c_str());
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "usage: %s [--game BIN] [--assets DIR] [--frames N] [SCENE...]\n",
                   argv[0]);
      return 2;
    } else {
      scenes.push_back(a);
    }
  }
  if (frames <= 0) {
    std::fprintf(stderr, "levelcheck: --frames must be positive\n");
    return 2;
  }
  if (scenes.empty()) {
    // Every level scene that ships, in the default order's sequence, then the others.
    auto isLevelName = [](const std::string& s) {
      return s.size() > 5 && s.compare(0, 5, "Level") == 0 &&
             std::all_of(s.begin() + 5, s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(assets / "scenes")) {
      std::string stem = e.path().stem().string();
      if (e.path().extension() == ".json" && isLevelName(stem)) found.push_back(stem);
    }
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
      int ia = orderIndex(a), ib = orderIndex(b);
      return ia != ib ? ia < ib : a < b;
    });
    scenes = found;
  }
  if (scenes.empty()) {
    std::fprintf(stderr, "levelcheck: no level scenes in %s\n", (assets / "scenes").c_str());
    return 1;
  }

  std::string tmpl = (fs::temp_directory_path() / "levelcheck-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("levelcheck: temporary directory");
    return 1;
  }
  const fs::path tmp = tmpl;
  int failures = 0;
  for (const std::string& scene : scenes) {
    const int index = orderIndex(scene);
    const fs::path solution = assets / "solutions" / (scene + ".json");
    std::vector<std::string> base = {"--headless", "--assets", assets.string(),       "--scene",
                                     scene,        "--frames", std::to_string(frames)};
    for (auto& p : prefsFor(index)) base.push_back(p);
    auto fresh = [&](const char* name) {
      fs::path d = tmp / (scene + "-" + name);
      fs::remove_all(d);
      fs::create_directories(d);
      return d;
    };
    std::vector<std::string> problems;

    if (!fs::exists(solution)) {
      problems.push_back("no solution " + solution.string());
    } else {
      fs::path d = fresh("solution");
      auto args = base;
      args.insert(args.end(), {"--data-dir", (d / "data").string(), "--script", solution.string()});
      Result r = runGame(game, args, d);
      if (!r.ran)
        problems.push_back("the solution run failed: " + r.line + " " + r.err);
      else if (r.outcome != "win")
        problems.push_back("the solution does not win: " + r.line);
      else
        std::printf("%-8s index %2d  solution wins at frame %ld\n", scene.c_str(), index, r.frames);
    }
    {
      fs::path d = fresh("idle");
      auto args = base;
      args.insert(args.end(), {"--data-dir", (d / "data").string()});
      Result r = runGame(game, args, d);
      if (!r.ran)
        problems.push_back("the idle run failed: " + r.line + " " + r.err);
      else if (r.outcome == "win")
        problems.push_back("doing nothing wins: " + r.line);
      else
        std::printf("%-8s index %2d  no touches: %s after %ld frames\n", scene.c_str(), index,
                    r.outcome.c_str(), r.frames);
    }
    for (const auto& p : problems) std::printf("%-8s FAIL  %s\n", scene.c_str(), p.c_str());
    if (!problems.empty()) ++failures;
  }
  fs::remove_all(tmp);
  std::printf("levelcheck: %zu level(s), %d failing\n", scenes.size(), failures);
  return failures ? 1 : 0;
}
