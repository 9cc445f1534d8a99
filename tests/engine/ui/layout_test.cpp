#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/image.h"
#include "engine/ui/ui_tree.h"
#include "tests/engine/ui/ui_test_helpers.h"

using namespace eng;
using uitest::expectRect;
using uitest::UiWorld;

namespace {

struct Expected {
  Vec2 screen;
  Rect panel, corner, child;
};

// A panel stretched with margins, a button pinned to the top-right corner, and a bar
// centred at the bottom of the panel. The expected pixel rectangles are worked out by hand:
// the scale is screen height / 1920 and the canvas is screen width / scale units wide.
TEST(RectLayout, AnchorsAndOffsetsResolveToPixelsAtEachScreenSize) {
  const float k = 2000.0f / 1920.0f;  // the 1200 x 2000 screen: canvas 1152 x 1920 units
  const std::vector<Expected> cases = {
      {{1080, 1920}, {20, 160, 1040, 1720}, {850, 1790, 200, 100}, {390, 200, 300, 80}},
      {{540, 960}, {10, 80, 520, 860}, {425, 895, 100, 50}, {195, 100, 150, 40}},
      {{1200, 2000},
       {20 * k, 160 * k, 1112 * k, 1720 * k},
       {922 * k, 1790 * k, 200 * k, 100 * k},
       {426 * k, 200 * k, 300 * k, 80 * k}},
  };
  UiWorld w(cases[0].screen);
  GameObject* canvas = w.canvas("Canvas");
  Image* panel = w.element<Image>(canvas, "Panel", {0, 0}, {1, 1}, {20, 160}, {-20, -40});
  GameObject* cornerGo = w.engine.createObject("Corner", canvas);
  RectTransform& corner = RectTransform::ensure(*cornerGo);
  corner.setAnchors({1, 1}, {1, 1});
  corner.setPivot({1, 1});
  corner.setAnchoredPosition({-30, -30});
  corner.setSizeDelta({200, 100});
  GameObject* childGo = w.engine.createObject("Bar", &panel->gameObject());
  RectTransform& child = RectTransform::ensure(*childGo);
  child.setAnchors({0.5f, 0}, {0.5f, 0});
  child.setPivot({0.5f, 0});
  child.setAnchoredPosition({0, 40});
  child.setSizeDelta({300, 80});

  // The same objects follow each screen size at the next frame, as after a window resize; and
  // each rectangle is known from the anchors alone before the screen has that size.
  for (const Expected& e : cases) {
    SCOPED_TRACE(testing::Message() << e.screen.x << "x" << e.screen.y);
    std::vector<Rect> predicted;
    for (RectTransform* rt : {&panel->rectTransform(), &corner, &child})
      predicted.push_back(screenRectAt(*rt, e.screen).value_or(Rect{}));
    w.setScreen(e.screen);
    w.frame();
    expectRect(predicted[0], e.panel.x, e.panel.y, e.panel.width, e.panel.height);
    expectRect(predicted[1], e.corner.x, e.corner.y, e.corner.width, e.corner.height);
    expectRect(predicted[2], e.child.x, e.child.y, e.child.width, e.child.height);
    expectRect(panel->rectTransform().worldRect(), e.panel.x, e.panel.y, e.panel.width,
               e.panel.height);
    expectRect(corner.worldRect(), e.corner.x, e.corner.y, e.corner.width, e.corner.height);
    expectRect(child.worldRect(), e.child.x, e.child.y, e.child.width, e.child.height);
    // World positions are screen pixels: the bar's pivot (bottom centre) is a plain
    // transform position.
    Vec3 p = childGo->transform().position();
    EXPECT_NEAR(p.x, e.child.x + e.child.width / 2, 1e-3f);
    EXPECT_NEAR(p.y, e.child.y, 1e-3f);
  }
}

TEST(RectLayout, OffsetsAndSizeAreTwoViewsOfOneRectangle) {
  UiWorld w;
  GameObject* canvas = w.canvas("Canvas");
  GameObject* go = w.engine.createObject("Panel", canvas);
  RectTransform& rt = RectTransform::ensure(*go);
  rt.setAnchors({0, 0}, {1, 0.5f});
  rt.setPivot({0.25f, 0.75f});
  rt.setOffsetMin({10, 20});
  rt.setOffsetMax({-30, -40});
  EXPECT_EQ(rt.offsetMin(), (Vec2{10, 20}));
  EXPECT_EQ(rt.offsetMax(), (Vec2{-30, -40}));
  // Size = anchored span + sizeDelta; the offsets fix the corners whatever the pivot.
  EXPECT_EQ(rt.sizeDelta(), (Vec2{-40, -60}));
  expectRect(rt.worldRect(), 10, 20, 1080 - 40, 960 - 60);
  rt.setSizeWithCurrentAnchors(0, 500);
  EXPECT_NEAR(rt.rect().width, 500, 1e-4f);
}

// The banner adjuster writes the lower-left offset from a captured value: the bottom edge
// moves up by the banner's 160 units, the top edge stays, and repeating it does not add up.
TEST(RectLayout, LowerLeftOffsetMovesOnlyTheBottomLeftCorner) {
  UiWorld w({540, 960});
  GameObject* canvas = w.canvas("Canvas");
  Image* panel = w.fullScreen<Image>(canvas, "Content");
  RectTransform& rt = panel->rectTransform();
  Vec2 captured = rt.offsetMin();
  EXPECT_EQ(captured, (Vec2{0, 0}));
  for (int i = 0; i < 2; ++i) {
    rt.setOffsetMin({captured.x, captured.y + 160});
    w.frame();
  }
  EXPECT_EQ(rt.offsetMin(), (Vec2{0, 160}));
  EXPECT_EQ(rt.offsetMax(), (Vec2{0, 0}));
  expectRect(rt.worldRect(), 0, 80, 540, 880);  // 160 units are 80 pixels at this size
}

// Tweens and animation tracks move the Transform; the rectangle follows and keeps that place
// relative to its anchors when the screen changes.
TEST(RectLayout, MovingTheTransformMovesTheAnchoredPosition) {
  UiWorld w;
  GameObject* canvas = w.canvas("Canvas");
  Image* img = w.element<Image>(canvas, "Coin", {1, 0}, {1, 0}, {-100, 0}, {0, 100});
  Transform& t = img->transform();
  Vec3 local = t.localPosition();
  t.setLocalPosition({local.x - 200, local.y + 300, local.z});
  EXPECT_EQ(img->rectTransform().anchoredPosition(), (Vec2{-250, 350}));
  w.setScreen({1440, 1920});  // 360 units wider: the right anchor moves, the coin with it
  w.frame();
  expectRect(img->rectTransform().worldRect(), 1440 - 300, 300, 100, 100);
  // A direct write of the world position is read back the same way.
  t.setPosition({700, 500, 0});
  w.frame();
  EXPECT_NEAR(t.position().x, 700, 1e-3f);
  EXPECT_NEAR(img->rectTransform().anchoredPosition().y, 500, 1e-3f);
}

TEST(RectLayout, ReparentingKeepsTheWorldPlaceOrTheLayoutAsAsked) {
  UiWorld w({540, 960});
  GameObject* canvas = w.canvas("Canvas");
  Image* left = w.element<Image>(canvas, "Left", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0});
  Image* right = w.element<Image>(canvas, "Right", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0});
  Image* item = w.element<Image>(&left->gameObject(), "Item", {0, 0}, {0, 0}, {10, 10}, {110, 110});
  w.frame();
  Rect before = item->rectTransform().worldRect();
  item->transform().setParent(&right->transform());  // keeps the world place
  w.frame();
  uitest::expectRect(item->rectTransform().worldRect(), before.x, before.y, before.width,
                     before.height);
  EXPECT_NEAR(item->rectTransform().anchoredPosition().x, 60 - 540, 1e-3f);
  // Keeping local values: the same layout, now inside the other half.
  item->transform().setParent(&left->transform(), true);
  item->rectTransform().setAnchoredPosition({60, 60});
  item->transform().setParent(&right->transform(), false);
  w.frame();
  uitest::expectRect(item->rectTransform().worldRect(), 270 + 5, 5, 50, 50);
}

