/*
 * Lets a test load a playable level without a scene file. The fixture's constructor registers
 * component types, installs the engine modules and hands the engine a CodeScenes source; addLevel
 * then stores a builder under a name, and enter loads that name, which runs buildLevel and one
 * frame. A scene has to be added before it is loaded, and the helpers that look up the controller,
 * its buttons or the open dialog make sense only after that. Static game state outlives a single
 * test, so it is reset at both ends of the fixture.
 */
#pragma once
// A level in miniature for the level controller, the scene cover and the dialogs: the game's
// components and shipped assets, physics, animation and input, scenes built by code under
// names, a persistent template carrying the cover, and dialog templates with show and hide
// animations.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/prefab.h"
#include "engine/assets/scene_loader.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_assets.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "game/actors/man.h"
#include "game/data/coin_manager.h"
#include "game/level_play/game_controller.h"
#include "game/level_play/hand_btn_status.h"
#include "game/level_play/scene_anim_cover_manager.h"
#include "game/monetisation/ads_manager.h"
#include "game/monetisation/no_ads_tips.h"
#include "game/register_game.h"
#include "game/ui/dialog_controller.h"
#include "game/ui/dialogs/dialog_bonus.h"
#include "game/ui/dialogs/dialog_fail.h"
#include "game/ui/dialogs/dialog_unlock.h"
#include "game/ui/dialogs/dialog_win.h"
#include "tests/game/game_test.h"

namespace game::test {

// Scenes made by code, by name; remembers the loads asked of it.
class CodeScenes : public eng::SceneSource {
 public:
  using Builder = std::function<void(eng::Engine&)>;
  // Holds its own copy of the builder, so replacing the entry in the map after prepare() does not
  // change a scene that is about to be built.
  struct Prepared : eng::PreparedScene {
    Builder fn;
    void build(eng::Engine& e) override {
      if (fn) fn(e);
    }
  };
  // Looks only at `builders`. A name listed just in `brokenNames` therefore passes exists() and
  // still fails here with an error, which is how a test gets a scene that is present but
  // unreadable.
  std::unique_ptr<eng::PreparedScene> prepare(const std::string& name,
                                              std::string& error) override {
    auto it = builders.find(name);
    if (it == builders.end()) {
      error = "no scene " + name;
      return nullptr;
    }
    // Noted only once the name is found, so a failed load leaves no entry.
    loaded.push_back(name);
    auto p = std::make_unique<Prepared>();
    p->fn = it->second;
    return p;
  }
  bool exists(const std::string& name) const override {
    return builders.count(name) > 0 || brokenNames.count(name) > 0;
  }
  std::map<std::string, Builder> builders;
  // Names that exist but cannot be read (like a file that is not JSON).
  std::map<std::string, bool> brokenNames;
  // In the order of the requests, with repeats kept: loading a level twice gives two entries.
  std::vector<std::string> loaded;
};

// Uses EXPECT because ASSERT needs a function that returns void. After a parse error the test goes
// on with a null controller and the failure on record.
inline std::shared_ptr<const eng::AnimatorController> controllerFromJson(const std::string& json) {
  std::string error;
  auto c = eng::AnimatorController::parse(json, "test", {}, &error);
  EXPECT_TRUE(c) << error;
  return c;
}

// Cover: "start" plays 0.25 s of real time and calls onFadeOutEnd at its end; "end" plays
// the cover away.
inline const char* kCoverController = R"({
  "parameters": [{"name": "start", "type": "trigger"}, {"name": "end", "type": "trigger"}],
  "states": [
    {"name": "Idle"},
    {"name": "In", "clip": {"length": 0.25, "tracks": [],
                            "events": [{"time": 0.25, "function": "onFadeOutEnd"}]}},
    {"name": "Covered"},
    {"name": "Out", "clip": {"length": 0.25, "tracks": []}}
  ],
  "transitions": [
    {"from": "Idle", "to": "In", "trigger": "start"},
    {"from": "In", "to": "Covered", "exitTime": 1},
    {"from": "*", "to": "Out", "trigger": "end"},
    {"from": "Out", "to": "Idle", "exitTime": 1}
  ]})";

