// Every shipped level scene, the level screen and each dialog fit every phone and tablet shape:
// what shows at 9:16 still shows, nothing leaves the screen, and nothing moves onto the top bar
// or the tool bar that was clear of them at 9:16.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/scene_loader.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_component.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/actors/door.h"
#include "game/actors/enemy1.h"
#include "game/actors/laser_shooter.h"
#include "game/actors/lock.h"
#include "game/actors/man.h"
#include "game/actors/spinner.h"
#include "game/actors/spring.h"
#include "game/actors/thorn.h"
#include "game/actors/water.h"
#include "game/level_play/game_controller.h"
#include "game/monetisation/ads_manager.h"
#include "game/register_game.h"
#include "game/startup/remote_config.h"
#include "game/ui/dialog_controller.h"
#include "tests/game/shipped_game_test.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;
using eng::GameObject;
using eng::Rect;
using eng::Vec2;
using eng::Vec3;

constexpr Vec2 kReference{1080, 1920};
// 9:16, 20:9, 21:9 and 19.5:9 phones, 4:3 and 3:4-ish tablets, a landscape monitor, and the
// narrow windows that used to cut the level and the tool bar.
const Vec2 kShapes[] = {{1080, 1920}, {1080, 2400}, {1080, 2520}, {1080, 2340}, {1536, 2048},
                        {1440, 1920}, {1920, 1080}, {450, 1000},  {360, 1000}};

std::string shapeName(Vec2 s) {
  return std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y));
}

std::string pathOf(const GameObject& o) {
  std::string p = o.name();
  for (const eng::Transform* t = o.transform().parent(); t; t = t->parent())
    p = t->gameObject().name() + "/" + p;
  return p;
}

bool isUnder(const GameObject& o, const GameObject* ancestor) {
  for (const eng::Transform* t = &o.transform(); t; t = t->parent())
    if (&t->gameObject() == ancestor) return true;
  return false;
}

bool overlaps(const Rect& a, const Rect& b) {
  const float e = 0.5f;  // touching edges are not an overlap
  return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height &&
         b.y + e < a.y + a.height;
}

bool insideScreen(const Rect& r, Vec2 screen) {
  const float e = 0.5f;
  return r.x >= -e && r.y >= -e && r.x + r.width <= screen.x + e && r.y + r.height <= screen.y + e;
}

std::vector<Vec3> cornersAndCentre(const eng::Bounds& b) {
  std::vector<Vec3> v{b.center};
  for (int i = 0; i < 8; ++i)
    v.push_back({i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                 i & 4 ? b.max().z : b.min().z});
  return v;
}

class ScreenShapesTest : public ShippedGameTest {
 protected:
  void enter(const std::string& scene, Vec2 shape) {
    renderer->setVirtualScreenSize(shape);
    ASSERT_TRUE(engine.scenes().loadSceneNow(scene)) << scene;
    frames(3);
  }

  // Everything drawn in the level (not the interface), each renderer by its object's path.
  std::map<std::string, std::vector<Vec3>> levelPoints() {
    std::map<std::string, std::vector<Vec3>> out;
    for (eng::RenderComponent* r : engine.findObjectsOfType<eng::RenderComponent>()) {
      if (!r->enabled() || !r->gameObject().activeInHierarchy()) continue;
      auto& pts = out[pathOf(r->gameObject())];
      for (Vec3 p : cornersAndCentre(r->bounds())) pts.push_back(p);
    }
    return out;
  }

  // The union of the renderers' bounds under `o`.
  static eng::Bounds boundsUnder(GameObject& o) {
    eng::Bounds b{o.transform().position(), {}};
    bool any = false;
    for (auto* r : o.getComponentsInChildren<eng::RenderComponent>()) {
      eng::Bounds rb = r->bounds();
      if (!any) b = rb;
      b.encapsulate(rb.min());
      b.encapsulate(rb.max());
      any = true;
    }
    return b;
  }

  // The world positions of every mesh vertex drawn under `o`.
  static std::vector<Vec3> drawnVertices(GameObject& o) {
    std::vector<Vec3> out;
    for (auto* r : o.getComponentsInChildren<eng::MeshRenderer>()) {
      auto* f = r->getComponent<eng::MeshFilter>();
      if (!r->enabled() || !f || !f->sharedMesh()) continue;
      for (Vec3 v : f->sharedMesh()->vertices()) out.push_back(r->transform().transformPoint(v));
    }
    return out;
  }

