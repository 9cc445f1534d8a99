#include "engine/ui/event_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/touch_surface.h"
#include "engine/ui/ui_tree.h"
#include "tests/engine/ui/ui_test_helpers.h"

using namespace eng;
using uitest::UiWorld;

namespace {

// Records what reaches it, with the pointer position the event system reports meanwhile.
class Recorder : public Graphic,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler {
 public:
  std::string id = "r";
  std::vector<std::string>* log = nullptr;
  std::vector<Vec2> positions;
  std::vector<Vec2> deltas;

  void note(const char* what) {
    if (log) log->push_back(id + "." + what);
    positions.push_back(EventSystem::of(engine())->pointerPosition());
  }
  void onPointerDown(const PointerEventData&) override { note("down"); }
  void onDrag(const PointerEventData& e) override {
    deltas.push_back(e.delta);
    note("drag");
  }
  void onPointerUp(const PointerEventData&) override { note("up"); }
  void onPointerClick(const PointerEventData&) override { note("click"); }
};

struct Scene {
  UiWorld w;
  std::vector<std::string> log;
  GameObject* canvas;
  TouchSurface* surface;
  Button* button;
  Image* buttonImage;
  int clicks = 0;
  std::vector<std::string> surfaceLog;

  Scene() {
    canvas = w.canvas("LevelUI");
    surface = w.fullScreen<TouchSurface>(canvas, "Touch");
    surface->pointerDown.add(this,
                             [this](const PointerEventData&) { surfaceLog.push_back("down"); });
    surface->dragged.add(this, [this](const PointerEventData&) { surfaceLog.push_back("drag"); });
    surface->pointerUp.add(this, [this](const PointerEventData&) { surfaceLog.push_back("up"); });
    buttonImage = w.element<Image>(canvas, "Skip", {1, 1}, {1, 1}, {-300, -200}, {-100, -100});
    button = buttonImage->gameObject().addComponent<Button>();
    button->onClick.add(this, [this] { ++clicks; });
  }
};

constexpr Vec2 kOnButton{880, 1770};  // inside the button's 780..980 x 1720..1820
constexpr Vec2 kElsewhere{300, 600};

TEST(UiRaycast, ButtonOverTheTouchSurfaceTakesThePress) {
  Scene s;
  s.w.tap(kOnButton);
  EXPECT_EQ(s.clicks, 1);
  EXPECT_TRUE(s.surfaceLog.empty());
  s.w.tap(kElsewhere);
  EXPECT_EQ(s.clicks, 1);
  EXPECT_EQ(s.surfaceLog, (std::vector<std::string>{"down", "up"}));

  // With the button inactive the same point reaches the surface.
  s.surfaceLog.clear();
  s.button->gameObject().setActive(false);
  s.w.tap(kOnButton);
  EXPECT_EQ(s.clicks, 1);
  EXPECT_EQ(s.surfaceLog, (std::vector<std::string>{"down", "up"}));
  // A disabled component is skipped just the same.
  s.surfaceLog.clear();
  s.button->gameObject().setActive(true);
  s.buttonImage->setEnabled(false);
  s.w.tap(kOnButton);
  EXPECT_EQ(s.surfaceLog, (std::vector<std::string>{"down", "up"}));
}

TEST(UiRaycast, OrderIsCanvasSortingThenHierarchy) {
  UiWorld w;
  std::vector<std::string> log;
  GameObject* high = w.canvas("High", 10);  // created first, sorts above
  GameObject* low = w.canvas("Low", 0);
  auto make = [&](GameObject* parent, const char* id) {
    auto* r = w.fullScreen<Recorder>(parent, id);
    r->id = id;
    r->log = &log;
    return r;
  };
  make(low, "low");
  Recorder* a = make(high, "a");
  Recorder* b = make(high, "b");  // later sibling: on top of a
  w.tap({500, 500});
  EXPECT_EQ(log, (std::vector<std::string>{"b.down", "b.up", "b.click"}));

  log.clear();
  b->setRaycastTarget(false);  // drawn, but lets touches through
  w.tap({500, 500});
  EXPECT_EQ(log, (std::vector<std::string>{"a.down", "a.up", "a.click"}));

  log.clear();
  high->getComponent<Canvas>()->setSortingOrder(-1);  // now below "Low"
  w.tap({500, 500});
  EXPECT_EQ(log, (std::vector<std::string>{"low.down", "low.up", "low.click"}));

  // A child canvas that overrides sorting lifts its subtree above every lower canvas.
  log.clear();
  auto* lifted = a->gameObject().addComponent<Canvas>();
  lifted->setOverrideSorting(true);
  lifted->setSortingOrder(5);
  a->gameObject().addComponent<GraphicRaycaster>();
  w.tap({500, 500});
  EXPECT_EQ(log, (std::vector<std::string>{"a.down", "a.up", "a.click"}));

  // Without a raycaster of its own, a nested canvas's elements take no touches.
  log.clear();
  a->gameObject().getComponent<GraphicRaycaster>()->setEnabled(false);
  w.tap({500, 500});
  EXPECT_EQ(log, (std::vector<std::string>{"low.down", "low.up", "low.click"}));
}

// A dialog: a full-screen blocker image, then the panel with its button.
TEST(UiRaycast, DialogBlockerStopsTouchesBeneathIt) {
  Scene s;
  GameObject* dialog = s.w.canvas("Dialog", 10);
  Image* blocker = s.w.fullScreen<Image>(dialog, "Blocker");
  blocker->setColor({0, 0, 0, 0.5f});
  Image* ok = s.w.element<Image>(dialog, "Ok", {0.5f, 0.5f}, {0.5f, 0.5f}, {-100, -50}, {100, 50});
  int okClicks = 0;
  ok->gameObject().addComponent<Button>()->onClick.add(&okClicks, [&] { ++okClicks; });

  s.w.tap(kElsewhere);
  s.w.tap(kOnButton);
  EXPECT_TRUE(s.surfaceLog.empty());
  EXPECT_EQ(s.clicks, 0);
  s.w.tap({540, 960});
  EXPECT_EQ(okClicks, 1);
  // Drags that start on the blocker reach nothing either.
  s.w.events->queuePress(kElsewhere);
  s.w.events->queueMove({400, 700});
  s.w.frame();
  s.w.events->queueRelease({400, 700});
  s.w.frame();
  EXPECT_TRUE(s.surfaceLog.empty());

  // Once the dialog is gone, touches reach the level again.
  dialog->destroy();
  s.w.frame();
  s.w.tap(kElsewhere);
  EXPECT_EQ(s.surfaceLog, (std::vector<std::string>{"down", "up"}));
}

// A touch made at one screen shape finds the element that took it there on the screen of
// now, and a touch made now finds its element's rectangle at the other shape.
TEST(UiRaycast, ATouchAtOneShapeFindsItsElementAtAnother) {
  Scene s;
  Image* tool = s.w.element<Image>(s.canvas, "Tool", {0.5f, 0}, {0.5f, 0}, {-100, 40}, {100, 240});
  s.w.setScreen({1080, 2400});
  s.w.frame();
  const Vec2 at9By16{1080, 1920};
  struct Case {
    Vec2 p;
    Graphic* graphic;
    Rect there, here;
  } cases[] = {
      {kOnButton, s.buttonImage, {780, 1720, 200, 100}, {780, 2200, 200, 100}},
      {{540, 140}, tool, {440, 40, 200, 200}, {440, 40, 200, 200}},
      {kElsewhere, s.surface, {0, 0, 1080, 1920}, {0, 0, 1080, 2400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.graphic->gameObject().name());
    auto t = uiTouchTargetAt(s.w.engine, c.p, at9By16);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->graphic, c.graphic);
    uitest::expectRect(t->there, c.there.x, c.there.y, c.there.width, c.there.height);
    uitest::expectRect(t->here, c.here.x, c.here.y, c.here.width, c.here.height);
    // Back: the same place in the element now finds the element and the same rectangles.
    Vec2 now{c.here.x + (c.p.x - c.there.x) * c.here.width / c.there.width,
             c.here.y + (c.p.y - c.there.y) * c.here.height / c.there.height};
    auto back = uiTouchTargetNow(s.w.engine, now, at9By16);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->graphic, c.graphic);
    uitest::expectRect(back->there, c.there.x, c.there.y, c.there.width, c.there.height);
  }
  // What would take no touch at the other shape is not found.
  s.surface->gameObject().setActive(false);
  EXPECT_FALSE(uiTouchTargetAt(s.w.engine, kElsewhere, at9By16));
  EXPECT_FALSE(uiTouchTargetNow(s.w.engine, kElsewhere, at9By16));
}

