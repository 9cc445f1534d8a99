#pragma once
// A level in miniature for the actors: the game's components and assets, physics, a floor,
// a recording vibrator, and helpers to place the hero, his path and the shipped pieces.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/anim/animation.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/assets/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/vibrator.h"
#include "engine/render/render_assets.h"
#include "game/actors/man.h"
#include "game/level_play/game_controller.h"
#include "game/register_game.h"
#include "tests/game/game_test.h"

namespace game::test {

class ActorTest : public GameTest {
 protected:
  ActorTest() {
    eng::registerEngineComponents(engine.registry());
    registerGameComponents(engine.registry());
    eng::installAssetLoaders(engine, BEAMHAND_ASSETS);
    world = eng::PhysicsWorld::install(engine);
    eng::Animation::install(engine);
    eng::installRenderAssets(engine);
  }

  int layer(std::string_view name) { return engine.resources().layers().index(name); }

  // A static floor whose top is at y = 0.
  eng::GameObject* floor(float y = 0) {
    eng::GameObject* go = engine.createObject("Floor");
    go->transform().setPosition({0, y - 0.5f, 0});
    go->addComponent<eng::BoxCollider>()->setSize({60, 1, 4});
    return go;
  }
  eng::GameObject* wall(std::string name, eng::Vec3 center, eng::Vec3 size) {
    eng::GameObject* go = engine.createObject(std::move(name));
    go->transform().setPosition(center);
    go->addComponent<eng::BoxCollider>()->setSize(size);
    return go;
  }
  eng::GameObject* crate(std::string name, eng::Vec3 center, eng::Vec3 size = {0.6f, 0.6f, 0.6f}) {
    eng::GameObject* go = wall(std::move(name), center, size);
    auto* rb = go->addComponent<eng::Rigidbody>();
    rb->setConstraints(eng::RigidbodyConstraints::FreezePositionZ |
                       eng::RigidbodyConstraints::FreezeRotation);
    return go;
  }
  // The scene's "RunPath" with one waypoint per x, in order.
  eng::GameObject* runPath(std::initializer_list<float> xs) {
    eng::GameObject* path = engine.createObject(Man::kRunPathName);
    int i = 0;
    for (float x : xs) {
      eng::GameObject* p = engine.createObject(fmt::format("P{}", i++), path);
      p->transform().setPosition({x, 0, 0});
    }
    return path;
  }
  eng::GameObject* place(std::string_view prefab, eng::Vec3 at) {
    eng::PrefabRef ref = eng::loadPrefab(engine, prefab);
    EXPECT_TRUE(ref) << prefab;
    if (!ref) return nullptr;
    return eng::instantiate(engine, ref, at, eng::Quat::identity());
  }
  // The shipped hero, standing on the floor at x.
  Man* hero(float x = 0) {
    eng::GameObject* go = place("Man/Man1", {x, 0.01f, 0});
    return go ? go->getComponent<Man>() : nullptr;
  }

  // The level's controller, switched off so it does not set up tools and skins: the actors
  // only call its onWin and onFail and add to its bonusCoinCount.
  GameController* controller() {
    eng::GameObject* go = engine.createObject("GameController");
    auto* gc = go->addComponent<GameController>();
    gc->setEnabled(false);
    return gc;
  }
  const std::string& outcome() { return engine.runReport().outcome; }

  float yaw(const eng::GameObject& go) const {
    float y = go.transform().eulerAngles().y;
    return y > 180 ? y - 360 : y;
  }
  int secondsToFrames(double s) const { return static_cast<int>(s * 60 + 0.5); }

  eng::ScopedRecordingVibrator vibrator;
  eng::PhysicsWorld* world = nullptr;
};

}  // namespace game::test
