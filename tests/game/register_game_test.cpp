// Every component the game registers as placeable is placed by a shipped scene or prefab, and
// the small helpers act where they are placed.
#include "game/register_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/scene_loader.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/guarded_read.h"
#include "engine/platform/input.h"
#include "engine/platform/network.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/actors/laser_shooter.h"
#include "game/data/pref_manager.h"
#include "game/level_play/game_controller.h"
#include "game/localization/localization_manager.h"
#include "game/monetisation/no_ads_tips.h"
#include "game/ui/dialog_controller.h"
#include "game/ui/no_internet_tips.h"
#include "tests/game/shipped_game_test.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Component types named in a JSON tree: every "type" inside a "components" list, at any depth
// (objects, children, prefab overrides).
void collectTypes(const ordered_json& j, std::set<std::string>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "components" && it.value().is_array()) {
        for (const auto& c : it.value())
          if (c.is_object() && c.contains("type") && c["type"].is_string())
            out.insert(c["type"].get<std::string>());
      }
      collectTypes(it.value(), out);
    }
  } else if (j.is_array()) {
    for (const auto& e : j) collectTypes(e, out);
  }
}

std::set<std::string> shippedTypes() {
  std::set<std::string> types;
  for (const char* dir : {"scenes", "resources"}) {
    for (const auto& e : fs::recursive_directory_iterator(fs::path(BEAMHAND_ASSETS) / dir)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      ordered_json j;
      auto err = eng::readJsonFile(e.path(), eng::InputKind::Content, j);
      EXPECT_FALSE(err) << err->message();
      if (!err) collectTypes(j, types);
    }
  }
  return types;
}

TEST(RegisterGame, EveryPlaceableComponentIsPlacedByAShippedSceneOrPrefab) {
  // Made by code on first use and named after its class, never by content.
  const std::set<std::string> madeByCode = {"AdsManager"};
  eng::ComponentRegistry registry;
  registerGameComponents(registry);
  const std::set<std::string> shipped = shippedTypes();
  ASSERT_GT(shipped.size(), 50u);
  int placeable = 0;
  for (const eng::TypeInfo* t : registry.types()) {
    if (t->abstract()) {
      EXPECT_FALSE(shipped.count(t->name())) << t->name() << " is a base, yet content places it";
      continue;
    }
    ++placeable;
    if (madeByCode.count(t->name())) continue;
    EXPECT_TRUE(shipped.count(t->name()))
        << t->name() << " is registered as placeable but no scene or prefab places it";
  }
  EXPECT_GT(placeable, 80);
}