TEST(UiEvents, PressCapturesDragsAndReleaseWhereverThePointerGoes) {
  Scene s;
  s.w.events->queuePress(kElsewhere);
  s.w.frame();
  // Over the button and off the screen: still the surface's.
  s.w.events->queueMove(kOnButton);
  s.w.frame();
  s.w.events->queueMove({-50, 3000});
  s.w.frame();
  s.w.events->queueRelease(kOnButton);
  s.w.frame();
  EXPECT_EQ(s.surfaceLog, (std::vector<std::string>{"down", "drag", "drag", "up"}));
  EXPECT_EQ(s.clicks, 0);

  // The other way round: a press on the button that leaves it is no click, and the
  // surface hears nothing of it.
  s.surfaceLog.clear();
  s.w.events->queuePress(kOnButton);
  s.w.events->queueMove(kElsewhere);
  s.w.events->queueRelease(kElsewhere);
  s.w.frame();
  EXPECT_EQ(s.clicks, 0);
  EXPECT_TRUE(s.surfaceLog.empty());
}

TEST(UiEvents, OneDragPerFrameOnlyAfterThePointerMoved) {
  UiWorld w;
  GameObject* canvas = w.canvas("Canvas");
  auto* r = w.fullScreen<Recorder>(canvas, "Surface");
  std::vector<std::string> log;
  r->log = &log;
  w.events->queuePress({100, 100});
  w.events->queueMove({110, 100});
  w.events->queueMove({120, 105});
  w.events->queueMove({130, 110});
  w.frame();
  // One drag for three moves, at the last position, carrying the whole movement.
  EXPECT_EQ(log, (std::vector<std::string>{"r.down", "r.drag"}));
  ASSERT_EQ(r->deltas.size(), 1u);
  EXPECT_EQ(r->deltas[0], (Vec2{30, 10}));
  EXPECT_EQ(r->positions, (std::vector<Vec2>{{100, 100}, {130, 110}}));

  w.frame();                        // held still: nothing
  w.events->queueMove({130, 110});  // a move report to the same place: nothing either
  w.frame();
  EXPECT_EQ(log.size(), 2u);

  w.events->queueMove({140, 120});
  w.frame();
  w.events->queueMove({150, 130});
  w.events->queueRelease({155, 135});
  w.frame();
  EXPECT_EQ(log,
            (std::vector<std::string>{"r.down", "r.drag", "r.drag", "r.drag", "r.up", "r.click"}));
  // While each handler ran, "the pointer" was at that event's position.
  EXPECT_EQ(
      r->positions,
      (std::vector<Vec2>{{100, 100}, {130, 110}, {140, 120}, {150, 130}, {155, 135}, {155, 135}}));
}

