// One sorting order for canvases, sprites, particles, lines, trails and transparent meshes.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_frame.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"

namespace eng {
namespace {

// The first slot belongs to Default wherever the list puts it, and the second "Back" is dropped.
// That leaves Default 0, Back 1, UI 2 and Effects 3, so a newly added "Top" gets 4.
TEST(SortingLayersTest, DefaultStaysFirstAndNamesAreUnique) {
  SortingLayers t;
  EXPECT_EQ(t.value("Default"), 0);
  t.setLayers({"Back", "Default", "UI", "Back", "Effects"});
  EXPECT_EQ(t.names(), (std::vector<std::string>{"Default", "Back", "UI", "Effects"}));
  EXPECT_EQ(t.value("UI"), 2);
  // An unknown name gives 0, so the value alone cannot tell it from Default.
  EXPECT_EQ(t.value("Nope"), 0);
  EXPECT_EQ(t.add("Top"), 4);
  // Adding a name that is already there returns its old value and makes no second entry.
  EXPECT_EQ(t.add("UI"), 2);
  EXPECT_EQ(t.name(3), "Effects");
  EXPECT_EQ(t.name(99), "Default");
}

// Turns each entry of lists into a canvas of its own with one quad. The index of an entry is
// therefore the N in the "canvas N" that order() reports.
struct Canvases : UiDrawSource {
  struct L {
    int layer, order;
  };
  std::vector<L> lists;
  void submitUi(UiBatch& batch) override {
    for (const L& l : lists) {
      batch.beginCanvas(l.layer, l.order);
      batch.add(UiQuad::rect({0, 0, 10, 10}, Color::white()));
    }
  }
};

class SortingTest : public ::testing::Test {
 protected:
  SortingTest() {
    renderer = engine.addModule(std::make_unique<Renderer>());
    // Default keeps 0, so UI is 1 and Effects is 2. The tests write these values directly into
    // ui.lists.
    renderer->sortingLayers().setLayers({"UI", "Effects"});
    renderer->addUiSource(&ui);
    engine.createObject("Camera")->addComponent<Camera>()->transform().setPosition({0, 0, -10});
  }
  // ui is declared after engine and so is destroyed before it. Removing the source here, while
  // both still exist, keeps the renderer from holding a pointer to a dead object.
  ~SortingTest() override { renderer->removeUiSource(&ui); }

  template <class R>
  R* add(const char* name, const char* layer, int order) {
    GameObject* go = engine.createObject(name);
    R* r = go->addComponent<R>();
    // A type that is not a RenderComponent ignores layer and order. For a ParticleSystem the tests
    // set them on its ParticleSystemRenderer instead.
    if constexpr (std::is_base_of_v<RenderComponent, R>) {
      r->setSortingLayerName(layer);
      r->setSortingOrder(order);
    }
    return r;
  }
  // The drawing order of the last frame, by object name ("canvas N" for UI lists).
  std::vector<std::string> order() {
    std::vector<std::string> out;
    // The records come from the last step, so a change to a layer or an order shows here only
    // after another engine.step().
    for (const DrawRecord& d : renderer->lastSortedItems())
      out.push_back(d.object ? d.object->name() : "canvas " + std::to_string(d.uiList));
    return out;
  }

