#include "game/compliance/cn_auth_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/assets/instantiate.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "engine/platform/input.h"
#include "engine/platform/network.h"
#include "engine/platform/system.h"
#include "engine/platform/web_module.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/compliance/aes_util.h"
#include "tests/game/level_play/level_fixture.h"
#include "tests/support/devserver_process.h"
#include "tests/support/loopback_server.h"

namespace {

using beamhand::test::DevServerProcess;

// Valid numbers (check character included) of players born on 7 March 1990 and 2010.
const char* kAdultId = "110105199003071239";
const char* kMinorId = "110105201003071239";
const char* kName = "张三";

// A local reading on a fixed UTC+8 clock.
int64_t utcAt(int y, int mo, int d, int h, int mi) {
  eng::LocalDateTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi;
  // Takes off 480 minutes, or 8 hours: 20:00 on 6 March becomes 12:00 UTC. Tests must pass the
  // same 480 to the clock override, or the local hour shifts.
  return eng::millisFromDateTime(t) - 480 * 60'000;
}

class GateTest : public game::test::LevelTest {
 protected:
  GateTest() {
    eng::Network::setReachableOverride(true);
    AesUtil::configure(engine.settings());
    engine.addModule(std::make_unique<eng::WebModule>(engine.settings()));
    eng::GameObject* root = eng::instantiate(engine, eng::loadPrefab(engine, "Compliance/CNAuth"));
    EXPECT_TRUE(root);
    // EXPECT_TRUE does not stop the constructor, so a prefab that fails to load leaves the gate
    // null.
    gate = root ? root->getComponent<CNAuthManager>() : nullptr;
    frames(1);
  }

  bool shown(const eng::Ref<eng::GameObject>& o) { return o && o->activeSelf(); }
  void type(const std::string& name, const std::string& id) {
    gate->pnameInputField->setText(name);
    gate->pcodeInputField->setText(id);
  }
  void useServer(const DevServerProcess& s) { engine.settings().set("verify.server", s.url()); }
  // Starts the gate as the loading flow does; `passed` counts the callback's runs.
  void begin(bool forced, std::vector<std::string> cities = {"110000"}) {
    gate->DoProgress2(forced, {}, cities, [this] { ++passed; });
  }
  // Frames paced to the wall clock (for the server's answers and real-time delays).
  bool paceUntil(const std::function<bool()>& done, double seconds = 6) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 1; i < seconds * 60 && !done(); ++i) {
      // Each wake-up time is computed from the start, so a slow frame does not delay all later
      // ones. The default 6 seconds allow 359 frames.
      engine.step(50);
      std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1'000'000 / 60));
    }
    return done();
  }
  // Stores what a player who has agreed and been verified would have, so that an adult's gate can
  // pass without showing a window.
  void verified(const char* birth) {
    store->setInt("privaceShowed", 1);
    store->setInt("cnauth", 1);
    store->setString("cnauth_birth", birth);
  }

  // The machine's interfaces must not decide these tests.
  eng::ScopedNetworkReachability online_{true};
  CNAuthManager* gate = nullptr;
  int passed = 0;
};

TEST_F(GateTest, TheMinorsHourIsEightPmOnFridaysWeekendsAndListedHolidays) {
  // Holidays are given as yyyymmdd in local time. One is a Tuesday and one a Thursday, days that
  // would otherwise be refused.
  gate->setFangjia({"20260303", "20260101"});
  struct Case {
    const char* when;
    int64_t utc;
    bool valid;
  } cases[] = {
      {"Wednesday 20:30", utcAt(2026, 3, 4, 20, 30), false},
      {"Wednesday 09:00", utcAt(2026, 3, 4, 9, 0), false},
      {"Thursday 20:30", utcAt(2026, 3, 5, 20, 30), false},
      {"Friday 19:59", utcAt(2026, 3, 6, 19, 59), false},
      {"Friday 20:00", utcAt(2026, 3, 6, 20, 0), true},
      {"Friday 20:59", utcAt(2026, 3, 6, 20, 59), true},
      {"Friday 21:00", utcAt(2026, 3, 6, 21, 0), false},
      {"Saturday 20:30", utcAt(2026, 3, 7, 20, 30), true},
      {"Sunday 20:30", utcAt(2026, 3, 8, 20, 30), true},
      {"Tuesday listed 20:30", utcAt(2026, 3, 3, 20, 30), true},
      {"Tuesday listed 21:10", utcAt(2026, 3, 3, 21, 10), false},
      {"Tuesday not listed 20:30", utcAt(2026, 3, 10, 20, 30), false},
      {"Wednesday 2025-12-31 20:30", utcAt(2025, 12, 31, 20, 30), false},
      {"Thursday 2026-01-01 listed 20:30", utcAt(2026, 1, 1, 20, 30), true},
  };
  for (const Case& c : cases) {
    eng::ScopedClockOverride clock(c.utc, 480);
    EXPECT_EQ(gate->isChildValidTime(), c.valid) << c.when;
  }
}

