// The replay hint over shipped content: the fail screen's replay brings it up in the real
// level, the first press takes it away, and the prefab draws the gesture where it belongs
// without anything that could take a touch.
#include "game/level_play/hint_gesture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/actors/lock.h"
#include "game/data/pref_manager.h"
#include "game/level_play/game_controller.h"
#include "game/register_game.h"
#include "game/ui/dialog_controller.h"
#include "game/ui/dialogs/dialog_fail.h"
#include "tests/game/shipped_game_test.h"

namespace game::test {
namespace {

using eng::GameObject;
using eng::Vec2;
using eng::Vec3;

class HintTest : public ShippedGameTest {
 protected:
  HintTest() {
    // The daily promotion would cover the level on a first day.
    PrefManager::setLastPromotionShowTime();
  }

  int framesUntil(const std::function<bool()>& done, int limit) {
    for (int i = 1; i <= limit; ++i) {
      frames(1);
      if (done()) return i;
    }
    return -1;
  }
  void tap(Vec2 at) {
    input->injectPress(at);
    frames(2);
    input->injectRelease(at);
    frames(1);
  }
  GameController* gc() { return GameController::Instance(); }
  GameObject* hint() { return gc() ? gc()->hintObj.get() : nullptr; }
  Vec2 onScreen(Vec3 world) {
    Vec3 s = eng::Camera::main(engine)->worldToScreenPoint(world);
    return {s.x, s.y};
  }
  static GameObject* named(GameObject& root, const std::string& name) {
    if (root.name() == name) return &root;
    for (auto* t : root.transform().children())
      if (GameObject* found = named(t->gameObject(), name)) return found;
    return nullptr;
  }
};

TEST_F(HintTest, AFailedLevelsReplayShowsItsHintUntilTheFirstPress) {
  PrefManager::setCurrentLevel(1);
  ASSERT_TRUE(engine.scenes().loadSceneNow("Level2"));
  frames(2);
  ASSERT_TRUE(hint()) << "the level's controller names its hint";
  ASSERT_TRUE(hint()->getComponent<HintGesture>());
  EXPECT_FALSE(hint()->activeSelf()) << "a plain start shows no hint";

  // The lock alone frees the hero into the thorns: the level is lost.
  auto locks = engine.findObjectsOfType<Lock>();
  ASSERT_FALSE(locks.empty());
  tap(onScreen(locks.front()->transform().position()));
  DialogFail* fail = nullptr;
  auto failShown = [&] {
    fail = dynamic_cast<DialogFail*>(DialogController::instance()->currentDialog());
    return fail != nullptr;
  };
  ASSERT_GT(framesUntil(failShown, 900), 0);
  frames(30);  // the dialog's show animation
  GameObject* replay = named(fail->gameObject(), "Replay");
  ASSERT_TRUE(replay);
  const Vec2 button = replay->getComponent<eng::RectTransform>()->worldRect().center();
  GameController* failed = gc();
  tap(button);
  ASSERT_GT(framesUntil([&] { return gc() && gc() != failed && gc()->started(); }, 300), 0);
  EXPECT_EQ(engine.scenes().activeSceneName(), "Level2");
  ASSERT_TRUE(hint());
  EXPECT_TRUE(hint()->activeInHierarchy()) << "the replay starts with the hint up";

  // The ghost hand is drawn and slides along the drag: it is somewhere else a moment later.
  auto* gesture = hint()->getComponent<HintGesture>();
  ASSERT_TRUE(gesture->hand);
  frames(40);
  const Vec3 early = gesture->hand->transform().position();
  frames(30);
  const Vec3 later = gesture->hand->transform().position();
  EXPECT_GT((later - early).length(), 0.5f);
  auto* sprite = gesture->hand->getComponentInChildren<eng::SpriteRenderer>();
  ASSERT_TRUE(sprite);
  EXPECT_GT(sprite->color().a, 0.2f);

  // A press on the level (a tool button would not do it) takes the hint away for good.
  tap(onScreen({0, 2, 0}));
  EXPECT_FALSE(hint()->activeSelf());
  frames(5);
  EXPECT_FALSE(hint()->activeSelf());
}

TEST_F(HintTest, TheFirstLevelsTutorialTakesThePlaceOfTheHint) {
  // At index 0 the tutorial shows the same drag; past the order's end there is no tutorial.
  for (int index : {0, 52}) {
    SCOPED_TRACE(index);
    PrefManager::setCurrentLevel(index);
    GameController::showHintObj = true;
    ASSERT_TRUE(engine.scenes().loadSceneNow("Level1"));
    frames(3);
    ASSERT_TRUE(hint());
    EXPECT_TRUE(hint()->activeSelf());
    auto* gesture = hint()->getComponent<HintGesture>();
    EXPECT_EQ(gesture->hand->activeInHierarchy(), index != 0);
  }
}

// The prefab alone, as a level places it, before the level's camera.
class HintPrefabTest : public HintTest {
 protected:
  HintGesture* place(HintGesture::Gesture g, std::vector<Vec3> points,
                     HandManager::HandType tool = HandManager::HandType::MOVE, float pressAt = 0) {
    GameObject* cam = engine.createObject("Main Camera");
    cam->transform().setPosition({0, 3, -13});
    cam->addComponent<eng::Camera>()->fieldOfView = 60;
    GameObject* made = eng::instantiatePrefab(engine, "Level/Hint");
    EXPECT_TRUE(made);
    made->setActive(false);
    auto* h = made->getComponent<HintGesture>();
    h->gesture = g;
    h->points = std::move(points);
    h->tool = tool;
    h->pressAt = pressAt;
    made->setActive(true);
    frames(1);
    return h;
  }
  // Where the camera's line of sight through `p` meets the play plane.
  static Vec3 onPlayPlane(Vec3 p) {
    const Vec3 eye{0, 3, -13};
    return eye + (p - eye) * ((0 - eye.z) / (p.z - eye.z));
  }
  static float distanceToPath(Vec3 p, const std::vector<Vec3>& path) {
    float best = 1e9f;
    for (size_t i = 1; i < path.size(); ++i) {
      const Vec3 a = path[i - 1], ab = path[i] - a;
      const float t = std::clamp(eng::dot(p - a, ab) / eng::dot(ab, ab), 0.0f, 1.0f);
      best = std::min(best, (p - (a + ab * t)).length());
    }
    return best;
  }
};

TEST_F(HintPrefabTest, ADragIsDottedOverItsPathWithTheHeadAtTheEndAndTheHandSlidingAlong) {
  const std::vector<Vec3> path = {{2.6f, 4.25f, 0}, {0, 4.25f, 0}, {0, -0.35f, 0}};
  HintGesture* h = place(HintGesture::Gesture::Drag, path);
  GameObject& root = h->gameObject();

  int dots = 0;
  for (auto* t : root.transform().children()) {
    GameObject& o = t->gameObject();
    if (o.name() != "Dot" || !o.activeSelf()) continue;
    ++dots;
    EXPECT_NEAR(o.transform().position().z, h->drawDepth, 1e-3f);
    EXPECT_LT(distanceToPath(onPlayPlane(o.transform().position()), path), 0.02f)
        << "each dot covers the path it marks";
  }
  // 7.2 units of path, a dot every 0.32 (nearer the camera the path is a little shorter).
  EXPECT_GE(dots, 17);
  EXPECT_LE(dots, 23);

  const Vec3 tip = onPlayPlane(h->head->transform().position());
  EXPECT_LT((tip - path.back()).length(), 0.02f);
  EXPECT_NEAR(h->head->transform().eulerAngles().z, 270, 1) << "pointing down, as the drag ends";
  EXPECT_LT((onPlayPlane(h->fingerAt(0)) - path.front()).length(), 0.02f);
  EXPECT_LT((onPlayPlane(h->fingerAt(1)) - path.back()).length(), 0.02f);
  EXPECT_LT((onPlayPlane(h->fingerAt(0.4f)) - path.front()).length(),
            (onPlayPlane(h->fingerAt(0.6f)) - path.front()).length());
  EXPECT_FALSE(h->scaleIcon->activeSelf());
  EXPECT_FALSE(h->iceIcon->activeSelf());
}

TEST_F(HintPrefabTest, ATapOrAHoldStaysOnItsPointAndShowsTheToolItNeeds) {
  struct Case {
    HintGesture::Gesture gesture;
    HandManager::HandType tool;
    bool scale, ice;
  };
  for (Case c : {Case{HintGesture::Gesture::Tap, HandManager::HandType::ICE, false, true},
                 Case{HintGesture::Gesture::Hold, HandManager::HandType::SCALE, true, false}}) {
    HintGesture* h = place(c.gesture, {{-1.5f, 0.3f, 0}}, c.tool);
    EXPECT_FALSE(h->head->activeSelf());
    EXPECT_EQ(h->scaleIcon->activeSelf(), c.scale);
    EXPECT_EQ(h->iceIcon->activeSelf(), c.ice);
    for (float phase : {0.0f, 0.4f, 0.9f})
      EXPECT_LT((onPlayPlane(h->fingerAt(phase)) - Vec3{-1.5f, 0.3f, 0}).length(), 0.02f);
    EXPECT_LT((onPlayPlane(h->ring->transform().position()) - Vec3{-1.5f, 0.3f, 0}).length(),
              0.02f);
    h->gameObject().destroy();
    frames(1);
  }
}

TEST_F(HintPrefabTest, ATimedTapWaitsOverItsPointAndPressesAtItsMomentOnce) {
  HintGesture* h = place(HintGesture::Gesture::Tap, {{1, 2, 0}}, HandManager::HandType::MOVE, 2.0f);
  const float rest = h->hand->transform().localScale().x;
  auto pressed = [&] { return h->hand->transform().localScale().x < rest * 0.9f; };
  auto* sprite = h->hand->getComponentInChildren<eng::SpriteRenderer>();
  frames(60);  // 1 s: waiting over the point, in plain sight
  EXPECT_FALSE(pressed());
  EXPECT_GT(sprite->color().a, 0.5f);
  frames(66);  // 2.1 s: the moment
  EXPECT_TRUE(pressed());
  for (int i = 0; i < 4; ++i) {  // and never again
    frames(60);
    EXPECT_FALSE(pressed()) << i;
  }
}

TEST_F(HintPrefabTest, NothingInTheHintTakesATouchOrStopsARay) {
  HintGesture* h = place(HintGesture::Gesture::Drag, {{-2, 5, 0}, {2, 5, 0}});
  EXPECT_TRUE(h->gameObject().getComponentsInChildren<eng::Collider>(true).empty());
  EXPECT_TRUE(h->gameObject().getComponentsInChildren<eng::Graphic>(true).empty());
  // It draws under the interface (whose canvases sort at 0 and above).
  for (auto* r : h->gameObject().getComponentsInChildren<eng::SpriteRenderer>(true))
    EXPECT_LT(r->sortingOrder(), 0) << r->gameObject().name();
}

}  // namespace
}  // namespace game::test