// The default fits the whole reference layout: the tighter side decides, on every shape.
TEST(RectLayout, CanvasScalerFitsTheTighterSideByDefaultAndCanBlend) {
  CanvasScaler s;
  struct Case {
    Vec2 screen;
    float scale;
  } cases[] = {
      {{1080, 1920}, 1.0f},           {{540, 960}, 0.5f},
      {{1080, 2400}, 1.0f},           {{1080, 2520}, 1.0f},  // taller: width decides
      {{1536, 2048}, 2048.0f / 1920}, {{1440, 1920}, 1.0f},  // wider: height decides
      {{360, 1000}, 360.0f / 1080},   {{1920, 1080}, 0.5625f},
  };
  for (const Case& c : cases) {
    float k = s.scaleFor(c.screen);
    EXPECT_FLOAT_EQ(k, c.scale) << c.screen.x << "x" << c.screen.y;
    EXPECT_LE(1080 * k, c.screen.x + 1e-3f);
    EXPECT_LE(1920 * k, c.screen.y + 1e-3f);
  }
  s.screenMatchMode = CanvasScaler::ScreenMatchMode::Shrink;
  EXPECT_FLOAT_EQ(s.scaleFor({1080, 2400}), 1.25f);
  s.screenMatchMode = CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
  EXPECT_FLOAT_EQ(s.scaleFor({1440, 1920}), 1.0f);  // matches the height: width does not matter
  s.matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(s.scaleFor({1440, 1920}), 1440.0f / 1080.0f);
  s.matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(s.scaleFor({2160, 1920}), std::sqrt(2.0f), 1e-5f);
  s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  s.scaleFactor = 2;
  EXPECT_FLOAT_EQ(s.scaleFor({540, 960}), 2.0f);
}