TEST(UiEvents, InactiveTargetsGetNothing) {
  Scene s;
  s.w.events->queuePress(kElsewhere);
  s.w.frame();
  s.surface->gameObject().setActive(false);  // the level hides its surface mid-press
  s.w.events->queueMove({350, 650});
  s.w.events->queueRelease({350, 650});
  s.w.frame();
  EXPECT_EQ(s.surfaceLog, (std::vector<std::string>{"down"}));
  // A canvas that is inactive takes nothing at all.
  s.surface->gameObject().setActive(true);
  s.canvas->setActive(false);
  s.w.tap(kElsewhere);
  EXPECT_EQ(s.surfaceLog, (std::vector<std::string>{"down"}));
  EXPECT_EQ(s.w.events->raycast(s.w.engine, kElsewhere), nullptr);
}

TEST(UiEvents, ClickNeedsAnInteractableButtonAndCodeListenersRunInOrder) {
  Scene s;
  std::vector<int> order;
  s.button->onClick.add(&order, [&] { order.push_back(2); });
  s.button->setInteractable(false);
  s.w.tap(kOnButton);
  EXPECT_EQ(s.clicks, 0);
  EXPECT_TRUE(s.surfaceLog.empty());  // a disabled button still covers what is beneath
  s.button->setInteractable(true);
  s.w.tap(kOnButton);
  EXPECT_EQ(s.clicks, 1);
  EXPECT_EQ(order, (std::vector<int>{2}));
}