TEST_F(GateTest, AnAdultFromExactly6570DaysOnCountedFromTheBirthdaysMidnight) {
  store->setString("cnauth_birth", "20080306");
  int64_t born = utcAt(2008, 3, 6, 0, 0);
  int64_t day = eng::kMillisPerDay;
  {
    // One millisecond before the limit the player still counts as a child.
    eng::ScopedClockOverride clock(born + 6570 * day - 1, 480);
    EXPECT_TRUE(gate->isChild());
  }
  {
    // 6570 days after 6 March 2008 is 2 March 2026, four days before the 18th birthday, because
    // the leap days of 2012, 2016, 2020 and 2024 are not added.
    eng::ScopedClockOverride clock(born + 6570 * day, 480);
    EXPECT_FALSE(gate->isChild()) << "18 x 365 days, leap days not counted";
  }
  store->setString("cnauth_birth", "2008-3-6");
  EXPECT_TRUE(gate->isChild()) << "an unreadable date gets the stricter rule";
}

TEST_F(GateTest, TheLocalCheckTakesTheTextAsEnteredAndStoresOnlyAValidBirthDate) {
  struct Case {
    const char* id;
    bool valid;
  } cases[] = {
      {kAdultId, true},
      {"11010519900307101X", true},
      {"11010519900307101x", true},
      {"110105199003071238", false},                    // wrong check character
      {"1101051990030712X9", false},                    // X before the last place
      {"110105199003071239 ", false},                   // trailing space
      {"11010519900307123", false},                     // 17 characters
      {"１１０１０５１９９００３０７１２３９", false},  // full-width digits
  };
  for (const Case& c : cases) {
    // Without this, the birth date stored by an earlier valid case would still be there when a
    // refused number is checked.
    store->deleteKey("cnauth_birth");
    EXPECT_EQ(gate->isValidPcode(c.id), c.valid) << c.id;
    // The birth date is characters 7 to 14 of the number, and it is stored as a side effect of a
    // successful check.
    EXPECT_EQ(gate->getCacheBirth(), c.valid ? "19900307" : "") << c.id;
  }
}

TEST_F(GateTest, ConsentComesFirstAndAgreeingReevaluatesAfterAThirdOfASecond) {
  // Captures the addresses the gate opens, so the test can compare them.
  eng::RecordingUrlOpener urls;
  begin(true);
  EXPECT_TRUE(shown(gate->privaceWindow));
  EXPECT_FALSE(shown(gate->authObj));
  gate->openXieyi();
  gate->openYinsi();
  EXPECT_EQ(urls.urls(), (std::vector<std::string>{"http://127.0.0.1:18080/cn/tous.html",
                                                   "http://127.0.0.1:18080/cn/privacy.html"}));
  gate->tongyi();
  EXPECT_EQ(store->getInt("privaceShowed"), 1);
  EXPECT_FALSE(shown(gate->privaceWindow));
  frames(17);  // 0.28 s
  EXPECT_FALSE(shown(gate->authObj));
  // The verification window must still be hidden at frame 17 (0.283 s) and be up by frame 19
  // (0.317 s).
  frames(2);
  EXPECT_TRUE(shown(gate->authObj)) << "the stored callback's gate, now at verification";
  verified("19900307");
  // Takes no arguments: it evaluates the gate again with the callback given to begin().
  gate->DoProgress();
  frames(1);
  EXPECT_EQ(passed, 1) << "the callback stored by the first evaluation runs";
}

