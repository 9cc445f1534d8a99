/*
 * Checks the beams the tools and enemies fire. Line beams stretch a two-point line and tile its
 * textures by length; particle beams cover their length with a row of long particles and pass
 * distance and end points to their material. The tool's line beam moves when updateStatus is
 * called, while the particle beams and the self-timed line beam update as frames run.
 * DisablePrepare puts a beam away, after which it no longer follows its target or its tool.
 * Components are added between beginBuild and endBuild so that their references are set before
 * they wake.
 */
#include <gtest/gtest.h>

#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "game/actors/effects/velk_laser2_new.h"
#include "game/actors/effects/velk_laser_new1.h"
#include "tests/game/tools/tool_fixture.h"

namespace game::test {
namespace {

using eng::Vec3;

TEST(ParticleBeamCount, TheRowAlwaysCoversTheWholeLength) {
  struct Case {
    float d, scale;
    int count;
  };
  // The counts follow from particles 2 * scale long, rounded up: 5 / 2 = 2.5 gives 3, 4 / 2 gives
  // exactly 2, and 2.5 at scale 0.5 gives 3. A zero length or a zero scale gives no particles, so
  // a zero scale must not end up as a divisor.
  for (Case c : {Case{5, 1, 3}, Case{4, 1, 2}, Case{1, 1, 1}, Case{3, 1, 2}, Case{7, 1, 4},
                 Case{2.5f, 0.5f, 3}, Case{0.1f, 1, 1}, Case{0, 1, 0}, Case{5, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.d << " / " << c.scale);
    EXPECT_EQ(Velk_Laser2_new::countFor(c.d, c.scale), c.count);
  }
}

class BeamTest : public ToolTest {
 protected:
  // A line beam at `at` with a "Hit" child carrying sparks.
  Velk_Laser_new1* lineBeam(Vec3 at) {
    engine.beginBuild();  // fields are set before the beam wakes, as a prefab's are
    eng::GameObject* root = engine.createObject("Beam");
    root->transform().setPosition(at);
    // Starts hidden so that a test can see the first updateStatus show it.
    root->addComponent<eng::LineRenderer>()->setEnabled(false);
    eng::GameObject* hit = engine.createObject("Hit", root);
    auto* sparks = hit->addComponent<eng::ParticleSystem>();
    sparks->playOnAwake = false;
    auto* beam = root->addComponent<Velk_Laser_new1>();
    beam->HitEffect.reset(hit);
    beam->HitOffset = 0.1f;
    engine.endBuild();
    return beam;
  }
  // Builds a particle beam at a world position, aimed at lookAt, with "Hit" and "Flash" children.
  // The optional parent stands in for the tool that carries it.
  Velk_Laser2_new* particleBeam(Vec3 at, Vec3 lookAt, eng::GameObject* parent = nullptr) {
    eng::GameObject* root = engine.createObject("Beam2", parent);
    root->transform().setPosition(at);
    root->transform().lookAt(lookAt);
    engine.beginBuild();
    auto* ps = root->addComponent<eng::ParticleSystem>();
    ps->playOnAwake = false;
    // With emission off, the particles a test counts are the ones the beam placed itself.
    ps->emissionEnabled = false;
    eng::GameObject* hit = engine.createObject("Hit", root);
    hit->addComponent<eng::ParticleSystem>()->playOnAwake = false;
    eng::GameObject* flash = engine.createObject("Flash", root);
    flash->addComponent<eng::ParticleSystem>()->playOnAwake = false;
    auto* beam = root->addComponent<Velk_Laser2_new>();
    beam->HitEffect.reset(hit);
    beam->FlashEffect.reset(flash);
    engine.endBuild();
    return beam;
  }
  static eng::ParticleSystem* systemOf(const eng::Ref<eng::GameObject>& o) {
    return o->getComponent<eng::ParticleSystem>();
  }
};

TEST_F(BeamTest, LineBeamPastEverythingEndsAtTheTargetWithSparksOff) {
  Velk_Laser_new1* beam = lineBeam({0, 5, 0});
  beam->MainTextureLength = 2;
  beam->NoiseTextureLength = 0.5f;
  eng::LineRenderer* line = beam->Laser.get();
  ASSERT_NE(line, nullptr);
  // Set playing first, so that finding the sparks stopped below proves the update turned them off.
  systemOf(beam->HitEffect)->play();
  beam->updateStatus({3, 1, 0});
  EXPECT_TRUE(line->enabled());  // shown after its first update
  EXPECT_EQ(line->getPosition(0), (Vec3{0, 5, 0}));
  EXPECT_EQ(line->getPosition(1), (Vec3{3, 1, 0}));
  EXPECT_EQ(beam->HitEffect->transform().position(), (Vec3{3, 1, 0}));
  EXPECT_FALSE(systemOf(beam->HitEffect)->isPlaying());
  EXPECT_FLOAT_EQ(beam->Length.x, 10.0f);  // 2 per unit over 5 units
  EXPECT_FLOAT_EQ(beam->Length.z, 2.5f);
  // The tiling computed by one call is applied by the next.
  EXPECT_FLOAT_EQ(line->material().getTextureScale("_MainTex").x, 1.0f);
  // The same target again: the computed length stays at 10, and only the scale applied to the
  // material changes, from 1 to 10.
  beam->updateStatus({3, 1, 0});
  EXPECT_FLOAT_EQ(line->material().getTextureScale("_MainTex").x, 10.0f);
  EXPECT_FLOAT_EQ(line->material().getTextureScale("_Noise").x, 2.5f);
}

TEST_F(BeamTest, LineBeamStopsAtTheFirstColliderWithSparksOffTheSurface) {
  wall("Shelf", {0, 2, 0}, {4, 1, 1});  // top face at y = 2.5
  Velk_Laser_new1* beam = lineBeam({0, 5, 0});
  beam->updateStatus({0, 0, 0});
  EXPECT_NEAR(beam->Laser->getPosition(1).y, 2.5f, 1e-3f);
  Vec3 fx = beam->HitEffect->transform().position();
  EXPECT_NEAR(fx.y, 2.6f, 1e-3f);  // HitOffset along the normal
  // The sparks face along the surface normal, which points straight up on the shelf's top face.
  EXPECT_NEAR(eng::dot(beam->HitEffect->transform().forward(), Vec3::up()), 1.0f, 1e-4f);
  EXPECT_TRUE(systemOf(beam->HitEffect)->isPlaying());
  // From y = 5 down to 2.5 is 2.5 units, at the default tiling of 1 per unit.
  EXPECT_NEAR(beam->Length.x, 2.5f, 1e-3f);

  beam->DisablePrepare();
  EXPECT_FALSE(beam->Laser->enabled());
  EXPECT_FALSE(systemOf(beam->HitEffect)->isPlaying());
  beam->updateStatus({4, 0, 0});  // put away: stays as it was
  EXPECT_NEAR(beam->Laser->getPosition(1).y, 2.5f, 1e-3f);
  EXPECT_FALSE(beam->Laser->enabled());
}

TEST_F(BeamTest, ParticleBeamLaysItsRowDownToThePlayPlane) {
  // 5 units from z = -5 to the plane z = 0, particles 2 long: 3 of them.
  Velk_Laser2_new* beam = particleBeam({0, 0, -5}, {0, 0, 0});
  frames(1);
  eng::ParticleSystem* ps = beam->laserPS.get();
  ASSERT_NE(ps, nullptr);
  ASSERT_NE(beam->laserMat, nullptr);
  EXPECT_EQ(beam->particleCount, 3);
  ASSERT_EQ(ps->particleCount(), 3);
  // Positions run along the beam from its own origin in steps of 2: 0, 2 and 4. The third particle
  // reaches to 6, past the end at 5, so the row leaves no gap.
  EXPECT_EQ(ps->particles()[2].position, (Vec3{0, 0, 4}));
  EXPECT_EQ(ps->particles()[1].startSize, (Vec3{0.001f, 0.001f, 2}));
  EXPECT_FLOAT_EQ(beam->laserMat->getFloat("_Distance"), 5.0f);
  EXPECT_FLOAT_EQ(beam->laserMat->getFloat("_Scale"), 1.0f);
  EXPECT_EQ(beam->laserMat->getVector("_EndPoint"), (eng::Vec4{0, 0, 0, 0}));
  EXPECT_EQ(beam->laserMat->getVector("_StartPoint"), (eng::Vec4{0, 0, -5, 0}));
  EXPECT_TRUE(beam->Flash[0]->isPlaying());
  // The play plane ends the beam but is not a collider, so the hit effect stays off until the
  // block below gives a real hit.
  EXPECT_FALSE(beam->Hit[0]->isPlaying());

  wall("Block", {0, 0, -0.5f}, {1, 1, 1});  // near face at z = -1: 4 units
  frames(1);
  // 4 units at 2 per particle fit exactly, so no third particle is added.
  EXPECT_EQ(beam->particleCount, 2);
  EXPECT_NEAR(beam->laserMat->getFloat("_Distance"), 4.0f, 1e-3f);
  EXPECT_TRUE(beam->Hit[0]->isPlaying());
}

TEST_F(BeamTest, ParticleBeamTurnedAwayFromThePlaneDrawsNothing) {
  // Aimed along -z from z = -5, the beam never meets the plane z = 0 ahead of it. The distance is
  // then 0, which gives a count of 0.
  Velk_Laser2_new* beam = particleBeam({0, 0, -5}, {0, 0, -10});
  frames(1);
  EXPECT_EQ(beam->particleCount, 0);
  EXPECT_FLOAT_EQ(beam->laserMat->getFloat("_Distance"), 0.0f);
}

TEST_F(BeamTest, PuttingAwayAParticleBeamDetachesAndDissolvesIt) {
  eng::GameObject* tool = engine.createObject("Tool");
  tool->transform().setPosition({1, 0, 0});
  Velk_Laser2_new* beam = particleBeam({1, 0, -5}, {1, 0, 0}, tool);
  frames(1);
  beam->DisablePrepare();
  EXPECT_EQ(beam->transform().parent(), nullptr);
  // Detaching keeps the world position, so the beam does not jump when its parent goes.
  EXPECT_EQ(beam->transform().position(), (Vec3{1, 0, -5}));
  EXPECT_FALSE(beam->Flash[0]->isPlaying());
  // Moving the old parent shows that the beam no longer follows it.
  tool->transform().setPosition({5, 0, 0});
  frames(6);  // 0.1 s
  // 0.5 after 0.1 s means the dissolve rises by 5 per second and is complete after 0.2 s, or 12
  // frames.
  EXPECT_NEAR(beam->laserMat->getFloat("_Dissolve"), 0.5f, 1e-3f);
  EXPECT_EQ(beam->laserMat->getVector("_StartPoint"), (eng::Vec4{1, 0, -5, 0}));  // frozen
  frames(6);
  EXPECT_GE(beam->laserMat->getFloat("_Dissolve"), 1.0f - 1e-3f);
}

TEST_F(BeamTest, EnemyBeamFiresItsLengthAheadAndFlashesOnAHit) {
  eng::GameObject* root = engine.createObject("Shot");
  root->transform().setPosition({0, 1, 0});
  root->transform().lookAt({10, 1, 0});
  engine.beginBuild();
  root->addComponent<eng::ParticleSystem>()->playOnAwake = false;
  eng::GameObject* hit = engine.createObject("Hit", root);
  hit->addComponent<eng::ParticleSystem>()->playOnAwake = false;
  eng::GameObject* flash = engine.createObject("Flash", root);
  flash->addComponent<eng::ParticleSystem>()->playOnAwake = false;
  auto* beam = root->addComponent<Velk_Laser2_Enemy>();
  beam->HitEffect.reset(hit);
  beam->FlashEffect.reset(flash);
  // This beam has no play plane to end on: with nothing in the way it runs 6 units, which makes 3
  // particles.
  beam->MaxLength = 6;
  engine.endBuild();
  frames(1);
  EXPECT_EQ(beam->particleCount, 3);
  EXPECT_FALSE(beam->Flash[0]->isPlaying());  // no hit, no flash
  // The near face is at x = 4.5 - 0.5 = 4, so the beam shortens to 4 units and 2 particles.
  wall("Target", {4.5f, 1, 0}, {1, 2, 1});
  frames(1);
  EXPECT_EQ(beam->particleCount, 2);
  EXPECT_TRUE(beam->Flash[0]->isPlaying());
}

TEST_F(BeamTest, SelfTimedLineBeamDrawsItsLengthThenPutsItselfAway) {
  eng::GameObject* root = engine.createObject("GameLaser");
  root->transform().setPosition({0, 2, 0});
  root->transform().lookAt({1, 2, 0});
  engine.beginBuild();
  root->addComponent<eng::LineRenderer>()->setEnabled(false);
  auto* beam = root->addComponent<Velk_Laser_gameLaser>();
  beam->MaxLength = 3;
  beam->autoDestoryTime = 0.5f;
  engine.endBuild();
  wall("InTheWay", {1, 2, 0}, {0.5f, 0.5f, 0.5f});  // no ray: it passes through
  frames(1);
  eng::LineRenderer* line = beam->Laser.get();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->enabled());
  EXPECT_NEAR(line->getPosition(1).x, 3.0f, 1e-4f);
  // 29 frames have now run, just under the 30 that make up 0.5 s, so the beam must still be on.
  // The three frames after that take it past the limit.
  frames(28);
  EXPECT_FALSE(beam->UpdateSaver);
  frames(3);
  EXPECT_TRUE(beam->UpdateSaver);
  EXPECT_FALSE(line->enabled());
}

TEST_F(BeamTest, ShippedBeamTemplatesAndToolsLoadCleanly) {
  // Errors are compared with the count at the start, so those from setting up the fixture do not
  // matter here.
  int before = engine.contentErrors();
  for (const char* path : {"Effects/BeamLine", "Effects/BeamParticle", "Hand/HandMOVE",
                           "Hand/HandSCALE", "Hand/HandMove", "Hand/HandScale"}) {
    SCOPED_TRACE(path);
    eng::GameObject* go = eng::instantiatePrefab(engine, path);
    ASSERT_NE(go, nullptr);
    go->destroy();
  }
  EXPECT_EQ(engine.contentErrors(), before);
  // The copy made in the loop has been destroyed, so a fresh one is made to look at its
  // references.
  eng::GameObject* line = eng::instantiatePrefab(engine, "Effects/BeamLine");
  auto* l = line->getComponent<Velk_Laser_new1>();
  ASSERT_NE(l, nullptr);
  EXPECT_NE(l->Laser.get(), nullptr);
  EXPECT_EQ(l->HitEffect->name(), "Hit");
  EXPECT_EQ(l->Effects.size(), 2u);
  // The shipped line starts hidden too, as the beams built by hand above do.
  EXPECT_FALSE(l->Laser->enabled());
}

}  // namespace
}  // namespace game::test