  // An object of the level screen prefab, by its path under the prefab's root.
  GameObject* levelUi(const std::string& path) {
    GameObject* ui = engine.find("UI");
    eng::Transform* t = ui ? ui->transform().find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
  }

  bool inView(Vec3 world) const {
    eng::Camera* cam = eng::Camera::main(const_cast<eng::Engine&>(engine));
    Vec3 vp = cam->worldToViewportPoint(world);
    const float e = 1e-3f;
    return vp.z > cam->nearClipPlane && vp.x >= -e && vp.x <= 1 + e && vp.y >= -e && vp.y <= 1 + e;
  }

  struct Element {
    Rect rect;
    bool onTop = false, onTools = false;  // overlaps the top bar / the tool bar
  };
  // Every graphic a player sees or can touch under `root` (all canvases when null), by path.
  std::map<std::string, Element> elements(const GameObject* root) {
    std::map<std::string, Element> out;
    GameObject* top = levelUi("Canvas/Top");
    GameObject* tools = levelUi("Canvas/SafeArea/handGroup");
    EXPECT_TRUE(top && tools);
    if (!top || !tools) return out;
    Rect topRect = eng::RectTransform::ensure(*top).worldRect();
    Rect toolRect = eng::RectTransform::ensure(*tools).worldRect();
    for (eng::Graphic* g : engine.findObjectsOfType<eng::Graphic>()) {
      GameObject& o = g->gameObject();
      if (!g->enabled() || !o.activeInHierarchy()) continue;
      if (root && !isUnder(o, root)) continue;
      if (g->alpha() <= 0 && !g->raycastTarget()) continue;
      Element e;
      e.rect = g->rectTransform().worldRect();
      e.onTop = !isUnder(o, top) && overlaps(e.rect, topRect);
      e.onTools = !isUnder(o, tools) && overlaps(e.rect, toolRect);
      out[pathOf(o)] = e;
    }
    return out;
  }

  // The active pieces directly under a bar, by name.
  std::map<std::string, Rect> barPieces(const std::string& bar) {
    std::map<std::string, Rect> out;
    GameObject* b = levelUi(bar);
    if (!b) return out;
    for (eng::Transform* c : b->transform().children())
      if (c->gameObject().activeInHierarchy())
        out[c->gameObject().name()] = eng::RectTransform::ensure(c->gameObject()).worldRect();
    return out;
  }

  void expectFits(const std::map<std::string, Element>& now,
                  const std::map<std::string, Element>& reference, Vec2 shape) {
    for (const auto& [path, e] : now) {
      EXPECT_TRUE(insideScreen(e.rect, shape)) << path << " at " << e.rect.x << "," << e.rect.y
                                               << " size " << e.rect.width << "x" << e.rect.height;
      auto ref = reference.find(path);
      ASSERT_NE(ref, reference.end()) << path << " shows only at this shape";
      EXPECT_FALSE(e.onTop && !ref->second.onTop) << path << " moved onto the top bar";
      EXPECT_FALSE(e.onTools && !ref->second.onTools) << path << " moved onto the tool bar";
    }
    EXPECT_EQ(now.size(), reference.size());
  }
};