TEST_F(GateTest, RefusingConsentOrTheTimeOverWindowQuits) {
  // The quit request is a process-wide flag, so it is cleared before each check and once more at
  // the end to keep it from reaching other tests.
  eng::clearQuitRequest();
  gate->jujue();
  EXPECT_TRUE(eng::quitRequested());
  eng::clearQuitRequest();
  gate->closeBtn->onClick.raise();
  EXPECT_TRUE(eng::quitRequested());
  eng::clearQuitRequest();
}

// Stored flags decide which window, if any, a later start shows.
TEST_F(GateTest, AStoredPlayerIsAskedOnlyWhatIsMissing) {
  struct Case {
    const char* what;
    int cnauth;
    const char* birth;
    int64_t now;
    const char* window;  // "" when the gate passes
  } cases[] = {
      {"verified adult", 1, "19900307", utcAt(2026, 3, 4, 12, 0), ""},
      {"verified, birth missing", 1, "", utcAt(2026, 3, 4, 12, 0), "auth"},
      {"verified, birth unreadable", 1, "1990037", utcAt(2026, 3, 4, 12, 0), "auth"},
      {"not verified", 0, "19900307", utcAt(2026, 3, 4, 12, 0), "auth"},
      {"minor on a Wednesday", 1, "20100307", utcAt(2026, 3, 4, 20, 30), "close"},
      {"minor on a Friday 20:30", 1, "20100307", utcAt(2026, 3, 6, 20, 30), ""},
      {"minor on a Friday 21:00", 1, "20100307", utcAt(2026, 3, 6, 21, 0), "close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::ScopedClockOverride clock(c.now, 480);
    store->setInt("privaceShowed", 1);
    store->setInt("cnauth", c.cnauth);
    store->setString("cnauth_birth", c.birth);
    // Every case gets its own gate, as a new start of the game would, and destroys it afterwards
    // so that its windows and callback do not carry over.
    eng::GameObject* root = eng::instantiate(engine, eng::loadPrefab(engine, "Compliance/CNAuth"));
    CNAuthManager* g = root->getComponent<CNAuthManager>();
    int runs = 0;
    g->DoProgress2(true, {}, std::nullopt, [&] { ++runs; });
    frames(2);
    EXPECT_EQ(runs, std::string(c.window).empty() ? 1 : 0);
    EXPECT_EQ(shown(g->authObj), std::string(c.window) == "auth");
    EXPECT_EQ(shown(g->closeObj), std::string(c.window) == "close");
    engine.destroy(root);
  }
}

TEST_F(GateTest, SubmittingRefusesBlankFieldsNoNetworkAndAFailedLocalCheckWithToasts) {
  store->setInt("privaceShowed", 1);
  begin(true);
  struct Case {
    const char* name;
    const char* id;
    bool online;
    const char* toast;
  } cases[] = {
      {"", kAdultId, true, CNAuthManager::kToastNameEmpty},
      {" \u3000 ", kAdultId, true, CNAuthManager::kToastNameEmpty},
      {kName, "  ", true, CNAuthManager::kToastIdEmpty},
      {kName, kAdultId, false, CNAuthManager::kToastNoNetwork},
      // The field holds 18 characters; a space among them fails the untrimmed check.
      {kName, "11010519900307123 ", true, CNAuthManager::kToastIdInvalid},
      {kName, " 11010519900307123", true, CNAuthManager::kToastIdInvalid},
      {kName, "110105199003071238", true, CNAuthManager::kToastIdInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toast);
    // Lasts for one pass only, so a single offline case does not affect the rows after it.
    eng::ScopedNetworkReachability net(c.online);
    gate->lastToast.clear();
    type(c.name, c.id);
    gate->authBtn->onClick.raise();
    EXPECT_EQ(gate->lastToast, c.toast);
    EXPECT_EQ(gate->toastMsg->text(), c.toast);
    EXPECT_TRUE(shown(gate->authObj));
    // A refused submission must stop before the busy state, which is shown while a server request
    // is running.
    EXPECT_FALSE(shown(gate->progressObj));
  }
  frames(5);
  EXPECT_TRUE(gate->toastMsg->gameObject().activeInHierarchy()) << "the toast is on screen";
  EXPECT_EQ(store->getInt("cnauth"), 0);
}

TEST_F(GateTest, EveryServerReplyAndFailureHasItsToastAndTheWindowStaysForARetry) {
  store->setInt("privaceShowed", 1);
  DevServerProcess mismatch({"--id-code", "91001"});
  DevServerProcess other({"--id-code", "500"});
  DevServerProcess broken({"--fail", "/id/checktcp=502"});
  DevServerProcess garbled({"--garble", "/id/checktcp"});
  DevServerProcess good;
  for (auto* s : {&mismatch, &other, &broken, &garbled, &good})
    ASSERT_TRUE(s->started()) << s->error();
  // A loopback port with no listener makes the connection itself fail, unlike the servers above,
  // which do answer.
  std::string closed = "http://127.0.0.1:" + std::to_string(beamhand::test::closedLoopbackPort());
  begin(true);
  struct Case {
    std::string server;
    const char* toast;
  } cases[] = {
      {mismatch.url(), CNAuthManager::kToastIdMismatch},
      {other.url(), CNAuthManager::kToastNetworkError},
      {broken.url(), CNAuthManager::kToastNetworkError},
      {garbled.url(), CNAuthManager::kToastNetworkError},
      {closed, CNAuthManager::kToastNetworkError},
  };
  // Typed once for all the attempts below, including the successful one, so the entries have to
  // survive every failure.
  type(kName, kAdultId);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    engine.settings().set("verify.server", c.server);
    gate->lastToast.clear();
    gate->auth();
    EXPECT_TRUE(shown(gate->progressObj)) << "busy while the server answers";
    gate->auth();  // a second tap while busy sends nothing more
    ASSERT_TRUE(paceUntil([&] { return !gate->lastToast.empty(); }));
    EXPECT_EQ(gate->lastToast, c.toast);
    EXPECT_FALSE(shown(gate->progressObj));
    EXPECT_TRUE(shown(gate->authObj));
    EXPECT_EQ(store->getInt("cnauth"), 0);
  }
  // None of the failures may let the player through.
  EXPECT_EQ(passed, 0);
  useServer(good);
  gate->lastToast.clear();
  gate->auth();
  ASSERT_TRUE(paceUntil([&] { return passed > 0; }));
  EXPECT_EQ(gate->lastToast, "");
  EXPECT_FALSE(shown(gate->authObj));
  EXPECT_EQ(store->getInt("cnauth"), 1);
  EXPECT_EQ(store->getString("cnauth_birth"), "19900307");
}

