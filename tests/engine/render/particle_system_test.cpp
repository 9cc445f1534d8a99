/*
 * Checks a particle system from emission to the vertices it puts in the render frame. Adding the
 * component starts it playing and gives it a particle renderer, so tests that need an empty system
 * first call stop(true, true). Emission and ageing move on only when the engine steps; particles
 * can also be handed over with setParticles(), and then they are drawn by the same route. The
 * drawing tests follow the frame's first draw call through its indices to the quad corners.
 */
#include "engine/render/particle_system.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"

namespace eng {
namespace {

class ParticleTest : public ::testing::Test {
 protected:
  ParticleTest() {
    renderer = engine.addModule(std::make_unique<Renderer>());
    engine.createObject("Camera")->addComponent<Camera>()->transform().setPosition({0, 0, -10});
    go = engine.createObject("PS");
    ps = go->addComponent<ParticleSystem>();
  }
  // Counts time in engine steps; the tests below take 60 of them as one second.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
  Engine engine;
  Renderer* renderer;
  GameObject* go;
  ParticleSystem* ps;
};

TEST_F(ParticleTest, PlaysOnAwakeEmitsAtItsRateAndParticlesDie) {
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_NE(ps->particleRenderer(), nullptr);
  ps->rateOverTime = 30;
  ps->startLifetime = 0.5f;
  frames(20);  // a third of a second
  // 30 a second for 20/60 s gives 10. Later births and deaths balance at 30 * 0.5 = 15. The margin
  // of 1 allows for a particle born or dying on the frame boundary.
  EXPECT_NEAR(ps->particleCount(), 10, 1);
  frames(40);  // a second in all: half a second's worth alive
  EXPECT_NEAR(ps->particleCount(), 15, 1);
  for (const Particle& p : ps->particles()) {
    EXPECT_GT(p.remainingLifetime, 0);
    EXPECT_GT(p.velocity.z, 0);  // the cone opens along +z
    EXPECT_GE(p.position.z, 0);
  }
}

TEST_F(ParticleTest, StopKeepsParticlesUnlessCleared) {
  ps->emit(5);
  ps->stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_EQ(ps->particleCount(), 5);
  frames(3);
  EXPECT_EQ(ps->particleCount(), 5);  // no new ones
  // Stopped but still alive: isAlive() also counts the particles that remain.
  EXPECT_TRUE(ps->isAlive());
  ps->play();
  EXPECT_TRUE(ps->isPlaying());
  ps->stop(true, true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, OneShotEndsWhenItsLastParticleDies) {
  ps->stop(true, true);
  ps->looping = false;
  ps->duration = 0.1f;
  ps->rateOverTime = 0;
  ps->burstCount = 4;
  ps->startLifetime = 0.25f;
  ps->play();
  frames(1);
  EXPECT_EQ(ps->particleCount(), 4);
  frames(10);
  // After 11 frames, about 0.18 s, the 0.1 s duration is over but the burst lives for 0.25 s, so
  // the system still plays. After 21 frames, 0.35 s, both have ended.
  EXPECT_TRUE(ps->isPlaying());
  frames(10);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, PlayAndStopReachChildSystems) {
  GameObject* child = engine.createObject("Child", go);
  auto* cps = child->addComponent<ParticleSystem>();
  ps->stop();
  EXPECT_FALSE(cps->isPlaying());
  // With false the call stays on this system, so the child remains stopped until the plain play()
  // below.
  ps->play(false);
  EXPECT_FALSE(cps->isPlaying());
  ps->play();
  EXPECT_TRUE(cps->isPlaying());
}

TEST_F(ParticleTest, ParticlesSetDirectlyDrawStretchedAlongTheSystemAxis) {
  ps->stop(true, true);
  ps->maxParticles = 3;
  // Like the particle beam: a row along local +z, 3D size long in z and a hair wide.
  go->transform().setPosition({1, 2, 0});
  go->transform().setEulerAngles({0, 90, 0});  // local +z is world +x
  auto* pr = ps->particleRenderer();
  pr->renderMode = ParticleRenderMode::Axis;
  std::vector<Particle> row(4);
  for (size_t i = 0; i < row.size(); ++i) {
    // The centres lie 2 apart and each particle is 2 long, so the row joins end to end without
    // gaps.
    row[i].position = {0, 0, 2.0f * i};
    row[i].startSize = {0.001f, 0.001f, 2};
    row[i].startColor = {0, 1, 0, 1};
  }
  ps->setParticles(row);
  EXPECT_EQ(ps->particleCount(), 3);  // capped
  // The second argument takes only the first two of the row, which is below the cap of 3.
  ps->setParticles(row, 2);
  ASSERT_EQ(ps->particleCount(), 2);
  EXPECT_EQ(ps->particles()[1].position, Vec3(0, 0, 2));

  engine.step();
  ASSERT_EQ(ps->particleCount(), 2);  // set particles live on like emitted ones
  const RenderFrame& f = renderer->frameData();
  ASSERT_EQ(renderer->stats().particles, 2);
  ASSERT_EQ(f.calls.size(), 1u);
  // Second particle's quad: centred at world (1 + 2, 2, 0), 2 long along x, 0.001 wide.
  const StreamVertex* q = &f.vertices[f.indices[f.calls[0].firstIndex + 6]];
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  // Each quad takes six indices, so entry 6 starts the second one, and its four corners lie next
  // to each other in the vertex list.
  for (int i = 0; i < 4; ++i) {
    minX = std::fmin(minX, q[i].position.x);
    maxX = std::fmax(maxX, q[i].position.x);
    minY = std::fmin(minY, q[i].position.y);
    maxY = std::fmax(maxY, q[i].position.y);
    EXPECT_EQ(q[i].color, Color(0, 1, 0, 1));
  }
  EXPECT_NEAR(minX, 2, 1e-4f);
  EXPECT_NEAR(maxX, 4, 1e-4f);
  EXPECT_NEAR(maxY - minY, 0.001f, 1e-4f);
  // The sum of the two edges is twice the middle, so 4 means centred on y 2.
  EXPECT_NEAR(minY + maxY, 4, 1e-4f);
  Bounds b = pr->bounds();
  // The two quads cover x 0 to 2 and 2 to 4, so their common centre is 2.
  EXPECT_NEAR(b.center.x, 2, 1e-3f);
}

TEST_F(ParticleTest, BillboardsFaceTheCameraAtTheirStartSize) {
  ps->stop(true, true);
  Particle p;
  p.position = {0, 0, 0};
  p.startSize = {2, 1, 1};
  ps->setParticles(std::vector<Particle>{p});
  engine.step();
  const RenderFrame& f = renderer->frameData();
  ASSERT_EQ(f.calls.size(), 1u);
  const StreamVertex* q = &f.vertices[f.indices[f.calls[0].firstIndex]];
  // Corners 0 and 2 are diagonally opposite, so their differences give the full width and height.
  EXPECT_NEAR(std::fabs(q[2].position.x - q[0].position.x), 2, 1e-4f);
  EXPECT_NEAR(std::fabs(q[2].position.y - q[0].position.y), 1, 1e-4f);
  EXPECT_NEAR(q[0].position.z, 0, 1e-5f);
}

}  // namespace
}  // namespace eng
