#pragma once
// The whole game in a test engine, as the app runs a scene: every component, the shipped
// assets, input, the event system, physics, animation and a renderer on a virtual screen.
#include <memory>

#include "engine/anim/animation.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/scene_loader.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/render/render_assets.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"
#include "game/level_play/game_controller.h"
#include "game/register_game.h"
#include "tests/game/game_test.h"

namespace game::test {

class ShippedGameTest : public GameTest {
 protected:
  ShippedGameTest() {
    eng::registerEngineComponents(engine.registry());
    registerGameComponents(engine.registry());
    eng::installAssetLoaders(engine, BEAMHAND_ASSETS);
    input = engine.addModule(std::make_unique<eng::Input>());
    eng::EventSystem::install(engine);
    eng::PhysicsWorld::install(engine);
    eng::Animation::install(engine);
    renderer = engine.addModule(std::make_unique<eng::Renderer>());
    eng::installRenderAssets(engine);
    GameController::resetStaticsForTests();
  }
  ~ShippedGameTest() override { GameController::resetStaticsForTests(); }

  eng::Input* input = nullptr;
  eng::Renderer* renderer = nullptr;
};

}  // namespace game::test
