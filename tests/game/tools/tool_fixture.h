#pragma once
// A level in miniature for the tools: the game's services and stored settings, physics, a
// camera at z = -10 looking at the play plane, and the pointer placed on world points.
// Beam templates are small live objects built in code, so the tests do not depend on the
// shipped pictures or prefabs.
#include <memory>
#include <string>

#include "engine/anim/animation.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/assets/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_assets.h"
#include "game/register_game.h"
#include "tests/game/game_test.h"

namespace game::test {

class ToolTest : public GameTest {
 protected:
  ToolTest() {
    eng::registerEngineComponents(engine.registry());
    registerGameComponents(engine.registry());
    eng::installAssetLoaders(engine, BEAMHAND_ASSETS);
    eng::installRenderAssets(engine);
    world = eng::PhysicsWorld::install(engine);
    input = engine.addModule(std::make_unique<eng::Input>());
    eng::Animation::install(engine);
    eng::GameObject* cam = engine.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    camera = cam->addComponent<eng::Camera>();
  }

  // The pointer over the world point (on z = 0 when the point is).
  void pointAt(eng::Vec3 world) {
    eng::Vec3 s = camera->worldToScreenPoint(world);
    input->setPointerPosition({s.x, s.y});
  }

  int layer(std::string_view name) { return engine.resources().layers().index(name); }

  eng::GameObject* wall(std::string name, eng::Vec3 center, eng::Vec3 size,
                        std::string_view layerName = "Default") {
    eng::GameObject* go = engine.createObject(std::move(name));
    go->setLayer(layer(layerName));
    go->transform().setPosition(center);
    go->addComponent<eng::BoxCollider>()->setSize(size);
    return go;
  }
  eng::GameObject* body(std::string name, eng::Vec3 center, eng::Vec3 size = eng::Vec3::one()) {
    eng::GameObject* go = wall(std::move(name), center, size);
    go->addComponent<eng::Rigidbody>();
    return go;
  }

  // The shipped tool prefab ("Hand/HandMOVE", "Hand/HandSCALE"), after its first frame.
  template <class T>
  T* tool(std::string_view path) {
    eng::GameObject* go = eng::instantiatePrefab(engine, path);
    EXPECT_NE(go, nullptr) << path;
    if (!go) return nullptr;
    frames(1);
    return go->getComponent<T>();
  }
  eng::Vec3 anchorOf(eng::GameObject* tool) {
    return tool->transform().find("Model/ShootAnchor")->position();
  }

  // A press, `moves` drags straight from `from` to `to` (one a frame), and a release.
  template <class T>
  void gesture(T* t, eng::Vec3 from, eng::Vec3 to, int moves) {
    pointAt(from);
    t->onPointerDown();
    frames(1);
    for (int i = 1; i <= moves; ++i) {
      pointAt(from + (to - from) * (static_cast<float>(i) / moves));
      t->onDrag();
      frames(1);
    }
    t->onPointerUp();
  }

  eng::PhysicsWorld* world = nullptr;
  eng::Input* input = nullptr;
  eng::Camera* camera = nullptr;
};

}  // namespace game::test
