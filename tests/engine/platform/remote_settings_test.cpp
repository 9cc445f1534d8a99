/*
 * Checks an on/off switch for ads that is read from a JSON file and falls back to on whenever the
 * file, the key or a usable value is absent. Values are taken when the object is built and again
 * at refresh(), which stores them first and then calls the listeners. LogCapture collects the
 * warnings while it is in scope.
 */
#include "engine/platform/remote_settings.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "tests/engine/platform/temp_dir.h"

namespace eng {
namespace {

TEST(RemoteSettings, AdsAreOnWithoutAFileOrKey) {
  test::TempDir dir;
  EXPECT_TRUE(RemoteSettings(std::filesystem::path()).ads());
  EXPECT_TRUE(RemoteSettings(dir / "absent.json").ads());
  EXPECT_TRUE(RemoteSettings(dir.write("r.json", R"({"other": false})")).ads());
  Settings s;
  ASSERT_FALSE(s.load(Settings::shippedDefaultsPath()));
  EXPECT_TRUE(RemoteSettings(s).ads());
  // The fallback to true belongs to ads() alone and is not stored as a value.
  EXPECT_FALSE(RemoteSettings(s).getBool("ads", false));  // the caller's default stands
}

TEST(RemoteSettings, SwitchValues) {
  test::TempDir dir;
  struct Case {
    const char* json;
    bool ads;
  } cases[] = {
      {R"({"ads": false})", false}, {R"({"ads": true})", true}, {R"({"ads": 0})", false},
      {R"({"ads": 1})", true},      {R"({"ads": "no"})", true},  // not a switch: default
      {R"({"ads": null})", true},
  };
  // Numbers 0 and 1 count as switch values here, whereas Settings::getBool refuses them.
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(RemoteSettings(dir.write("r.json", c.json)).ads(), c.ads) << c.json;
  }
  LogCapture log;
  auto path = dir.write("r.json", R"({"ads": "no"})");
  RemoteSettings r(path);
  r.ads();
  r.ads();
  // Two reads of the same bad value give one warning.
  EXPECT_EQ(log.lines(), 1);
  EXPECT_TRUE(log.contains(path.string()));
  EXPECT_TRUE(log.contains("\"no\""));
}

TEST(RemoteSettings, RefreshRereadsThenNotifies) {
  test::TempDir dir;
  auto path = dir.write("remote.json", R"({"ads": true})");
  Settings s;
  s.set("remote_settings.path", path.string());
  RemoteSettings remote(s);
  std::vector<bool> seen;
  int token = 0;
  // The listener reads the switch itself, so it records the new value only if refresh() stores
  // before it notifies. The address of token identifies the listener for removal.
  remote.updated.add(&token, [&] { seen.push_back(remote.ads()); });
  EXPECT_TRUE(remote.ads());

  dir.write("remote.json", R"({"ads": false})");
  EXPECT_TRUE(remote.ads());  // nothing changes before a refresh
  remote.refresh();
  EXPECT_EQ(seen, std::vector<bool>{false});  // the listener already sees the new value

  {
    LogCapture log;
    dir.write("remote.json", R"({"ads": tr)");
    remote.refresh();
    // A file cut short is logged and keeps the last values, but listeners are still called.
    EXPECT_TRUE(log.contains(path.string()));
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, false}));  // broken file: last values kept

  std::filesystem::remove(path);
  remote.refresh();
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true}));  // file gone: defaults
  remote.updated.remove(&token);
  remote.refresh();
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace eng