// Dialog: "show" plays 0.2 s and comes back to Idle; "hide" plays the hide clip.
inline const char* kDialogController = R"({
  "parameters": [{"name": "show", "type": "trigger"}, {"name": "hide", "type": "trigger"}],
  "states": [
    {"name": "Idle"},
    {"name": "Show", "clip": {"length": 0.2, "tracks": []}},
    {"name": "Hide", "clip": {"length": 0.3, "tracks": []}}
  ],
  "transitions": [
    {"from": "Idle", "to": "Show", "trigger": "show"},
    {"from": "Show", "to": "Idle", "exitTime": 1},
    {"from": "*", "to": "Hide", "trigger": "hide"}
  ]})";

// There is no hide trigger: the tip ends by itself when its 1 s clip has played out.
inline const char* kTipController = R"({
  "parameters": [{"name": "show", "type": "trigger"}],
  "states": [{"name": "Idle"}, {"name": "Shown", "clip": {"length": 1, "tracks": []}}],
  "transitions": [{"from": "*", "to": "Shown", "trigger": "show"},
                  {"from": "Shown", "to": "Idle", "exitTime": 1}]})";

// Malformed JSON throws from parse(), so a mistake in a test's literal stops that test at once.
// The parsed tree is handed over to the Prefab, which owns it from then on.
inline eng::PrefabRef prefabFromJson(const std::string& path, const std::string& json) {
  auto root = std::make_unique<nlohmann::ordered_json>(nlohmann::ordered_json::parse(json));
  return {path, std::make_shared<eng::Prefab>(path, path + ".json", std::move(root))};
}

// A dialog of no kind of its own, for the framework's tests: the game registers Dialog as a
// base only, so shipped templates always carry their kind's class.
struct PlainDialog : Dialog {
  // Passes on Dialog's fields and adds none.
  static void describe(eng::Fields<PlainDialog>& f) { f.base<Dialog>(); }
};