// The busy label sits on the id row: the cover must hide the form under it (a 75% white cover
// let the digits show through the label) and keep to the window's rounded outline.
TEST_F(GateTest, TheBusyCoverHidesTheFormInTheWindowsOwnShape) {
  eng::GameObject* busy = gate->progressObj.get();
  ASSERT_TRUE(busy);
  auto* cover = busy->getComponent<eng::Image>();
  // The window's panel is found as the parent of the cover, so moving the cover elsewhere in the
  // prefab breaks this lookup.
  auto* panel = busy->transform().parent()->gameObject().getComponent<eng::Image>();
  ASSERT_TRUE(cover && panel);
  EXPECT_GE(cover->color().a, 0.9f) << "the id digits must not show through the busy label";
  EXPECT_EQ(cover->sprite(), panel->sprite()) << "square corners stand out of the window";
  EXPECT_EQ(cover->type(), panel->type());
}

TEST_F(GateTest, AVerifiedMinorIsStoppedOrAdmittedByTheHourOfTheCheck) {
  DevServerProcess server;
  ASSERT_TRUE(server.started()) << server.error();
  useServer(server);
  store->setInt("privaceShowed", 1);
  for (bool inHour : {false, true}) {
    SCOPED_TRACE(inHour);
    // 6 March 2026 is a Friday, so 19:30 is outside the minors' hour and 20:30 is inside it. The
    // override does not disturb paceUntil, which measures with the steady clock.
    eng::ScopedClockOverride clock(utcAt(2026, 3, 6, inHour ? 20 : 19, 30), 480);
    // The first pass ends with this flag stored as 1; without the reset the second gate would skip
    // verification.
    store->setInt("cnauth", 0);
    eng::GameObject* root = eng::instantiate(engine, eng::loadPrefab(engine, "Compliance/CNAuth"));
    CNAuthManager* g = root->getComponent<CNAuthManager>();
    int runs = 0;
    g->DoProgress2(true, {}, std::nullopt, [&] { ++runs; });
    frames(1);
    g->pnameInputField->setText(kName);
    g->pcodeInputField->setText(kMinorId);
    g->auth();
    ASSERT_TRUE(paceUntil([&] { return runs > 0 || shown(g->closeObj); }));
    EXPECT_EQ(runs, inHour ? 1 : 0);
    EXPECT_EQ(shown(g->closeObj), !inHour);
    // Being stopped by the hour does not undo the verification, so the player need not enter the
    // details again at the next start.
    EXPECT_EQ(store->getInt("cnauth"), 1);
    engine.destroy(root);
  }
}