std::vector<std::string> shippedLevels() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(BEAMHAND_ASSETS) / "scenes")) {
    std::string n = entry.path().filename().string();
    if (n.rfind("Level", 0) == 0 && entry.path().extension() == ".json")
      names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ScreenShapesTest, EveryLevelShowsWhatItShowsAt9By16AtEveryShape) {
  std::vector<std::string> levels = shippedLevels();
  ASSERT_GE(levels.size(), 5u);
  for (const std::string& level : levels) {
    SCOPED_TRACE(level);
    enter(level, kReference);
    std::map<std::string, std::vector<bool>> shownAtReference;
    for (const auto& [path, pts] : levelPoints())
      for (Vec3 p : pts) shownAtReference[path].push_back(inView(p));
    ASSERT_FALSE(shownAtReference.empty());
    for (Vec2 shape : kShapes) {
      SCOPED_TRACE(shapeName(shape));
      enter(level, shape);
      // The hero, his lock and the door are wholly on screen.
      std::vector<GameObject*> actors;
      for (auto* m : engine.findObjectsOfType<Man>()) actors.push_back(&m->gameObject());
      for (auto* l : engine.findObjectsOfType<Lock>()) actors.push_back(&l->gameObject());
      for (auto* d : engine.findObjectsOfType<Door>()) actors.push_back(&d->gameObject());
      EXPECT_GE(actors.size(), 2u);
      for (GameObject* a : actors) {
        for (Vec3 p : cornersAndCentre(boundsUnder(*a)))
          EXPECT_TRUE(inView(p)) << a->name() << " cut at " << p.x << "," << p.y << "," << p.z;
      }
      // So is every hazard, as drawn: the player has to see what kills the hero. A spinner is
      // held to the whole circle it sweeps.
      std::vector<GameObject*> hazards;
      for (auto* e : engine.findObjectsOfType<Enemy1>()) hazards.push_back(&e->gameObject());
      for (auto* g : engine.findObjectsOfType<LaserShooter>())  // the gun sits in its turret
        hazards.push_back(g->transform().parent() ? &g->transform().parent()->gameObject()
                                                  : &g->gameObject());
      for (auto* t : engine.findObjectsOfType<Thorn>()) hazards.push_back(&t->gameObject());
      for (auto* s : engine.findObjectsOfType<Spring>()) hazards.push_back(&s->gameObject());
      for (auto* w : engine.findObjectsOfType<Water>()) hazards.push_back(&w->gameObject());
      // One line per hazard, naming the first point out of view.
      auto expectInView = [&](GameObject& h, const std::vector<Vec3>& pts, const char* what) {
        auto out = std::find_if(pts.begin(), pts.end(), [&](Vec3 p) { return !inView(p); });
        EXPECT_TRUE(out == pts.end())
            << pathOf(h) << what << out->x << "," << out->y << "," << out->z;
      };
      for (GameObject* h : hazards) expectInView(*h, drawnVertices(*h), " cut at ");
      for (auto* r : engine.findObjectsOfType<CRotate>()) {
        Vec3 hub = r->transform().position();
        std::vector<Vec3> sweep;
        for (Vec3 v : drawnVertices(r->gameObject())) {
          float radius = std::hypot(v.x - hub.x, v.y - hub.y);
          for (Vec3 p : {Vec3{hub.x - radius, hub.y, v.z}, Vec3{hub.x + radius, hub.y, v.z},
                         Vec3{hub.x, hub.y - radius, v.z}, Vec3{hub.x, hub.y + radius, v.z}})
            sweep.push_back(p);
        }
        expectInView(r->gameObject(), sweep, " sweeps out of view at ");
      }
      // Whatever showed at 9:16 still shows.
      for (const auto& [path, pts] : levelPoints()) {
        auto ref = shownAtReference.find(path);
        if (ref == shownAtReference.end() || ref->second.size() != pts.size()) continue;
        for (size_t i = 0; i < pts.size(); ++i)
          EXPECT_FALSE(ref->second[i] && !inView(pts[i]))
              << path << " point " << i << " left the view at " << pts[i].x << "," << pts[i].y;
      }
    }
  }
}

// A turret whose muzzle has passed its blocker, or a guard that sees the hero from the start,
// fires before the player's first touch (frame 30 of every solution) and spoils the level.
TEST_F(ScreenShapesTest, NoHazardFiresBeforeThePlayerCanAct) {
  for (const std::string& level : shippedLevels()) {
    SCOPED_TRACE(level);
    enter(level, kReference);
    frames(26);
    for (auto* g : engine.findObjectsOfType<LaserShooter>())
      EXPECT_FALSE(g->shooted) << pathOf(g->gameObject()) << " fired";
    for (auto* e : engine.findObjectsOfType<Enemy1>())
      EXPECT_FALSE(e->shooted) << pathOf(e->gameObject()) << " fired";
  }
}