TEST(UiEvents, ButtonTintsWhilePressedAndWhenDisabled) {
  Scene s;
  Button* b = s.button;
  EXPECT_EQ(s.buttonImage->tint(), Color::white());
  s.w.events->queuePress(kOnButton);
  s.w.frame();
  EXPECT_EQ(b->currentState(), Selectable::State::Pressed);
  for (int i = 0; i < 8; ++i) s.w.frame();  // the 0.1 s fade runs in real time
  EXPECT_EQ(s.buttonImage->tint(), b->pressedColor);
  EXPECT_EQ(s.buttonImage->color(), Color::white());  // the element's own colour stays
  s.w.events->queueRelease(kOnButton);
  s.w.frame();
  b->setInteractable(false);
  s.w.engine.time().setTimeScale(0);
  for (int i = 0; i < 8; ++i) s.w.frame();
  EXPECT_EQ(s.buttonImage->tint(), b->disabledColor);
  EXPECT_NEAR(s.buttonImage->drawColor().a, 0.5f, 1e-6f);
}

// A mask clips its children's touches to its own rectangle.
TEST(UiRaycast, MaskClipsTouches) {
  UiWorld w;
  GameObject* canvas = w.canvas("Canvas");
  auto* view = w.element<Image>(canvas, "View", {0, 0}, {0, 0}, {100, 100}, {500, 500});
  view->gameObject().addComponent<Mask>();
  view->setRaycastTarget(false);
  std::vector<std::string> log;
  auto* item =
      w.element<Recorder>(&view->gameObject(), "Item", {0, 0}, {0, 0}, {300, 0}, {800, 400});
  item->log = &log;
  w.tap({450, 300});  // inside both
  w.tap({650, 300});  // inside the item, outside the mask
  EXPECT_EQ(log, (std::vector<std::string>{"r.down", "r.up", "r.click"}));
}

TEST(UiEvents, PointersAreTrackedApart) {
  UiWorld w;
  GameObject* canvas = w.canvas("Canvas");
  std::vector<std::string> log;
  auto* left = w.element<Recorder>(canvas, "L", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
  auto* right = w.element<Recorder>(canvas, "R", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0});
  left->id = "L";
  right->id = "R";
  left->log = right->log = &log;
  w.events->queuePress({100, 100}, 0);
  w.events->queuePress({900, 100}, 1);
  w.events->queueRelease({100, 100}, 0);
  w.events->queueMove({950, 150}, 1);
  w.events->queueRelease({950, 150}, 1);
  w.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"L.down", "R.down", "L.up", "L.click", "R.drag", "R.up",
                                           "R.click"}));
}

// Through the Input module: its events of the frame are routed, and game code that reads
// Input::pointerPosition() inside a handler sees the handled event's position.
TEST(UiEvents, RoutesTheInputModulesEventsAndPublishesThePointer) {
  UiWorld w({1080, 1920}, true);
  GameObject* canvas = w.canvas("Canvas");
  auto* surface = w.fullScreen<TouchSurface>(canvas, "Touch");
  std::vector<Vec2> seen;
  auto record = [&](const PointerEventData&) { seen.push_back(w.input->pointerPosition()); };
  surface->pointerDown.add(&seen, record);
  surface->dragged.add(&seen, record);
  surface->pointerUp.add(&seen, record);
  w.input->injectPress({100, 200});
  w.input->injectMove({150, 250});
  w.input->injectRelease({160, 260});
  w.frame();
  EXPECT_EQ(seen, (std::vector<Vec2>{{100, 200}, {150, 250}, {160, 260}}));
}

}  // namespace
