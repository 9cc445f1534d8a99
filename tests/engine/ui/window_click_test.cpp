// The fixture's dialog in a real X window, clicked and dragged by xdotool. Needs an X server
// and xdotool, so it runs only when asked (one command line):
//   BEAMHAND_XVFB_CLICK=1 xvfb-run -a -s "-screen 0 1200x2000x24 -nolisten tcp"
//   ./tests/test_engine_ui --gtest_filter=UiWindow.*
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/input.h"
#include "engine/platform/window.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "tests/fixtures/render/fixture_scene.h"
#include "tests/fixtures/ui/fixture_dialog.h"

// posix_spawnp takes the child's environment explicitly, and passing ours on gives xdotool the
// DISPLAY it needs to find this X server.
extern char** environ;

namespace eng {
namespace {

// xdotool with a fixed argument list, no shell.
pid_t spawnXdotool(const std::vector<std::string>& args) {
  // The argument array holds raw pointers into prog and copy, so both must stay alive and
  // unresized until the spawn call returns. The copy is there because argv wants writable
  // characters while args is const.
  std::vector<char*> argv;
  std::string prog = "xdotool";
  argv.push_back(prog.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // The result is an error number, zero on success, and becomes -1 here for the caller's check.
  // The child is not waited for, so the caller has to reap the returned pid.
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

std::string str(float v) {
  // Drops the fraction, so 324.7 becomes "324"; this is one reason the position checks below allow
  // 1.5 pixels.
  return std::to_string(static_cast<int>(v));
}

TEST(UiWindow, XdotoolClickReachesTheFixtureButton) {
  const char* on = std::getenv("BEAMHAND_XVFB_CLICK");
  if (!on || std::string(on) != "1" || !std::getenv("DISPLAY"))
    GTEST_SKIP() << "set BEAMHAND_XVFB_CLICK=1 and run under xvfb-run";
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // An offscreen window does not exist on the X server and xdotool would never find it, so the
  // setting has to go before the window is created.
  if (driver && std::string(driver) == "offscreen") unsetenv("SDL_VIDEODRIVER");

  std::string error;
  WindowOptions o;
  // The xdotool search below matches this exact title; change both together.
  o.title = "Beamhand UI click";
  std::unique_ptr<Window> window = Window::create(o, &error);
  ASSERT_TRUE(window) << error;
  {
    // The engine lives in an inner scope because its modules hold the raw window pointer; they are
    // destroyed before window.reset().
    Engine e;
    e.setHeadless(false);
    auto* input = e.addModule(std::make_unique<Input>(window.get()));
    e.addModule(std::make_unique<Renderer>(Renderer::Backend::GL, window.get()));
    e.addModule(std::make_unique<EventSystem>());
    fixture::FixtureDialog d;
    fixture::RenderSceneOptions opts;
    opts.addUi = [&](Engine& en, fixture::RenderScene&) { d = fixture::addFixtureDialog(en); };
    fixture::buildRenderScene(e, opts);

    int clicks = 0;
    std::vector<std::string> surface;
    std::vector<Vec2> surfacePositions;
    d.next->onClick.add(&clicks, [&] { ++clicks; });
    // Builds a listener for one kind of event. The label is captured by value because the
    // parameter is gone once note returns. Each event adds one entry to both vectors, so equal
    // indices belong together.
    auto note = [&](const char* what) {
      return [&, what](const PointerEventData&) {
        surface.push_back(what);
        surfacePositions.push_back(input->pointerPosition());
      };
    };
    d.surface->pointerDown.add(&surface, note("down"));
    d.surface->dragged.add(&surface, note("drag"));
    d.surface->pointerUp.add(&surface, note("up"));
    e.step();
    window->swap();

    // Window units are pixels under Xvfb; xdotool counts y from the top.
    Vec2 size = window->drawableSize();
    Rect b = RectTransform::ensure(d.next->gameObject()).worldRect();
    // Flips y from bottom-up to top-down: in a window 960 high, a button centre at y = 150 is sent
    // as 810.
    Vec2 button{b.x + b.width / 2, size.y - (b.y + b.height / 2)};
    // These two are already in xdotool's top-down units, so 0.2 of the height lies near the top of
    // the screen.
    Vec2 from{size.x * 0.3f, size.y * 0.2f}, to{size.x * 0.6f, size.y * 0.3f};
    // One xdotool process runs the whole chain: --sync waits for the window to appear and %1
    // stands for the first match. The sleeps spread press, moves and release over several frames
    // (0.1 s is about six at 60 per second), since moves queued within one frame can merge into a
    // single drag.
    pid_t pid = spawnXdotool({"search",
                              "--sync",
                              "--name",
                              "^Beamhand UI click$",
                              "mousemove",
                              "--window",
                              "%1",
                              str(button.x),
                              str(button.y),
                              "click",
                              "1",
                              "sleep",
                              "0.3",
                              "mousemove",
                              "--window",
                              "%1",
                              str(from.x),
                              str(from.y),
                              "mousedown",
                              "1",
                              "sleep",
                              "0.1",
                              "mousemove",
                              "--window",
                              "%1",
                              str((from.x + to.x) / 2),
                              str((from.y + to.y) / 2),
                              "sleep",
                              "0.1",
                              "mousemove",
                              "--window",
                              "%1",
                              str(to.x),
                              str(to.y),
                              "sleep",
                              "0.1",
                              "mouseup",
                              "1"});
    ASSERT_GT(pid, 0) << "xdotool not found";
    int status = 0, after = 0;
    bool done = false;
    // Frames must keep running while xdotool works, or its events would not be handled. The limit
    // is about ten seconds; once the child has ended, 30 more frames give its last events time to
    // arrive.
    for (int frame = 0; frame < 600 && after < 30; ++frame) {
      e.step();
      window->swap();
      window->pace(60);
      // WNOHANG polls without stalling the frames, and done prevents a second wait on a pid that
      // is already reaped.
      if (!done && waitpid(pid, &status, WNOHANG) == pid) done = true;
      if (done) ++after;
    }
    // If the frames ran out first, status has not been filled in yet, so wait for the child before
    // reading it.
    if (!done) waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed";
    EXPECT_EQ(clicks, 1);
    // Must be an ASSERT: the checks below read the first, second and last entries.
    ASSERT_GE(surface.size(), 3u);
    EXPECT_EQ(surface.front(), "down");
    EXPECT_EQ(surface.back(), "up");
    EXPECT_EQ(surface[1], "drag");
    // The surface saw the press where xdotool pressed (y up on our side).
    EXPECT_NEAR(surfacePositions.front().x, from.x, 1.5f);
    EXPECT_NEAR(surfacePositions.front().y, size.y - from.y, 1.5f);
    EXPECT_NEAR(surfacePositions.back().x, to.x, 1.5f);
    std::string seen;
    for (auto& s : surface) seen += s + " ";
    RecordProperty("surface", seen);
    std::printf("xdotool: button clicks %d; surface events: %s\n", clicks, seen.c_str());
  }
  window.reset();
}

}  // namespace
}  // namespace eng