  Engine engine;
  Renderer* renderer;
  Canvases ui;
};

TEST_F(SortingTest, LayerThenOrderThenSubmissionAcrossKinds) {
  auto* sprite = add<SpriteRenderer>("sprite", "Effects", 5);
  sprite->setSprite(std::make_shared<Sprite>(Texture::white()));
  auto* ps = add<ParticleSystem>("particles", "", 0);
  ps->getComponent<ParticleSystemRenderer>()->setSortingLayerName("UI");
  ps->getComponent<ParticleSystemRenderer>()->setSortingOrder(11);
  ps->emit(3);
  add<LineRenderer>("line", "Default", -1);
  auto* glass = createPrimitiveObject(engine, PrimitiveType::Cube, "glass");
  auto* gm = glass->getComponent<MeshRenderer>();
  // The transparent material brings the cube into the sorted list; the sphere below keeps its own
  // material and stays out.
  gm->setSharedMaterial(std::make_shared<Material>("lit/transparent"));
  gm->setSortingLayerName("Effects");
  gm->setSortingOrder(5);  // ties with the sprite: the earlier submission first
  createPrimitiveObject(engine, PrimitiveType::Sphere, "opaque");  // not sorted at all
  // Canvas 0 on Effects at 10, canvas 1 on UI at 12, canvas 2 on Default at 0.
  ui.lists = {{2, 10}, {1, 12}, {0, 0}};

  engine.step();
  // By layer: Default has line (-1) and canvas 2 (0), UI has particles (11) and canvas 1 (12),
  // Effects has sprite and glass (both 5) and canvas 0 (10).
  EXPECT_EQ(order(), (std::vector<std::string>{"line", "canvas 2", "particles", "canvas 1",
                                               "sprite", "glass", "canvas 0"}));
  EXPECT_EQ(renderer->stats().opaqueDraws, 1);
}

// Opaque draws are grouped by material in the order the materials first come in the scene,
// never by where the heap put them: coplanar faces then draw the same way in every run.
TEST_F(SortingTest, OpaqueDrawsGroupByMaterialInSceneOrderNotByAddress) {
  auto a = std::make_shared<Material>("lit"), b = std::make_shared<Material>("lit");
  // The first object's material sits higher in memory than the second's.
  if (std::less<const Material*>()(a.get(), b.get())) std::swap(a, b);
  const char* names[] = {"floor", "wall", "floor2", "wall2"};
  std::shared_ptr<Material> mats[] = {a, b, a, b};
  for (int i = 0; i < 4; ++i)
    createPrimitiveObject(engine, PrimitiveType::Cube, names[i])
        ->getComponent<MeshRenderer>()
        ->setSharedMaterial(mats[i]);
  engine.step();
  const RenderFrame& f = renderer->frameData();
  ASSERT_EQ(renderer->stats().opaqueDraws, 4);
  std::vector<const Material*> drawn;
  for (int i = 0; i < 4; ++i) drawn.push_back(f.calls[i].material);
  EXPECT_EQ(drawn, (std::vector<const Material*>{a.get(), a.get(), b.get(), b.get()}));
}

TEST_F(SortingTest, ParticlesDrawAboveTheirCanvasWithAHigherOrder) {
  // An effect takes the canvas's layer and order + 1, as the game's layer helpers do.
  ui.lists = {{renderer->sortingLayers().value("UI"), 20}};
  auto* ps = add<ParticleSystem>("sparks", "", 0);
  auto* pr = ps->getComponent<ParticleSystemRenderer>();
  pr->setSortingLayerName("UI");
  pr->setSortingOrder(21);
  ps->emit(1);
  engine.step();
  EXPECT_EQ(order(), (std::vector<std::string>{"canvas 0", "sparks"}));
  // At the same layer and order the canvas, collected after the scene, is on top.
  pr->setSortingOrder(20);
  engine.step();
  EXPECT_EQ(order(), (std::vector<std::string>{"sparks", "canvas 0"}));
  // Unknown layer names sort as Default, under the UI layer.
  pr->setSortingLayerName("Missing");
  // The layer is compared before the order, so even 1000 on Default stays below 20 on UI.
  pr->setSortingOrder(1000);
  engine.step();
  EXPECT_EQ(order(), (std::vector<std::string>{"sparks", "canvas 0"}));
}

TEST_F(SortingTest, DrawCallsFollowTheOrderAndUiQuadsBatch) {
  // The fixture's own source is still registered; with no lists it adds no calls to the counts
  // below.
  ui.lists.clear();
  struct Quads : UiDrawSource {
    std::shared_ptr<Texture> atlas = Texture::fromPixels(2, 2, TextureFormat::Alpha8, nullptr);
    void submitUi(UiBatch& b) override {
      b.beginCanvas(0, 0);
      b.add(UiQuad::rect({0, 0, 100, 50}, Color::white()));
      b.add(UiQuad::rect({0, 50, 100, 50}, Color::white()));  // same state: same call
      UiQuad clipped = UiQuad::rect({10, 10, 20, 20}, Color::white(), atlas.get());
      clipped.clipped = true;
      clipped.clip = {0, 0, 15, 15};
      b.add(clipped);
      b.add(clipped);
      b.add(UiQuad::rect({0, 0, 1, 1}, Color::white(), atlas.get()));  // unclipped: new call
    }
  } quads;
  renderer->addUiSource(&quads);
  engine.step();
  // quads is a local, so it must be unregistered before the test ends. The frame data already
  // collected stays readable.
  renderer->removeUiSource(&quads);
  const RenderFrame& f = renderer->frameData();
  // Five quads give three calls: two plain, two with the atlas and the same clip, one with the
  // atlas and no clip.
  ASSERT_EQ(f.calls.size(), 3u);
  // Two quads at six indices each.
  EXPECT_EQ(f.calls[0].indexCount, 12u);
  EXPECT_EQ(f.calls[0].texture, nullptr);
  EXPECT_TRUE(f.calls[1].scissor);
  EXPECT_EQ(f.calls[1].scissorRect, (Rect{0, 0, 15, 15}));
  EXPECT_EQ(f.calls[1].texture, quads.atlas.get());
  EXPECT_FALSE(f.calls[2].scissor);
  EXPECT_TRUE(f.calls[2].screenSpace);
  EXPECT_EQ(renderer->stats().uiQuads, 5);
  // Screen pixels go through unchanged.
  EXPECT_EQ(f.vertices[f.indices[f.calls[0].firstIndex + 2]].position, Vec3(100, 50, 0));
}

TEST_F(SortingTest, HeadlessRendererStillCollectsTheUiWithoutACamera) {
  engine.findObjectOfType<Camera>()->gameObject().destroy();
  ui.lists = {{0, 3}};
  engine.step();
  // The second step starts with the camera gone, whether destroy() acts at once or at the end of a
  // frame.
  engine.step();
  EXPECT_FALSE(renderer->stats().cameraFound);
  EXPECT_EQ(order(), (std::vector<std::string>{"canvas 0"}));
}

}  // namespace
}  // namespace eng