// Shipped prefabs (paths under resources, without ".json") whose JSON places `type`.
std::vector<std::string> prefabsPlacing(const std::string& type) {
  std::vector<std::string> out;
  const fs::path root = fs::path(BEAMHAND_ASSETS) / "resources";
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string file = e.path().filename().string();
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    // Clips, controllers, materials and sprites are data of their own kinds.
    if (std::count(file.begin(), file.end(), '.') > 1 || file == "aliases.json") continue;
    ordered_json j;
    if (eng::readJsonFile(e.path(), eng::InputKind::Content, j)) continue;
    std::set<std::string> types;
    collectTypes(j, types);
    if (!types.count(type)) continue;
    fs::path rel = fs::relative(e.path(), root);
    rel.replace_extension();
    out.push_back(rel.generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The shipped scenes and prefabs in a running engine, as the game runs them.
class PlacedTest : public game::test::ShippedGameTest {
 protected:
  void enter(const std::string& scene) {
    ASSERT_TRUE(engine.scenes().loadSceneNow(scene)) << scene;
    frames(3);
  }
  eng::GameObject* find(const std::string& path) {
    eng::GameObject* ui = engine.find("UI");
    eng::Transform* t = ui ? ui->transform().find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
  }
  static int canvasOrder(eng::GameObject& o) {
    auto* c = o.getComponentInParent<eng::Canvas>();
    return c ? c->sortingOrder() : -1;
  }
};

// Every track of every clip an animator of a shipped prefab can play finds the object it
// moves: a part moved in the prefab but not in its clips stands still and logs at each play.
TEST_F(PlacedTest, EveryAnimatorsClipsFindWhatTheyMove) {
  const std::vector<std::string> prefabs = prefabsPlacing("Animator");
  ASSERT_GE(prefabs.size(), 10u);
  int tracks = 0;
  for (const std::string& path : prefabs) {
    SCOPED_TRACE(path);
    eng::GameObject* root = eng::instantiatePrefab(engine, path);
    ASSERT_TRUE(root);
    for (eng::Animator* a : root->getComponentsInChildren<eng::Animator>(true)) {
      const eng::AnimatorController* c = a->controller();
      EXPECT_TRUE(c) << a->gameObject().name() << " has no controller";
      if (!c) continue;
      for (const eng::AnimatorState& st : c->states()) {
        if (!st.clip) continue;
        for (const eng::PropertyTrack& t : st.clip->tracks()) {
          ++tracks;
          EXPECT_TRUE(t.path.empty() || a->transform().find(t.path))
              << a->gameObject().name() << " state " << st.name << ": no \"" << t.path << "\"";
        }
      }
    }
    engine.destroy(root);
    frames(1);
  }
  EXPECT_GT(tracks, 20);
}

// Offline, the level's skip button (no video can load) shows the no-network tip instead of
// the no-video one; online, the no-video tip. Both draw above any dialog.
TEST_F(PlacedTest, OfflineTheSkipButtonShowsTheNoNetworkTipAboveTheDialogs) {
  enter("Level1");
  eng::GameObject* skip = find("Canvas/Top/Skip");
  eng::GameObject* netTip = find("Canvas/NoInternetTips/Tip");
  eng::GameObject* videoTip = find("Canvas/NoAdsTips/Tip");
  ASSERT_TRUE(skip && netTip && videoTip);
  ASSERT_TRUE(NoAdsTips::Instance() && NoInternetTips::Instance());
  {
    eng::ScopedNetworkReachability offline(false);
    skip->getComponent<eng::Button>()->press();
    frames(12);
    EXPECT_TRUE(netTip->activeInHierarchy());
    EXPECT_FALSE(videoTip->activeInHierarchy());
    EXPECT_EQ(NoAdsTips::Instance()->shown, 0);
  }
  frames(150);  // the tip fades and hides itself
  EXPECT_FALSE(netTip->activeInHierarchy());
  {
    eng::ScopedNetworkReachability online(true);
    skip->getComponent<eng::Button>()->press();
    frames(12);
    EXPECT_TRUE(videoTip->activeInHierarchy());
    EXPECT_FALSE(netTip->activeInHierarchy());
  }
  DialogController::instance()->ShowDialog(DialogType::Fail, DialogShow::OVER_CURRENT, "");
  frames(2);
  Dialog* fail = DialogController::instance()->currentDialog();
  ASSERT_TRUE(fail);
  const int dialogOrder = canvasOrder(fail->gameObject());
  EXPECT_GT(canvasOrder(*netTip), dialogOrder + 100);
  EXPECT_GT(canvasOrder(*videoTip), dialogOrder + 100);
}

// A video button waiting for its video turns its spinner in real time, so it keeps turning
// while a dialog holds the game at time scale 0; the start-up gate's busy ring likewise.
TEST_F(PlacedTest, VideoButtonSpinnersTurnWhileTheGameIsPaused) {
  enter("Level1");
  DialogController::instance()->ShowDialog(DialogType::Fail, DialogShow::OVER_CURRENT, "");
  frames(2);
  Dialog* fail = DialogController::instance()->currentDialog();
  ASSERT_TRUE(fail);
  eng::Transform* spinner = fail->transform().find("Panel/Skip/Loading/Spinner");
  ASSERT_TRUE(spinner);
  ASSERT_TRUE(spinner->gameObject().activeInHierarchy()) << "no video is ready in a test";
  engine.time().setTimeScale(0);
  const eng::Quat before = spinner->rotation();
  frames(15);  // a quarter second: a quarter turn at 360 degrees a second
  const eng::Quat turned = before.inverse() * spinner->rotation();
  const float degrees = 2 * std::acos(std::min(1.0f, std::fabs(turned.w))) * eng::kRad2Deg;
  EXPECT_NEAR(degrees, 90, 3);
  engine.time().setTimeScale(1);
}

// The top bar's coin counter keeps any balance (a plain integer) on one line inside its box,
// and short balances at full size.
TEST_F(PlacedTest, TheCoinCounterFitsAnyBalanceInItsBox) {
  enter("Level1");
  eng::GameObject* amount = find("Canvas/Top/Coins/Amount");
  ASSERT_TRUE(amount);
  auto* text = amount->getComponent<eng::Text>();
  ASSERT_TRUE(text);
  const struct {
    int coins;
    bool fullSize;
  } cases[] = {{0, true}, {999, true}, {123456, false}, {2147483647, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coins);
    PrefManager::setcoin(c.coins);
    frames(1);
    ASSERT_EQ(text->text(), std::to_string(c.coins));
    const eng::TextLayout& layout = text->layout();
    EXPECT_EQ(layout.lines.size(), 1u);
    EXPECT_LE(layout.width, text->rectTransform().rect().width + 0.5f);
    if (c.fullSize) {
      EXPECT_EQ(layout.fontSize, 52);
    }
    EXPECT_GE(layout.fontSize, 16);
  }
}

// The start screens' title is the logo picture of the player's language, at its own size.
TEST_F(PlacedTest, TheStartScreensShowTheTitleLogoOfTheLanguage) {
  for (const char* scene : {"Splash", "Loading"}) {
    SCOPED_TRACE(scene);
    ASSERT_TRUE(engine.scenes().loadSceneNow(scene));
    frames(2);
    eng::GameObject* title = engine.find("Title");
    ASSERT_TRUE(title);
    auto* img = title->getComponent<eng::Image>();
    ASSERT_TRUE(img && img->sprite());
    EXPECT_EQ(img->sprite(), LocalizationManager::Instance().getLocalizeSprite("title").get());
    EXPECT_EQ(img->rectTransform().sizeDelta(), eng::Vec2(900, 240));
  }
}

// When the laser turret fires, its shot draws a straight textured beam 30 long from the muzzle
// for 0.2 s, then puts it away, and the shot's effect hides itself once its burst is over.
TEST_F(PlacedTest, TheTurretsShotDrawsItsBeamBrieflyAndTheShotEffectHidesItself) {
  enter("Level1");
  eng::GameObject* turret = eng::instantiatePrefab(engine, "Level/LaserShooter");
  ASSERT_TRUE(turret);
  turret->transform().setPosition({0, 8, 0});
  frames(1);
  auto* gun = turret->getComponentInChildren<LaserShooter>();
  eng::Transform* shot = turret->transform().find("Gun/Muzzle/Shoot");
  eng::Transform* beam = turret->transform().find("Gun/Muzzle/Shoot/Beam");
  ASSERT_TRUE(gun && shot && beam);
  const eng::Ref<eng::GameObject> shotRef(&shot->gameObject());
  auto* line = beam->gameObject().getComponent<eng::LineRenderer>();
  ASSERT_TRUE(line);
  EXPECT_FALSE(shot->gameObject().activeInHierarchy());
  gun->shoot({});
  frames(3);
  EXPECT_TRUE(shot->gameObject().activeInHierarchy());
  EXPECT_TRUE(line->enabled());
  ASSERT_EQ(line->positionCount(), 2);
  const eng::Vec3 muzzle = beam->position();
  EXPECT_TRUE(eng::approximately(line->getPosition(0), muzzle, 1e-3f));
  EXPECT_TRUE(eng::approximately(line->getPosition(1), muzzle + beam->forward() * 30, 1e-3f));
  EXPECT_LT(line->getPosition(1).x, muzzle.x - 29) << "the turret faces left";
  frames(15);  // past 0.2 s
  EXPECT_FALSE(line->enabled());
  EXPECT_TRUE(shot->gameObject().activeInHierarchy());
  frames(30);  // past 0.7 s
  ASSERT_TRUE(shotRef) << "hidden, not destroyed: the turret may show it again";
  EXPECT_FALSE(shotRef->activeInHierarchy());
}

// The tutorial's pointer, rings and the sparks of its tap ring draw above its own caption panel,
// sorted from that canvas; the shooting hero's bullet streak draws above the aiming beam it
// crosses.
TEST_F(PlacedTest, TheGuidesSpritesAndTheBulletsTrailSortAboveWhatTheyCross) {
  enter("Level1");
  eng::GameObject* guide = eng::instantiatePrefab(engine, "Guide/Guide1");
  eng::GameObject* bullet = eng::instantiatePrefab(engine, "Shoot/Bullet");
  eng::GameObject* beam = eng::instantiatePrefab(engine, "Effects/BeamLine");
  ASSERT_TRUE(guide && bullet && beam);
  frames(1);
  const int caption =
      guide->transform().find("Caption")->gameObject().getComponent<eng::Canvas>()->sortingOrder();
  int sprites = 0;
  for (auto* r : guide->getComponentsInChildren<eng::SpriteRenderer>(true)) {
    EXPECT_GT(r->sortingOrder(), caption) << r->gameObject().name();
    ++sprites;
  }
  EXPECT_EQ(sprites, 4);
  auto* pointer =
      guide->transform().find("Pointer/Sprite")->gameObject().getComponent<eng::SpriteRenderer>();
  auto* ring = guide->transform().find("Start")->gameObject().getComponent<eng::SpriteRenderer>();
  EXPECT_GT(pointer->sortingOrder(), ring->sortingOrder()) << "the finger draws over its ring";
  // The ring's sparks show above the caption with the ring, under the finger.
  auto* sparks =
      guide->transform().find("Start/Sparks")->gameObject().getComponent<eng::ParticleSystem>();
  ASSERT_TRUE(sparks);
  EXPECT_TRUE(sparks->isPlaying());
  EXPECT_EQ(sparks->particleRenderer()->sortingOrder(), ring->sortingOrder());
  EXPECT_EQ(sparks->particleRenderer()->sortingLayerName(), ring->sortingLayerName());
  EXPECT_GT(bullet->getComponent<eng::TrailRenderer>()->sortingOrder(),
            beam->getComponent<eng::LineRenderer>()->sortingOrder());
}

}  // namespace
