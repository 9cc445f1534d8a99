/*
 * Lays out Image elements, builds the UI batch from them and checks the resulting quads: their
 * place, uv, colour, order and clipping. Bar wraps this path for the fill tests, running a frame
 * and then a fresh build on each call, so a changed fill setting shows up in the next quads() or
 * area(). The other tests call buildUiBatch themselves and clear a batch before using it again.
 */
#include "engine/ui/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/mask.h"
#include "engine/ui/ui_draw.h"
#include "tests/engine/ui/ui_test_helpers.h"

using namespace eng;
using uitest::expectRect;
using uitest::UiWorld;

namespace {

// Shoelace formula: the cross products of neighbouring corners add up to twice the signed area.
// The corners must run around the quad, but either direction works because of fabs. A quad with
// two equal corners is measured correctly as a triangle.
float quadArea(const UiQuad& q) {
  float a = 0;
  for (int i = 0; i < 4; ++i) {
    const Vec2& p = q.v[i].position;
    const Vec2& n = q.v[(i + 1) % 4].position;
    a += p.x * n.y - n.x * p.y;
  }
  return std::fabs(a) * 0.5f;
}

// A filled image alone on its canvas, so every quad in the batch belongs to it.
struct Bar {
  UiWorld w;
  Image* img;
  // A 400 x 200 unit bar with its lower-left corner at (100, 300) on a 1080 x 1920 screen.
  Bar() {
    GameObject* canvas = w.canvas("Canvas");
    // Both anchors sit at the parent's lower-left corner, so the last two pairs are the bar's
    // corners: 500 - 100 = 400 wide and 500 - 300 = 200 high.
    img = w.element<Image>(canvas, "Fill", {0, 0}, {0, 0}, {100, 300}, {500, 500});
    img->setType(Image::Type::Filled);
  }
  std::vector<UiQuad> quads() {
    w.frame();
    UiBatch batch;
    buildUiBatch(w.engine, batch);
    // An image that draws nothing may leave no list at all, so the first one is read only if it
    // exists.
    return batch.lists().empty() ? std::vector<UiQuad>{} : batch.lists()[0].quads;
  }
  // A radial fill may need several quads, so their areas are added; an overlap would be counted
  // twice and fail the comparison.
  float area() {
    float a = 0;
    for (const UiQuad& q : quads()) a += quadArea(q);
    return a;
  }
};

TEST(ImageFill, HorizontalAndVerticalShowThatShareOfTheRectangle) {
  Bar b;
  struct Case {
    Image::FillMethod method;
    Image::FillOrigin origin;
    float amount;
    Rect expected;  // pixels
    Rect uv;
  };
  // The uv is cut by the same share as the rectangle, so the picture is uncovered and not
  // squeezed. From the right at 0.25, the width is 0.25 * 400 = 100, x starts at 500 - 100 = 400
  // and u starts at 1 - 0.25 = 0.75.
  const std::vector<Case> cases = {
      {Image::FillMethod::Horizontal,
       Image::FillOrigin::Left,
       0.3f,
       {100, 300, 120, 200},
       {0, 0, 0.3f, 1}},
      {Image::FillMethod::Horizontal,
       Image::FillOrigin::Right,
       0.25f,
       {400, 300, 100, 200},
       {0.75f, 0, 0.25f, 1}},
      {Image::FillMethod::Vertical,
       Image::FillOrigin::Bottom,
       0.5f,
       {100, 300, 400, 100},
       {0, 0, 1, 0.5f}},
      {Image::FillMethod::Vertical,
       Image::FillOrigin::Top,
       0.1f,
       {100, 480, 400, 20},
       {0, 0.9f, 1, 0.1f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    b.img->setFillMethod(c.method);
    b.img->setFillOrigin(c.origin);
    b.img->setFillAmount(c.amount);
    std::vector<UiQuad> q = b.quads();
    ASSERT_EQ(q.size(), 1u);
    const UiQuad& quad = q[0];
    // Corners 0 and 2 are the lower-left and the upper-right, so their difference is the size.
    Rect got{quad.v[0].position.x, quad.v[0].position.y,
             quad.v[2].position.x - quad.v[0].position.x,
             quad.v[2].position.y - quad.v[0].position.y};
    expectRect(got, c.expected.x, c.expected.y, c.expected.width, c.expected.height, 1e-3f);
    Rect uv{quad.v[0].uv.x, quad.v[0].uv.y, quad.v[2].uv.x - quad.v[0].uv.x,
            quad.v[2].uv.y - quad.v[0].uv.y};
    expectRect(uv, c.uv.x, c.uv.y, c.uv.width, c.uv.height, 1e-5f);
  }
}

TEST(ImageFill, AmountIsClampedAndZeroDrawsNothing) {
  Bar b;
  b.img->setFillAmount(1.7f);
  EXPECT_EQ(b.img->fillAmount(), 1.0f);
  EXPECT_NEAR(b.area(), 400 * 200, 1e-2f);
  b.img->setFillAmount(-0.2f);
  EXPECT_EQ(b.img->fillAmount(), 0.0f);
  // Zero gives no quad, not even one without area.
  EXPECT_TRUE(b.quads().empty());
}

// Radial fills sweep from the origin edge; at multiples of 45 degrees the share of the
// rectangle shown equals the amount exactly (angles are measured in the unit square).
TEST(ImageFill, RadialCoversTheSweptShare) {
  Bar b;
  b.img->setFillMethod(Image::FillMethod::Radial360);
  b.img->setFillOrigin(Image::FillOrigin::Bottom);
  for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.875f}) {
    SCOPED_TRACE(amount);
    b.img->setFillAmount(amount);
    // At 0.125 the sweep ends in a corner of the unit square. The triangle shown is 0.5 * 0.5 / 2
    // = 0.125 of it, or 10000 of the bar's 80000 square pixels.
    EXPECT_NEAR(b.area(), amount * 400 * 200, 1.0f);
  }
  // Clockwise from the bottom, a quarter is the lower-left quarter of the bar.
  b.img->setFillAmount(0.25f);
  // The bar's centre is (100 + 200, 300 + 100) = (300, 400), which bounds the quarter on both
  // axes.
  for (const UiQuad& q : b.quads())
    for (const UiVertex& v : q.v) {
      EXPECT_LE(v.position.x, 300 + 1e-3f);
      EXPECT_LE(v.position.y, 400 + 1e-3f);
    }
  // The amount is still 0.25, so the same share now lies to the right of the centre.
  b.img->setFillClockwise(false);
  for (const UiQuad& q : b.quads())
    for (const UiVertex& v : q.v) EXPECT_GE(v.position.x, 300 - 1e-3f);
  // Between the 45-degree marks the share grows with the amount.
  float prev = 0;
  // Only growth is checked, as share and amount differ here: 0.05 is 18 degrees and shows 0.125 *
  // tan(18), about 0.041.
  for (float amount = 0.05f; amount < 1; amount += 0.1f) {
    b.img->setFillAmount(amount);
    float a = b.area();
    EXPECT_GT(a, prev);
    prev = a;
  }
}

TEST(ImageElement, NativeSizePreserveAspectAndSprite) {
  UiWorld w({540, 960});
  GameObject* canvas = w.canvas("Canvas");
  Image* img =
      w.element<Image>(canvas, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {-150, -150}, {150, 150});
  img->setNativeSize();  // no sprite: nothing changes
  EXPECT_EQ(img->rectTransform().rect().width, 300);
  auto tex = Texture::fromPixels(64, 32, TextureFormat::RGBA8, nullptr);
  img->setSprite(std::make_shared<Sprite>(tex, Rect{0, 0, 64, 32}));
  img->setNativeSize();
  w.frame();
  expectRect(img->rectTransform().rect(), -32, -16, 64, 32);
  // The canvas is drawn at half scale around the screen's centre (270, 480), so 64 x 32 units
  // become 32 x 16 pixels.
  expectRect(img->rectTransform().worldRect(), 270 - 16, 480 - 8, 32, 16);  // half scale
  // A stretched image gives up its stretch: both anchors meet at the lower one.
  Image* wide = w.fullScreen<Image>(canvas, "Wide");
  wide->setSprite(img->spritePtr());
  wide->setNativeSize();
  EXPECT_EQ(wide->rectTransform().anchorMax(), (Vec2{0, 0}));
  EXPECT_EQ(wide->rectTransform().rect().width, 64);
  // Hidden so that the batch below holds the icon's quad alone.
  wide->gameObject().setActive(false);

  img->rectTransform().setSizeDelta({100, 100});
  img->setPreserveAspect(true);
  // The 2:1 sprite fits a 100 x 100 box at 100 x 50, centred, so y starts at -25.
  expectRect(img->drawRect(), -50, -25, 100, 50);
  UiBatch batch;
  // No frame has run since the size changed, so the build itself has to pick up the new layout.
  buildUiBatch(w.engine, batch);
  ASSERT_EQ(batch.quadCount(), 1u);
  const UiQuad& q = batch.lists()[0].quads[0];
  EXPECT_EQ(q.texture, tex.get());
  EXPECT_NEAR(q.v[2].position.x - q.v[0].position.x, 50, 1e-3f);
  EXPECT_NEAR(q.v[2].position.y - q.v[0].position.y, 25, 1e-3f);
}

TEST(ImageElement, ColourAlphaAndDrawingOrder) {
  UiWorld w;
  GameObject* low = w.canvas("Low", 0);
  GameObject* high = w.canvas("High", 7);
  Image* back = w.fullScreen<Image>(high, "Back");
  Image* front = w.fullScreen<Image>(high, "Front");
  Image* under = w.fullScreen<Image>(low, "Under");
  back->setColor({1, 0, 0, 0.25f});
  front->setColor({0, 1, 0, 1});
  under->setColor({0, 0, 1, 1});
  w.frame();
  UiBatch batch;
  buildUiBatch(w.engine, batch);
  ASSERT_EQ(batch.lists().size(), 2u);
  EXPECT_EQ(batch.lists()[0].sortingOrder, 0);
  EXPECT_EQ(batch.lists()[1].sortingOrder, 7);
  ASSERT_EQ(batch.lists()[1].quads.size(), 2u);
  // The colour reaches the vertices unmultiplied: red stays 1 at an alpha of 0.25.
  EXPECT_EQ(batch.lists()[1].quads[0].v[0].color, (Color{1, 0, 0, 0.25f}));
  EXPECT_EQ(batch.lists()[1].quads[1].v[0].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(batch.lists()[0].quads[0].v[0].color, (Color{0, 0, 1, 1}));
}

TEST(ImageElement, MaskClipsChildrenAndMayHideItself) {
  UiWorld w;
  GameObject* canvas = w.canvas("Canvas");
  Image* view = w.element<Image>(canvas, "View", {0, 0}, {0, 0}, {100, 100}, {500, 500});
  Mask* mask = view->gameObject().addComponent<Mask>();
  // The item is 800 wide in a view of 400, so it runs past the mask's right edge.
  Image* item = w.element<Image>(&view->gameObject(), "Item", {0, 0}, {0, 0}, {0, 0}, {800, 200});
  (void)item;
  w.frame();
  UiBatch batch;
  buildUiBatch(w.engine, batch);
  ASSERT_EQ(batch.quadCount(), 2u);
  EXPECT_FALSE(batch.lists()[0].quads[0].clipped);  // the mask itself
  const UiQuad& clipped = batch.lists()[0].quads[1];
  ASSERT_TRUE(clipped.clipped);
  // The clip is the mask's whole rectangle in screen pixels, not its overlap with the item.
  expectRect(clipped.clip, 100, 100, 400, 400);
  mask->showMaskGraphic = false;
  // Without this, the quads of the first build could be counted again.
  batch.clear();
  buildUiBatch(w.engine, batch);
  EXPECT_EQ(batch.quadCount(), 1u);
  // Hiding the mask's graphic removes only its own quad; the item moves up to index 0 and is still
  // clipped.
  EXPECT_TRUE(batch.lists()[0].quads[0].clipped);
}

}  // namespace