TEST_F(ScreenShapesTest, TheLevelScreenStaysOnScreenAndOffTheBarsAtEveryShape) {
  enter("Level1", kReference);
  auto reference = elements(nullptr);
  ASSERT_GT(reference.size(), 10u);
  std::map<std::string, std::map<std::string, Rect>> referenceBars;
  for (const char* bar : {"Canvas/Top", "Canvas/SafeArea/handGroup"})
    referenceBars[bar] = barPieces(bar);
  ASSERT_GE(referenceBars["Canvas/SafeArea/handGroup"].size(), 3u);
  for (Vec2 shape : kShapes) {
    SCOPED_TRACE(shapeName(shape));
    enter("Level1", shape);
    auto now = elements(nullptr);
    expectFits(now, reference, shape);
    // The bars keep to their edges and the tool bar's buttons stay whole.
    Rect top = eng::RectTransform::ensure(*levelUi("Canvas/Top")).worldRect();
    Rect tools = eng::RectTransform::ensure(*levelUi("Canvas/SafeArea/handGroup")).worldRect();
    EXPECT_NEAR(top.y + top.height, shape.y, 0.5f);
    EXPECT_LT(tools.y, shape.y * 0.1f);
    EXPECT_NEAR(tools.x + tools.width * 0.5f, shape.x * 0.5f, 0.5f);
    // Within each bar, no two pieces (the caption and the coin counter, the tool buttons)
    // come to overlap.
    for (const char* bar : {"Canvas/Top", "Canvas/SafeArea/handGroup"}) {
      auto now = barPieces(bar), ref = referenceBars[bar];
      for (const auto& [a, ra] : now) {
        for (const auto& [b, rb] : now) {
          if (a >= b) continue;
          EXPECT_FALSE(overlaps(ra, rb) && !overlaps(ref[a], ref[b])) << a << " covers " << b;
        }
      }
    }
  }
}

// The caption's rectangle is wider than the gap it sits in, so what counts is its ink: the
// longest captions the game writes (a bonus scene's name, a four-digit level number after
// many rounds of the order) keep a clear gap to the top bar's buttons and the coin counter.
TEST_F(ScreenShapesTest, TheLongestCaptionsStayClearOfTheTopBarsButtons) {
  for (Vec2 shape : kShapes) {
    SCOPED_TRACE(shapeName(shape));
    enter("Level1", shape);
    GameObject* caption = levelUi("Canvas/Top/Caption");
    ASSERT_TRUE(caption);
    auto* text = caption->getComponent<eng::Text>();
    ASSERT_TRUE(text);
    for (const char* words : {"奖励关卡", "第1053关"}) {
      SCOPED_TRACE(words);
      text->setText(words);
      const eng::TextLayout& lay = text->layout();
      ASSERT_EQ(lay.lines.size(), 1u);
      const Rect box = text->rectTransform().worldRect();
      const float scale = box.width / text->rectTransform().rect().width;
      const float gap = 16 * scale;
      const Rect ink{box.x + box.width * 0.5f - lay.width * scale * 0.5f - gap, box.y,
                     lay.width * scale + 2 * gap, box.height};
      for (const char* piece : {"Replay", "Coins", "Skip"}) {
        GameObject* p = levelUi(std::string("Canvas/Top/") + piece);
        ASSERT_TRUE(p) << piece;
        EXPECT_FALSE(overlaps(ink, eng::RectTransform::ensure(*p).worldRect())) << piece;
      }
      EXPECT_GE(lay.fontSize, 60) << "still reads as the screen's title";
    }
  }
}

// Every text of the level screen, the gift button's countdown face included, is whole at
// every shape, and a button's label stays on one line.
TEST_F(ScreenShapesTest, TheLevelScreensTextsAreWholeAtEveryShape) {
  for (Vec2 shape : kShapes) {
    SCOPED_TRACE(shapeName(shape));
    enter("Level1", shape);
    GameObject* ui = engine.find("UI");
    ASSERT_TRUE(ui);
    int checked = 0;
    for (eng::Text* t : ui->getComponentsInChildren<eng::Text>(true)) {
      ++checked;
      EXPECT_FALSE(t->layout().truncated) << pathOf(t->gameObject()) << ": " << t->text();
      bool inButton = false;
      for (eng::Transform* p = &t->transform(); p; p = p->parent())
        inButton = inButton || p->gameObject().getComponent<eng::Button>();
      if (inButton && t->text().find('\n') == std::string::npos) {
        EXPECT_LE(t->lines().size(), 1u) << pathOf(t->gameObject()) << ": " << t->text();
      }
    }
    EXPECT_GT(checked, 3);
  }
}