class LevelTest : public GameTest {
 protected:
  LevelTest() {
    // Types are registered by name before any scene is built, since JSON templates and shipped
    // prefabs name their components by these strings.
    eng::registerEngineComponents(engine.registry());
    registerGameComponents(engine.registry());
    engine.registry().add<PlainDialog>("PlainDialog");
    eng::installAssetLoaders(engine, BEAMHAND_ASSETS);
    eng::PhysicsWorld::install(engine);
    eng::Animation::install(engine);
    eng::installRenderAssets(engine);
    input = engine.addModule(std::make_unique<eng::Input>());
    scenes = std::make_shared<CodeScenes>();
    engine.scenes().setSource(scenes);
    GameController::resetStaticsForTests();
    AdsManager::adsEnabled = true;
    // The Animator comes without a controller here; enter() supplies one once the cover exists.
    persistent = prefabFromJson("Test/Persistent", R"({"name": "Persistent", "components": [
        {"type": "DontDestroy"}, {"type": "Animator", "updateMode": "UnscaledTime"},
        {"type": "SceneAnimCoverManager", "coverAnim": "/"}]})");
  }
  // Runs before the base class is torn down, so the engine is still there while the statics are
  // cleared.
  ~LevelTest() override { GameController::resetStaticsForTests(); }

  // Options of the code-built level.
  struct LevelOptions {
    // Without the controller, buildLevel stops early and also leaves out the caption, the hint and
    // the tool buttons, so `withHint` then has no effect.
    bool withDialogs = true;
    bool withHint = true;
    bool withController = true;
  };

  // Registers a level scene under `name`.
  void addLevel(const std::string& name) { addLevel(name, LevelOptions()); }
  void addLevel(const std::string& name, LevelOptions o) {
    // The options are copied but the fixture is captured by pointer, so the builder must not run
    // after the fixture is gone. Adding the same name again replaces the earlier level.
    scenes->builders[name] = [this, o](eng::Engine& e) { buildLevel(e, o); };
  }
  void addEmptyScene(const std::string& name) {
    scenes->builders[name] = [](eng::Engine&) {};
  }
  // Loads at once (the test's start-up) and runs the first frame.
  void enter(const std::string& name) {
    // ASSERT leaves only this helper; the calling test carries on with the failure recorded.
    ASSERT_TRUE(engine.scenes().loadSceneNow(name)) << name;
    frames(1);
    // A scene without the cover is skipped, and a cover that already has a controller keeps it, so
    // entering a second level does not restart its state machine.
    if (auto* cover = SceneAnimCoverManager::Instance();
        cover && cover->coverAnim && !cover->coverAnim->controller())
      cover->coverAnim->setController(controllerFromJson(kCoverController));
  }

  // Builds a template with just the references its kind is given below, and returns it inactive.
  // The scene owns the object.
  eng::GameObject* dialogTemplate(eng::Engine& e, eng::GameObject* parent, DialogType type) {
    eng::GameObject* go = e.createObject(std::string("Dialog") + dialogTypeName(type), parent);
    go->addComponent<eng::Canvas>()->setSortingOrder(100);
    go->addComponent<eng::Animator>()->setController(controllerFromJson(kDialogController));
    Dialog* d = nullptr;
    switch (type) {
      case DialogType::Win: {
        auto* w = go->addComponent<DialogWin>();
        eng::GameObject* t = e.createObject("BaseAddNum", go);
        w->baseAddNumTxt.reset(t->addComponent<eng::Text>());
        d = w;
        break;
      }
      case DialogType::Fail:
        d = go->addComponent<DialogFail>();
        break;
      case DialogType::Unlock: {
        auto* u = go->addComponent<DialogUnlock>();
        u->shortcut.reset(e.createObject("Shortcut", go)->addComponent<eng::Image>());
        u->desc.reset(e.createObject("Desc", go)->addComponent<eng::Text>());
        u->closeBtn.reset(e.createObject("Close", go));
        d = u;
        break;
      }
      case DialogType::Bonus: {
        auto* b = go->addComponent<DialogBonus>();
        b->closeBtn.reset(e.createObject("Close", go));
        d = b;
        break;
      }
      default:
        // DebugWindow and promotion end up here when buildLevel asks for them.
        d = go->addComponent<PlainDialog>();
        break;
    }
    auto clip = std::make_shared<eng::AnimationClip>();
    // Same length as the Hide state in kDialogController; keep the two in step.
    clip->setLength(0.3);
    d->hidingAnimation.path = "Test/Hide";
    d->hidingAnimation.value = clip;
    go->setActive(false);
    return go;
  }

  void buildLevel(eng::Engine& e, LevelOptions o) {
    eng::GameObject* cam = e.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 1, -10});
    cam->addComponent<eng::Camera>();
    eng::GameObject* floor = e.createObject("Floor");
    // A box 1 high centred at -0.5 has its top at y = 0, the height of the run path; the hero
    // starts 0.01 above it.
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<eng::BoxCollider>()->setSize({60, 1, 4});
    eng::GameObject* path = e.createObject(Man::kRunPathName);
    for (float x : {-3.0f, 3.0f}) {
      eng::GameObject* p = e.createObject("P", path);
      p->transform().setPosition({x, 0, 0});
    }
    eng::GameObject* level = e.createObject("Level");
    eng::GameObject* man = eng::instantiatePrefab(e, "Man/Man1", level);
    EXPECT_TRUE(man);
    if (man) man->transform().setPosition({-1, 0.01f, 0});
    eng::GameObject* door = eng::instantiatePrefab(e, "Man/Door1", level);
    EXPECT_TRUE(door);
    // The hero at -1 stands between the path's ends at -3 and 3, while the door is 5 units past
    // the right end.
    if (door) door->transform().setPosition({8, 0, 0});

    eng::GameObject* ui = e.createObject("UI");
    ui->addComponent<eng::Canvas>();
    if (o.withDialogs) {
      eng::GameObject* dcObj = e.createObject("DialogController", ui);
      auto* dc = dcObj->addComponent<DialogController>();
      builtDialogs = dc;
      // Slots are indexed by the enum's value, so the list is sized first; a kind missing from the
      // loop below keeps an empty slot.
      dc->baseDialogs.resize(kDialogTypeCount);
      for (DialogType t : {DialogType::Win, DialogType::Fail, DialogType::Unlock, DialogType::Bonus,
                           DialogType::DebugWindow, DialogType::promotion})
        dc->baseDialogs[static_cast<size_t>(t)].reset(
            dialogTemplate(e, dcObj, t)->getComponent<Dialog>());
    }
    e.createObject("CoinManager")->addComponent<CoinManager>();
    eng::GameObject* tip = e.createObject("NoAdsTips", ui);
    tip->addComponent<eng::Animator>()->setController(controllerFromJson(kTipController));
    tip->addComponent<NoAdsTips>();
    if (!o.withController) return;

    eng::GameObject* gcObj = e.createObject("GameController");
    auto* gc = gcObj->addComponent<GameController>();
    gc->DontDestroy = persistent;
    gc->levelTxt.reset(e.createObject("Caption", ui)->addComponent<eng::Text>());
    gc->SkipAdsIcon.reset(e.createObject("SkipAdsIcon", ui));
    gc->handDraw.reset(e.createObject("HandDraw", ui));
    if (o.withHint) gc->hintObj.reset(e.createObject("Hint", ui));
    eng::GameObject* group = e.createObject("handGroup", ui);
    // This order fixes what button(i) returns: 0 is MOVE, 1 is SCALE and 2 is ICE. It is not the
    // enum's numbering, where MOVE is 2.
    for (auto t :
         {HandManager::HandType::MOVE, HandManager::HandType::SCALE, HandManager::HandType::ICE}) {
      eng::GameObject* b = e.createObject(HandManager::handTypeName(t), group);
      b->addComponent<eng::Button>();
      auto* s = b->addComponent<HandBtnStatus>();
      s->type = t;
      s->mask.reset(e.createObject("Mask", b));
      s->selectObj.reset(e.createObject("Select", b));
      gc->handBtn.emplace_back(s);
    }
  }

  GameController* gc() { return GameController::Instance(); }
  DialogController* dialogs() { return DialogController::instance(); }
  // Needs a level built with its controller, and an index from 0 to 2, as nothing checks the
  // range.
  HandBtnStatus* button(int i) { return gc()->handBtn[static_cast<size_t>(i)].get(); }
  Dialog* top() { return dialogs() ? dialogs()->currentDialog() : nullptr; }
  int countEvents(const std::string& name) {
    int n = 0;
    // Counts lines, not occurrences. The quotes make the match exact: "win" is not found in
    // "win_show".
    for (auto& line : analyticsLines())
      if (line.find("\"" + name + "\"") != std::string::npos) ++n;
    return n;
  }
  // Runs frames until `done` holds, at most `limit`; the frames it took, or -1.
  int framesUntil(const std::function<bool()>& done, int limit = 600) {
    // The condition is tested only after a frame has run, so one that already holds still costs a
    // frame and returns 1.
    for (int i = 1; i <= limit; ++i) {
      frames(1);
      if (done()) return i;
    }
    return -1;
  }

  // The engine owns the module; this is only a way to reach it.
  eng::Input* input = nullptr;
  // The dialog controller of the level built last.
  DialogController* builtDialogs = nullptr;
  std::shared_ptr<CodeScenes> scenes;
  eng::PrefabRef persistent;
};

}  // namespace game::test
