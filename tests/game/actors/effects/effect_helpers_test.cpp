/*
 * Runs small timing and sorting components on the engine and steps it frame by frame, 60 frames to
 * the second. The timing tests bracket the deadline, looking at the object shortly before it is
 * due and again shortly after. The sorting test points helpers at a base canvas and reads the
 * resulting orders after one frame. Component fields are filled in between beginBuild and
 * endBuild, ahead of the first frame.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/canvas.h"
#include "game/actors/effects/destroy_on_time.h"
#include "game/actors/effects/layer_with_canvas.h"
#include "tests/game/game_test.h"

namespace game::test {
namespace {

class EffectHelpersTest : public GameTest {};

// Half a second is 30 frames. After 29 the object is still there; two frozen frames bring real
// time to 31 while game time stays at 29, so the real-time case alone ends. Two more running
// frames bring game time to 31 as well.
TEST_F(EffectHelpersTest, DestroyOnTimeCountsGameOrRealTime) {
  struct Case {
    bool realTime;
    bool goneWhileFrozen;
  };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.realTime ? "real time" : "game time");
    engine.beginBuild();
    eng::GameObject* fx = engine.createObject("Fx");
    auto* d = fx->addComponent<DestroyOnTime>();
    d->time = 0.5f;
    d->inDependenceTimeScale = c.realTime;
    engine.endBuild();
    // Turns false once the object is destroyed, which the raw pointer can't show.
    eng::Ref<eng::GameObject> ref(fx);
    frames(29);
    EXPECT_TRUE(ref);
    engine.time().setTimeScale(0);
    frames(2);
    EXPECT_EQ(!ref, c.goneWhileFrozen);
    engine.time().setTimeScale(1);
    frames(2);
    EXPECT_FALSE(ref);
  }
}

TEST_F(EffectHelpersTest, DisableOnTimeWaitsTheFullTimeAgainAfterEachActivation) {
  engine.beginBuild();
  eng::GameObject* fx = engine.createObject("Fx");
  fx->addComponent<DisableOnTime>()->time = 1.0f;
  engine.endBuild();
  frames(40);
  fx->setActive(false);  // hidden early by someone else
  fx->setActive(true);
  frames(40);  // 80 frames since the start, 40 since the activation
  EXPECT_TRUE(fx->activeSelf());
  frames(21);
  EXPECT_FALSE(fx->activeSelf());
  fx->setActive(true);
  frames(59);
  EXPECT_TRUE(fx->activeSelf());
  frames(2);
  EXPECT_FALSE(fx->activeSelf());
}

// Orders add up from the base canvas at 5: the panel's own order of 2 gives 7, the particle and
// sprite helpers give 5 + 1 = 6. The trail helper is given no canvas and uses its own layer and
// order.
TEST_F(EffectHelpersTest, LayerHelpersSortJustAboveTheirCanvas) {
  eng::GameObject* ui = engine.createObject("UI");
  auto* base = ui->addComponent<eng::Canvas>();
  base->setSortingOrder(5);
  base->setSortingLayerName("UI");

  engine.beginBuild();
  eng::GameObject* panel = engine.createObject("Panel", ui);
  auto* cl = panel->addComponent<CanvasLayerWithCanvas>();
  cl->baseCanvas.reset(base);
  cl->order = 2;
  eng::GameObject* sparks = engine.createObject("Sparks", ui);
  sparks->addComponent<eng::ParticleSystem>()->playOnAwake = false;
  sparks->addComponent<ParticalLayerWithCanvas>()->baseCanvas.reset(base);
  eng::GameObject* icon = engine.createObject("Icon", ui);
  auto* sprite = icon->addComponent<eng::SpriteRenderer>();
  icon->addComponent<SpriteLayerWithCanvas>()->baseCanvas.reset(base);
  eng::GameObject* trail = engine.createObject("Trail");
  auto* tr = trail->addComponent<eng::TrailRenderer>();
  auto* tl = trail->addComponent<TrailLayer>();
  tl->layerName = "Effects";
  tl->sortingOrder = 7;
  eng::GameObject* noBase = engine.createObject("NoBase", ui);
  auto* lonely = noBase->addComponent<CanvasLayerWithCanvas>();
  engine.endBuild();
  (void)lonely;

  // Opened before the first frame, because the complaint about the unset base canvas comes during
  // it.
  eng::LogCapture log;
  frames(1);
  auto* own = panel->getComponent<eng::Canvas>();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(panel->getComponent<eng::GraphicRaycaster>(), nullptr);
  EXPECT_TRUE(own->overrideSorting());
  EXPECT_EQ(own->sortingOrder(), 7);
  EXPECT_EQ(own->sortingLayerName(), "UI");
  auto* pr = sparks->getComponent<eng::ParticleSystem>()->particleRenderer();
  EXPECT_EQ(pr->sortingOrder(), 6);
  EXPECT_EQ(pr->sortingLayerName(), "UI");
  EXPECT_EQ(sprite->sortingOrder(), 6);
  EXPECT_EQ(sprite->sortingLayerName(), "UI");
  EXPECT_EQ(tr->sortingOrder(), 7);
  EXPECT_EQ(tr->sortingLayerName(), "Effects");
  EXPECT_EQ(noBase->getComponent<eng::Canvas>(), nullptr);  // logged, nothing added
  EXPECT_TRUE(log.contains("NoBase"));
}

}  // namespace
}  // namespace game::test