TEST_F(ScreenShapesTest, EveryDialogIsCentredOnScreenAndOffTheBarsAtEveryShape) {
  for (DialogType type :
       {DialogType::Win, DialogType::Fail, DialogType::Unlock, DialogType::Bonus}) {
    SCOPED_TRACE(dialogTypeName(type));
    std::map<std::string, Element> reference;
    for (Vec2 shape : kShapes) {
      SCOPED_TRACE(shapeName(shape));
      enter("Level1", shape);
      DialogController::instance()->ShowDialog(type, DialogShow::OVER_CURRENT, "");
      frames(30);  // past the show animation's overshoot
      Dialog* d = DialogController::instance()->currentDialog();
      ASSERT_TRUE(d);
      auto now = elements(&d->gameObject());
      ASSERT_FALSE(now.empty());
      if (shape == kReference) reference = now;
      expectFits(now, reference, shape);
      // Centred: the panel's middle is the screen's.
      if (eng::Transform* panel = d->gameObject().transform().find("Panel")) {
        Rect r = eng::RectTransform::ensure(panel->gameObject()).worldRect();
        EXPECT_NEAR(r.x + r.width * 0.5f, shape.x * 0.5f, 1.0f);
        EXPECT_NEAR(r.y + r.height * 0.5f, shape.y * 0.5f, 1.0f);
      }
    }
  }
}

// With the banner on, the tool bar rises above the strip; the level is fitted to the screen
// above the strip too, so no hero, lock, door or hazard comes to lie under a tool button.
TEST_F(ScreenShapesTest, WithTheBannerOnNothingOfTheLevelLiesUnderTheToolBar) {
  RemoteConfig::setInstance(
      *RemoteConfig::parse(R"({"is_banner_open": 1, "banner_show_level": 0})", "test"));
  std::vector<std::string> levels = shippedLevels();
  ASSERT_GE(levels.size(), 5u);
  for (Vec2 shape : {Vec2{1080, 1920}, Vec2{1080, 2400}, Vec2{1536, 2048}}) {
    SCOPED_TRACE(shapeName(shape));
    for (const std::string& level : levels) {
      SCOPED_TRACE(level);
      enter(level, shape);
      ASSERT_TRUE(AdsManager::Instance()->isbannerEnabled());
      std::vector<std::pair<std::string, Rect>> buttons;
      for (const auto& [name, r] : barPieces("Canvas/SafeArea/handGroup"))
        buttons.push_back({name, r});
      ASSERT_GE(buttons.size(), 3u);
      std::vector<GameObject*> actors;
      for (auto* m : engine.findObjectsOfType<Man>()) actors.push_back(&m->gameObject());
      for (auto* l : engine.findObjectsOfType<Lock>()) actors.push_back(&l->gameObject());
      for (auto* d : engine.findObjectsOfType<Door>()) actors.push_back(&d->gameObject());
      for (auto* t : engine.findObjectsOfType<Thorn>()) actors.push_back(&t->gameObject());
      for (auto* t : engine.findObjectsOfType<Spring>()) actors.push_back(&t->gameObject());
      for (auto* t : engine.findObjectsOfType<Enemy1>()) actors.push_back(&t->gameObject());
      for (auto* t : engine.findObjectsOfType<Water>()) actors.push_back(&t->gameObject());
      for (auto* t : engine.findObjectsOfType<LaserShooter>()) {
        eng::Transform* turret = t->transform().parent();
        actors.push_back(turret ? &turret->gameObject() : &t->gameObject());
      }
      eng::Camera* cam = eng::Camera::main(engine);
      ASSERT_TRUE(cam);
      for (GameObject* a : actors) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (Vec3 p : cornersAndCentre(boundsUnder(*a))) {
          Vec3 s = cam->worldToScreenPoint(p);
          x0 = std::min(x0, s.x), y0 = std::min(y0, s.y);
          x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
        }
        const Rect onScreen{x0, y0, x1 - x0, y1 - y0};
        for (const auto& [name, r] : buttons)
          EXPECT_FALSE(overlaps(onScreen, r))
              << pathOf(*a) << " (screen y " << y0 << ".." << y1 << ") lies under tool button "
              << name << " (y " << r.y << ".." << r.y + r.height << ")";
      }
    }
  }
}

// The debug button hides in the top bar: nothing of it shows, yet it still takes presses.
TEST_F(ScreenShapesTest, TheDebugButtonDrawsNothingButStillTakesPresses) {
  enter("Level1", kReference);
  GameObject* debug = levelUi("Canvas/Top/Debug");
  ASSERT_TRUE(debug);
  auto* g = debug->getComponent<eng::Graphic>();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->drawColor().a, 0.0f);
  EXPECT_TRUE(g->raycastTarget());
  Rect r = g->rectTransform().worldRect();
  Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  auto* events = engine.module<eng::EventSystem>();
  ASSERT_TRUE(events);
  EXPECT_EQ(events->raycast(engine, centre), debug);
}

}  // namespace
}  // namespace game::test
