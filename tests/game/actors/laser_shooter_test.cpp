/*
 * Follows a gun's shot from the line meeting a target to the cut pieces lying on the floor. The
 * shot and the deaths come in one frame, the slicer hands back the two pieces a frame later, and
 * by the frame after that the upper piece is hopping, so the tests step a frame at a time and look
 * in between. The original object stays as the lower piece, and a copy named with _Upper becomes
 * the upper one. The last tests call the slicer directly, without a gun, for skins, early
 * destruction and overlapping cuts.
 */
#include "game/actors/laser_shooter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/actors/effects/velk_laser2_new.h"
#include "game/actors/enemy1.h"
#include "game/actors/man.h"
#include "sdk/slicer/slice_id_provider.h"
#include "sdk/slicer/sliceable_character.h"
#include "tests/game/actors/actor_fixture.h"

namespace {

using game::test::ActorTest;

class LaserShooterTest : public ActorTest {
 protected:
  // The shipped gun on the floor at x, facing left (its default): its line runs along -x at
  // 0.85 above the floor.
  LaserShooter* gun(float x) {
    eng::GameObject* go = place("Level/LaserShooter", {x, 0, 0});
    go->transform().setEulerAngles({0, -90, 0});
    return go ? go->getComponentInChildren<LaserShooter>() : nullptr;
  }
  Enemy1* guard(float x, float floorY = 0) {
    eng::GameObject* go = place("Level/Enemy1", {x, floorY + 0.81f, 0});
    return go ? go->getComponent<Enemy1>() : nullptr;
  }
  // Parts of a piece that show a mesh, and the caps among them.
  static int shown(const eng::GameObject& piece, bool capsOnly) {
    int n = 0;
    for (auto* r : piece.getComponentsInChildren<eng::MeshRenderer>())
      if (r->enabled() && (!capsOnly || r->gameObject().name() == "Cap")) ++n;
    return n;
  }
  // Null until the cut completes, which the tests use to tell the shot from the cut.
  eng::GameObject* upperOf(const std::string& name) { return engine.find(name + "_Upper"); }
};

TEST_F(LaserShooterTest, CutsTheHeroInTwoAndTheUpperHalfHopsThenBothLand) {
  floor();
  Man* man = hero(-3);
  LaserShooter* g = gun(3);
  ASSERT_TRUE(man && g);
  frames(1);
  ASSERT_TRUE(g->shooted) << "fires at the end of the first frame the hero is on its line";
  EXPECT_TRUE(man->dead());
  EXPECT_FALSE(man->blood->activeSelf()) << "Die(false)";
  EXPECT_FALSE(g->readyEffectObj->activeSelf());
  EXPECT_TRUE(g->shootEffectObj->activeSelf());
  eng::LineRenderer* line = g->laser.get();
  ASSERT_EQ(line->positionCount(), 2);
  eng::Vec3 from = g->transform().position();
  EXPECT_EQ(line->positions()[0], from);
  EXPECT_NEAR(line->positions()[1].x, from.x - 30, 1e-3f);
  EXPECT_NEAR(line->positions()[1].y, 0.85f, 1e-4f);
  EXPECT_EQ(upperOf("Man1"), nullptr) << "the cut completes later";

  frames(1);  // the slicer calls back
  eng::GameObject* upper = upperOf("Man1");
  ASSERT_TRUE(upper);
  EXPECT_TRUE(upper->getComponent<Man>()->dead()) << "the copy carries the hero's state";
  EXPECT_GT(shown(*upper, true), 0);
  EXPECT_GT(shown(man->gameObject(), true), 0);
  eng::GameObject* blood = engine.find("SliceBlood");
  ASSERT_TRUE(blood) << "the cut bleeds from its middle";
  EXPECT_NEAR(blood->transform().position().y, 0.85f, 1e-3f);
  EXPECT_NEAR(blood->transform().position().x, -3, 0.15f);
  // Every shown vertex lies on its side of the muzzle's plane.
  auto worldYs = [](const eng::GameObject& piece, float& lo, float& hi) {
    lo = 1e9f, hi = -1e9f;
    for (auto* r : piece.getComponentsInChildren<eng::MeshRenderer>()) {
      const eng::Mesh* m = r->getComponent<eng::MeshFilter>()->sharedMesh();
      if (!r->enabled() || !m) continue;
      for (eng::Vec3 v : m->vertices()) {
        float y = r->transform().transformPoint(v).y;
        lo = std::min(lo, y), hi = std::max(hi, y);
      }
    }
  };
  float lo, hi;
  // The upper piece may not reach below 0.85 nor the lower one above it, and the caps on the cut
  // count too.
  worldYs(*upper, lo, hi);
  EXPECT_GE(lo, 0.85f - 1e-3f);
  worldYs(man->gameObject(), lo, hi);
  EXPECT_LE(hi, 0.85f + 1e-3f);
  frames(1);  // onSliced2
  EXPECT_FALSE(upper->getComponent<eng::Collider>()->enabled());
  EXPECT_FALSE(man->getComponent<eng::Collider>()->enabled());
  auto bodies = upper->getComponentsInChildren<eng::Rigidbody>(true);
  ASSERT_FALSE(bodies.empty()) << "the kit turned the upper piece into a ragdoll";
  // One physics step has passed since the hop was set, at most.
  for (eng::Rigidbody* rb : bodies) EXPECT_NEAR(rb->velocity().y, 3.0f, 0.25f);
  frames(secondsToFrames(0.2));
  EXPECT_FLOAT_EQ(line->startWidth, 0.0f) << "the flash has thinned to nothing";

  frames(secondsToFrames(3));
  for (eng::GameObject* piece : {upper, &man->gameObject()})
    for (eng::Rigidbody* rb : piece->getComponentsInChildren<eng::Rigidbody>(true)) {
      // A low speed alone would not tell the floor from some place below it, so the bounds are
      // checked as well.
      EXPECT_NEAR(rb->velocity().y, 0, 0.05f) << piece->name() << " has landed";
      for (auto* r : piece->getComponentsInChildren<eng::MeshRenderer>())
        if (r->enabled()) {
          EXPECT_GT(r->bounds().min().y, -0.05f) << "not through the floor";
        }
    }
  EXPECT_EQ(engine.findObjectsOfType<Man>().size(), 2u);
}

TEST_F(LaserShooterTest, ACrateOnDefaultStopsTheLineAndAKneeHighLineDoesNotCut) {
  floor();
  Man* behindCrate = hero(-3);
  crate("Crate", {0, 0.5f, 0}, {0.8f, 1, 0.8f});
  LaserShooter* g = gun(3);
  frames(20);
  EXPECT_FALSE(g->shooted);
  EXPECT_FALSE(behindCrate->dead());

  // On a step 0.5 high the line meets the hero at 0.35 above his feet: below his middle band.
  for (eng::GameObject* r : engine.roots()) r->destroy();
  frames(1);
  floor();
  // Its top is at 0.5 and the hero stands on it at 0.51: 0.85 - 0.51 leaves the line about a third
  // of a unit above his feet.
  wall("Step", {-3, 0.25f, 0}, {1.2f, 0.5f, 2});
  Man* onStep = hero(-3);
  onStep->transform().setPosition({-3, 0.51f, 0});
  LaserShooter* g2 = gun(3);
  frames(20);
  EXPECT_FALSE(g2->shooted) << "the gun keeps watching";
  EXPECT_FALSE(onStep->dead());
}

// Half height 1 gives a band of 0.4 either way from the centre at 1, so 0.6 and 1.4 count as
// inside and 0.59 and 1.41 do not. The hit at 1.9 is still on the box, yet outside the band.
// canSlice is asked directly, so no frame runs and nothing is fired.
TEST_F(LaserShooterTest, TheMiddleBandIncludesItsEdges) {
  LaserShooter* g = gun(0);
  eng::GameObject* t = engine.createObject("Target");
  t->transform().setPosition({5, 1, 0});
  t->addComponent<eng::BoxCollider>()->setSize({1, 2, 1});  // centre 1, half height 1, band 0.4
  struct Case {
    float y;
    bool inside;
  };
  for (Case c : {Case{1, true}, Case{1.4f, true}, Case{0.6f, true}, Case{1.41f, false},
                 Case{0.59f, false}, Case{1.9f, false}})
    EXPECT_EQ(g->canSlice(*t, {5, c.y, 0}), c.inside) << c.y;
}

TEST_F(LaserShooterTest, TwoGuardsAndTheHeroOnOneLineAreCutInTheSameFrameInRayOrder) {
  floor();
  Man* man = hero(-6);
  // Crates hide the hero from both guards; they stand below the gun's line.
  crate("HideA", {-4.5f, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
  Enemy1* near = guard(0);
  Enemy1* far = guard(-3);
  // shooted is the guard's once-only latch, so setting it beforehand uses up the shot.
  near->shooted = far->shooted = true;  // keep them from firing at anything in this setup
  LaserShooter* g = gun(4);
  frames(1);
  ASSERT_TRUE(g->shooted);
  ASSERT_EQ(g->targets.size(), 3u);
  EXPECT_EQ(g->targets[0]->gameObject().getComponent<Enemy1>(), near);
  EXPECT_EQ(g->targets[1]->gameObject().getComponent<Enemy1>(), far);
  EXPECT_EQ(g->targets[2]->gameObject().getComponent<Man>(), man);
  EXPECT_TRUE(near->isDead && far->isDead && man->dead());
  EXPECT_FALSE(near->blood->activeSelf()) << "die(false)";
  frames(2);
  // Two guards and the hero were cut, and each left a copy: four and two.
  EXPECT_EQ(engine.findObjectsOfType<Enemy1>().size(), 4u);
  EXPECT_EQ(engine.findObjectsOfType<Man>().size(), 2u);
}

TEST_F(LaserShooterTest, ACutGuardsUpperHalfNeverFires) {
  floor();
  Enemy1* e = guard(0);
  LaserShooter* g = gun(4);
  frames(1);
  ASSERT_TRUE(g->shooted);
  frames(1);
  eng::GameObject* upper = upperOf("Enemy1");
  ASSERT_TRUE(upper);
  Enemy1* copy = upper->getComponent<Enemy1>();
  ASSERT_TRUE(copy);
  // The copy takes isDead from the guard, who was killed in the frame of the shot, before the cut
  // completed.
  EXPECT_TRUE(copy->isDead) << "dead from its first frame, not only after onSliced2";
  EXPECT_FALSE(e->shooted);
  // A hero who walks onto the copy's line right away is left alone.
  EXPECT_GT(upper->getComponentInChildren<Velk_Laser2_Enemy>(true)->transform().position().y, 0.85f)
      << "the gun went with the upper half";
  // The gun's own line crosses x -4 too, so he lives only if the spent gun stays quiet as well as
  // the copy.
  Man* man = hero(-4);
  frames(30);
  EXPECT_FALSE(copy->shooted);
  EXPECT_FALSE(man->dead());
}

// The pieces fall where the guard stood, which is often on the hero's way to the door.
TEST_F(LaserShooterTest, TheHeroWalksThroughACutGuardsPiecesAndOtherBodiesStillLandOnThem) {
  floor();
  guard(0);
  LaserShooter* g = gun(4);
  frames(1);
  ASSERT_TRUE(g->shooted);
  frames(secondsToFrames(2));  // both halves have landed on the floor
  eng::GameObject* upper = upperOf("Enemy1");
  ASSERT_TRUE(upper);

  // From -2 to 3 is 5 units, about 2.1 s at the hero's 2.4 a second, and his way leads over the
  // pieces near x 0.
  Man* man = hero(-2);
  runPath({3});
  man->Escape();
  frames(secondsToFrames(3));
  EXPECT_FALSE(man->dead());
  EXPECT_NEAR(man->transform().position().x, 3, 0.1f) << "stuck behind the pieces";
  EXPECT_LT(man->transform().position().y, 0.1f) << "through them, not over them";

  // A crate still lands on them: only the hero passes through.
  eng::Rigidbody* piece = upper->getComponentInChildren<eng::Rigidbody>();
  ASSERT_TRUE(piece);
  eng::Bounds top = piece->getComponentInChildren<eng::Collider>()->bounds();
  // Dropped from 1 above the piece. On the bare floor the centre of this 0.2 cube would rest at
  // 0.1, so more than 0.15 means that something holds it up.
  eng::GameObject* box = crate("Box", {top.center.x, top.max().y + 1, 0}, {0.2f, 0.2f, 0.2f});
  frames(secondsToFrames(1));
  EXPECT_GT(box->transform().position().y, 0.15f) << "fell through the pieces to the floor";
}

TEST_F(LaserShooterTest, EveryHeroSkinIsCutIntoTwoCappedPieces) {
  floor();
  for (int i = 1; i <= 15; ++i) {
    SCOPED_TRACE(i);
    eng::GameObject* skin = place("Man/Man" + std::to_string(i), {i * 3.0f, 0.01f, 0});
    auto* character = skin->getComponent<slicer::SliceableCharacter>();
    ASSERT_TRUE(character) << "the skin carries the sliceable component";
    slicer::SliceResult got;
    int calls = 0;
    // The plane has no edges, so the point at x 0 with its normal up cuts each skin at 0.85
    // wherever it stands in the row.
    character->slice({0, 0.85f, 0}, {0, 1, 0}, slicer::SliceIdProvider::next(),
                     [&](const slicer::SliceResult& r) {
                       got = r;
                       ++calls;
                     });
    frames(2);
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(got.success);
    EXPECT_EQ(got.lowerPiece.get(), skin);
    ASSERT_TRUE(got.upperPiece);
    EXPECT_TRUE(got.upperPiece->getComponent<Man>());
    EXPECT_GT(shown(*skin, true), 0);
    EXPECT_GT(shown(*got.upperPiece, true), 0);
    EXPECT_GE(shown(*got.upperPiece, false), 3) << "head and arms go up";
  }
}

TEST_F(LaserShooterTest, ACharacterDestroyedBeforeTheCutEndsGetsNoCallback) {
  floor();
  Man* man = hero(0);
  auto* character = man->getComponent<slicer::SliceableCharacter>();
  int calls = 0;
  int64_t a = slicer::SliceIdProvider::next(), b = slicer::SliceIdProvider::next();
  EXPECT_NE(a, b);
  character->slice({0, 0.85f, 0}, {0, 1, 0}, a, [&](const slicer::SliceResult&) { ++calls; });
  // Destroyed with the cut still under way; the result then has nobody to go to and is dropped
  // without a failure call.
  man->gameObject().destroy();
  frames(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(engine.findObjectsOfType<Man>().size(), 0u);

  // A cut still in the worker when the test's engine goes away is dropped with it.
  Man* other = hero(2);
  // The callback refers to a local of this test, so it must not run once the test has returned.
  other->getComponent<slicer::SliceableCharacter>()->slice(
      {0, 0.85f, 0}, {0, 1, 0}, slicer::SliceIdProvider::next(),
      [&](const slicer::SliceResult&) { ++calls; });
}

// A refusal is reported through the callback with success false, not passed over in silence. The
// first cut goes on undisturbed and makes one copy, hence two Man components at the end.
TEST_F(LaserShooterTest, ASecondCutWhileOneIsUnderWayIsRefused) {
  floor();
  Man* man = hero(0);
  auto* character = man->getComponent<slicer::SliceableCharacter>();
  std::vector<bool> results;
  auto record = [&](const slicer::SliceResult& r) { results.push_back(r.success); };
  character->slice({0, 0.85f, 0}, {0, 1, 0}, slicer::SliceIdProvider::next(), record);
  character->slice({0, 1.2f, 0}, {0, 1, 0}, slicer::SliceIdProvider::next(), record);
  frames(2);
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  EXPECT_EQ(engine.findObjectsOfType<Man>().size(), 2u);
}

}  // namespace