// A canvas added at run time under another becomes part of it: it lays out as an element,
// and with override sorting it sorts by its own order (on the parent's layer when copied).
TEST(RectLayout, NestedCanvasLaysOutAsAnElement) {
  UiWorld w({540, 960});
  GameObject* root = w.canvas("Root", 3);
  Image* piece = w.element<Image>(root, "Piece", {0.5f, 0.5f}, {0.5f, 0.5f}, {-50, -50}, {50, 50});
  auto* nested = piece->gameObject().addComponent<Canvas>();
  nested->setOverrideSorting(true);
  nested->setSortingOrder(root->getComponent<Canvas>()->sortingOrder() + 1);
  w.frame();
  EXPECT_FALSE(nested->isRootCanvas());
  EXPECT_EQ(nested->rootCanvas(), root->getComponent<Canvas>());
  EXPECT_EQ(nested->sortingOrder(), 4);
  EXPECT_FLOAT_EQ(nested->scaleFactor(), 0.5f);
  expectRect(piece->rectTransform().worldRect(), 245, 455, 50, 50);
}

// Predictions hold through a nested canvas and a scaled element (a pressed button's tween).
TEST(RectLayout, PredictedRectanglesKeepNestedCanvasesAndScales) {
  UiWorld w({540, 960});
  GameObject* root = w.canvas("Root");
  Image* piece = w.element<Image>(root, "Piece", {0.5f, 0}, {0.5f, 0}, {-50, 100}, {50, 200});
  piece->gameObject().addComponent<Canvas>();
  Image* knob = w.element<Image>(&piece->gameObject(), "Knob", {1, 1}, {1, 1}, {-40, -40}, {0, 0});
  knob->gameObject().transform().setLocalScale({0.5f, 0.5f, 1});
  w.frame();
  for (Vec2 screen : {Vec2{1080, 2400}, Vec2{1536, 2048}}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    Rect p = screenRectAt(piece->rectTransform(), screen).value_or(Rect{});
    Rect k = screenRectAt(knob->rectTransform(), screen).value_or(Rect{});
    w.setScreen(screen);
    w.frame();
    Rect pn = piece->rectTransform().worldRect(), kn = knob->rectTransform().worldRect();
    expectRect(p, pn.x, pn.y, pn.width, pn.height);
    expectRect(k, kn.x, kn.y, kn.width, kn.height);
  }
  // Outside any canvas there is nothing to predict.
  GameObject* loose = w.engine.createObject("Loose");
  EXPECT_FALSE(screenRectAt(RectTransform::ensure(*loose), {1080, 1920}));
}

}  // namespace