TEST_F(GateTest, WithoutForcingOnlyAPlayerInAListedCityVerifies) {
  store->setInt("privaceShowed", 1);
  struct Case {
    std::vector<std::string> args;
    std::optional<std::vector<std::string>> cities;
    bool mustVerify;
  } cases[] = {
      {{"--city-id", "110000"}, std::vector<std::string>{"110000"}, true},
      {{"--city-id", "310000"}, std::vector<std::string>{"110000"}, false},
      {{"--fail", "/ip/checktcp=500"}, std::vector<std::string>{"110000"}, false},
      {{"--city-id", "310000"}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    // Reads two arguments, so each row needs at least two.
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    DevServerProcess server(c.args);
    ASSERT_TRUE(server.started()) << server.error();
    useServer(server);
    eng::GameObject* root = eng::instantiate(engine, eng::loadPrefab(engine, "Compliance/CNAuth"));
    CNAuthManager* g = root->getComponent<CNAuthManager>();
    int runs = 0;
    g->DoProgress2(false, {}, c.cities, [&] { ++runs; });
    ASSERT_TRUE(paceUntil([&] { return runs > 0 || shown(g->authObj); }));
    EXPECT_EQ(shown(g->authObj), c.mustVerify);
    EXPECT_EQ(runs, c.mustVerify ? 0 : 1);
    engine.destroy(root);
  }
}

TEST_F(GateTest, TheBadgeShowsItsFaceAndThePassWaitsForItsWindowToClose) {
  EXPECT_EQ(gate->cadpaImg->sprite(), gate->img16.get()) << "set by TestAuth";
  gate->setCADPA(CNAuthManager::CADPA::eight);
  EXPECT_EQ(gate->cadpaImg->sprite(), gate->img8.get());
  gate->setCADPA(CNAuthManager::CADPA::twelve);
  EXPECT_EQ(gate->cadpaImg->sprite(), gate->img12.get());
  verified("19900307");
  gate->openCadpaWindow();
  EXPECT_TRUE(gate->isCadapWindowOpen());
  begin(true);
  // The stored flags would let this adult pass at once; only the open explanation window holds the
  // callback back, and closing it releases the gate without another DoProgress2 call.
  frames(10);
  EXPECT_EQ(passed, 0);
  gate->closeCadpaWindow();
  frames(2);
  EXPECT_EQ(passed, 1);
}

// The age badge must stay readable while a gate window waits for the player: a tap on it opens
// the explanation over the consent and verification windows, not their dimming blockers.
TEST_F(GateTest, TheBadgeOpensItsExplanationOverEveryGateWindow) {
  // This test needs real taps that are resolved by what lies on top, so it installs input and the
  // event system instead of raising onClick directly.
  engine.addModule(std::make_unique<eng::Input>());
  eng::EventSystem& events = eng::EventSystem::install(engine);
  auto tapBadge = [&] {
    // The middle is 30 + 150/2 = 105 from the left and 30 + 190/2 = 125 from the top. The y axis
    // starts at the bottom, so y is 1920 - 125 = 1795.
    eng::Vec2 p{105, 1920 - 125};  // the badge's middle: 30 px in, 150x190, from the top left
    events.queuePress(p);
    frames(1);
    events.queueRelease(p);
    frames(1);
  };
  begin(true);
  frames(2);
  ASSERT_TRUE(shown(gate->privaceWindow));
  tapBadge();
  EXPECT_TRUE(gate->isCadapWindowOpen()) << "over the consent window";
  // Closed before moving on, so that the last check can be met only by the second tap.
  gate->closeCadpaWindow();
  gate->tongyi();
  ASSERT_TRUE(paceUntil([&] { return shown(gate->authObj); }));
  tapBadge();
  EXPECT_TRUE(gate->isCadapWindowOpen()) << "over the verification window";
}

// The age note's paragraphs, in the player's language, each fit their box whole, stand in
// order under the title and above the button, and are spaced evenly: a paragraph grown by a
// line neither loses it nor runs into the next.
TEST_F(GateTest, TheAgeNoteShowsEveryParagraphWholeAndEvenlySpaced) {
  gate->openCadpaWindow();
  frames(2);
  ASSERT_TRUE(gate->isCadapWindowOpen());
  auto part = [&](const char* name) -> eng::GameObject* {
    eng::Transform* t = gate->cadpaWindow->transform().find(std::string("Panel/") + name);
    return t ? &t->gameObject() : nullptr;
  };
  auto rect = [](eng::GameObject& o) { return eng::RectTransform::ensure(o).worldRect(); };
  ASSERT_TRUE(part("Title") && part("Close"));
  float above = rect(*part("Title")).y;  // the bottom of what stands above
  std::vector<float> gaps;
  float line = 0;
  for (const char* name : {"Body1", "Body2", "Body3", "Body4"}) {
    SCOPED_TRACE(name);
    eng::GameObject* o = part(name);
    eng::Text* t = o ? o->getComponent<eng::Text>() : nullptr;
    ASSERT_TRUE(t);
    ASSERT_FALSE(t->text().empty()) << "from the language table";
    const eng::Rect r = rect(*o);
    const float h = t->preferredHeight();
    line = static_cast<float>(t->fontSize()) * t->lineSpacing();
    EXPECT_FALSE(t->layout().truncated) << "cut off";
    EXPECT_LE(h, r.height) << "cut off";
    const float top = r.y + r.height;
    gaps.push_back(above - top);
    above = top - h;
  }
  const eng::Rect close = rect(*part("Close"));
  EXPECT_GT(above, close.y + close.height) << "clear of the button";
  for (size_t i = 1; i < gaps.size(); ++i) {
    EXPECT_GE(gaps[i], line) << "a line's room between paragraphs " << i << " and " << i + 1;
    EXPECT_NEAR(gaps[i], gaps[1], 2.0f) << "even spacing";
  }
}

TEST_F(GateTest, NeitherTheNameNorTheNumberReachesALogOrAFile) {
  DevServerProcess server;
  ASSERT_TRUE(server.started()) << server.error();
  useServer(server);
  store->setInt("privaceShowed", 1);
  // Starts before the gate does, so the log of the whole flow is captured.
  eng::LogCapture log;
  begin(true);
  type(std::string(kName) + " ", kAdultId);
  gate->auth();
  // Waiting for the pass proves that the name and number really went through a complete
  // verification before the searches below.
  ASSERT_TRUE(paceUntil([&] { return passed > 0; }));
  EXPECT_EQ(log.text().find(kAdultId), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find(kName), std::string::npos) << log.text();
  EXPECT_EQ(server.log().find(kAdultId), std::string::npos);
  EXPECT_EQ(server.log().find(kName), std::string::npos);
  for (const auto& f : std::filesystem::recursive_directory_iterator(data.path())) {
    if (!f.is_regular_file()) continue;
    std::ifstream in(f.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str().find(kAdultId), std::string::npos) << f.path();
    // Also catches a shortened number: this is the area code followed by the birth year. The birth
    // date alone cannot be searched for, because the gate stores it on purpose.
    EXPECT_EQ(ss.str().find("1101051990"), std::string::npos) << f.path();
    EXPECT_EQ(ss.str().find(kName), std::string::npos) << f.path();
  }
}

}  // namespace
