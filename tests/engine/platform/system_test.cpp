/*
 * Checks which addresses may be opened, how an accepted one reaches the external launcher, and the
 * quit flag. Address rules are tested alone first, then through openUrl with a recorder, then with
 * a real script as launcher. Launcher and quit flag are process-wide, so tests reset them.
 */
#include "engine/platform/system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "tests/engine/platform/temp_dir.h"

namespace eng {
namespace {

// The scheme matches in either case, a host is required, and spaces and control characters are
// refused. "--help" matters because a launcher would take it for an option.
TEST(OpenUrl, OnlyWebAddressesAreAccepted) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.com/cn/privacy.html", true},
      {"http://127.0.0.1:8080/cn/tous.html", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"https://例子.中国/页面", true},
      {"https://a.b/?q=1&r=$(x);`y`|z'\"", true},  // odd, but harmless as one argument
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:a@b.c", false},
      {"ftp://example.com", false},
      {"--help", false},
      {"https://", false},
      {"https:///path", false},
      {"http:/example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--new-window", false},
      {"https://example.com/\t", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isOpenableUrl(c.url), c.ok) << c.url;
}

TEST(OpenUrl, AcceptedAddressesReachTheOpenerRefusedOnesAreLogged) {
  // While this object lives it receives the addresses, so no browser starts.
  RecordingUrlOpener rec;
  LogCapture log;
  EXPECT_TRUE(openUrl("https://example.com/cn/tous.html"));
  EXPECT_FALSE(openUrl("file:///etc/passwd"));
  EXPECT_TRUE(openUrl("http://example.com/cn/privacy.html"));
  EXPECT_EQ(rec.urls(), (std::vector<std::string>{"https://example.com/cn/tous.html",
                                                  "http://example.com/cn/privacy.html"}));
  EXPECT_TRUE(log.contains("file:///etc/passwd"));
  EXPECT_EQ(log.lines(), 1);
}

// The launcher is a separate process that may finish after openUrl returns, so this polls for
// about 5 seconds and then gives "". Waiting for the closing "done" line avoids returning a
// half-written file.
std::string waitForFile(const std::filesystem::path& p) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(p);
    std::stringstream s;
    if (in) s << in.rdbuf();
    std::string text = s.str();
    if (!text.empty() && text.back() == '\n' && text.find("done\n") != std::string::npos) {
      return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

TEST(OpenUrl, TheLauncherGetsTheAddressAsOneArgumentWithoutAShell) {
  test::TempDir dir;
  auto script =
      dir.write("launcher", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" done > \"$0.out\"\n");
  chmod(script.c_str(), 0755);
  setUrlLauncher(script);
  // ${IFS} stands in for a space, which would get the address refused. A shell would run the touch
  // and create "pwned".
  std::string url = "https://a.b/?x=$(touch${IFS}" + (dir / "pwned").string() + ");`true`&y=1";
  EXPECT_TRUE(openUrl(url));
  EXPECT_EQ(waitForFile(script.string() + ".out"), "1\n" + url + "\ndone\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));

  LogCapture log;
  // A launcher that can't be started must show in openUrl's own result.
  setUrlLauncher(dir / "absent");
  EXPECT_FALSE(openUrl("https://example.com"));
  EXPECT_TRUE(log.contains("cannot start"));
  setUrlLauncher("xdg-open");
}

TEST(Quit, FlagIsSetFromAnyThreadAndCleared) {
  clearQuitRequest();
  EXPECT_FALSE(quitRequested());
  // join makes the other thread's write visible before the flag is read.
  std::thread([] { requestQuit(); }).join();
  EXPECT_TRUE(quitRequested());
  clearQuitRequest();
  EXPECT_FALSE(quitRequested());
}

}  // namespace
}  // namespace eng
