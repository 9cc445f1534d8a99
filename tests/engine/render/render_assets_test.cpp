// Textures, sprites, materials and sorting layers from resource files, and renderer
// components from prefab data.
#include "engine/render/render_assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/component_registry.h"
#include "engine/assets/instantiate.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Writes a small resource tree to disk and points a real engine at it, so each test goes through
// the same loading as content files do. Every test gets a new tree and a new engine, so nothing
// cached by one engine's resources reaches the next test.
class RenderAssetsTest : public ::testing::Test {
 protected:
  RenderAssetsTest() {
    // The process id keeps test processes that run at the same time out of each other's directory.
    root = fs::temp_directory_path() / ("bh-render-" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(root);
    const uint8_t px[4 * 2 * 4] = {255, 0,   0,   255, 0,   255, 0, 255, 0, 0, 255,
                                   255, 255, 255, 255, 255, 9,   9, 9,   9, 9, 9,
                                   9,   9,   9,   9,   9,   9,   9, 9,   9, 9};
    // Made by hand because writePng is given a full path and does not pass through write(), which
    // creates parent directories.
    fs::create_directories(root / "resources/Tex");
    writePng((root / "resources/Tex/Stripe.png").string(), 4, 2, px);
    write("Rendering/SortingLayers.json", R"({"layers": ["UI", "Effects"]})");
    write("Mat/Beam.mat.json", R"({
      "shader": "beam/line",
      "colors": {"_Color": "#80FF00FF", "_Tint": [1, 0.5, 0]},
      "floats": {"_ScrollSpeed": 2.5},
      "vectors": {"_StartPoint": [1, 2, 3]},
      "textures": {"_MainTex": {"texture": "Tex/Stripe", "scale": [4, 1]},
                   "_Noise": "Tex/Stripe"}})");
    write("Sprites/Badge.sprite.json",
          R"({"texture": "Tex/Stripe", "rect": [0, 0, 2, 1], "pivot": [0, 1], "pixelsPerUnit": 1,
              "filter": "Nearest"})");
    // The files are already on disk, and the component types and the resource root are set, before
    // the render assets are installed, so anything read at that point can be found.
    engine.addModule(std::make_unique<Renderer>());
    registerEngineComponents(engine.registry());
    engine.resources().setRoot(root.string());
    installRenderAssets(engine);
  }
  ~RenderAssetsTest() override { fs::remove_all(root); }

  // Takes a path relative to the resources directory. The stream is a temporary that closes at the
  // end of its statement, so the text is on disk when this returns and can be loaded at once.
  void write(const std::string& rel, const std::string& text) {
    fs::path p = root / "resources" / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }

  fs::path root;
  Engine engine;
};

TEST_F(RenderAssetsTest, MaterialsSpritesAndLayersLoadFromFiles) {
  // Effects is second in the list and has value 2, not its zero-based index 1.
  EXPECT_EQ(sortingLayers(engine).value("Effects"), 2);
  auto m = engine.resources().load<Material>("Mat/Beam");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->shaderName(), "beam/line");
  // Hex pairs are red, green, blue, alpha: 80 is 128, so red is 128/255, and FF gives 1.
  EXPECT_EQ(m->color(), Color(128 / 255.0f, 1, 0, 1));
  // Three numbers are enough for a colour, and alpha then becomes 1. A vector given three numbers
  // gets 0 for its last part, as "_StartPoint" shows.
  EXPECT_EQ(m->getColor("_Tint"), Color(1, 0.5f, 0, 1));
  EXPECT_EQ(m->getFloat("_ScrollSpeed"), 2.5f);
  EXPECT_EQ(m->getVector("_StartPoint"), Vec4(1, 2, 3, 0));
  ASSERT_TRUE(m->mainTexture());
  EXPECT_EQ(m->mainTexture()->width(), 4);
  EXPECT_EQ(m->getTextureScale("_MainTex"), Vec2(4, 1));
  // One texture entry is an object with a scale and the other a plain path; both must lead to the
  // same object.
  EXPECT_EQ(m->getTexture("_Noise"), m->mainTexture());  // one texture, loaded once

  auto s = engine.resources().load<Sprite>("Sprites/Badge");
  ASSERT_TRUE(s);
  // A rect of 2 by 1 pixels at 1 pixel per unit gives 2 by 1 world units.
  EXPECT_EQ(s->worldSize(), Vec2(2, 1));
  EXPECT_EQ(s->pivot(), Vec2(0, 1));
  EXPECT_EQ(s->texture()->filter(), TextureFilter::Nearest);
  // No sprite file exists under this name, so the picture itself is used, with its full 4 by 2
  // pixels.
  auto whole = engine.resources().load<Sprite>("Tex/Stripe");  // a picture as a sprite
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->pixelSize(), Vec2(4, 2));
  EXPECT_EQ(whole->texture()->pixel(0, 0), Color(1, 0, 0, 1));
}

TEST_F(RenderAssetsTest, ErrorsNameFileFieldAndValue) {
  // Each document has a single fault, and expect is a part of the message, with nested fields
  // written as a dotted path such as colors._Color.
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {R"({"shader": "shiny"})", "field 'shader': value \"shiny\": no such shader"},
      {R"({"colors": {"_Color": "#12"}})", "field 'colors._Color': value \"#12\""},
      {R"({"floats": {"_Scale": "big"}})",
       "field 'floats._Scale': value \"big\": expected a number"},
      {R"({"textures": {"_MainTex": "Tex/Missing"}})", "field 'textures._MainTex'"},
      {R"({"shine": 1})", "field 'shine': value 1: unknown field"},
      {R"([1])", "expected a JSON object"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The text is passed in directly, so the file name need not exist; it serves to label the
    // error.
    EXPECT_EQ(parseMaterial(c.json, "Mat/X.mat.json", engine.resources(), &error), nullptr)
        << c.json;
    EXPECT_NE(error.find("Mat/X.mat.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
  std::string error;
  // The rect starts at x 2 and is 4 wide, so it ends at 6, past the texture's width of 4.
  EXPECT_EQ(parseSprite(R"({"texture": "Tex/Stripe", "rect": [2, 0, 4, 2]})", "S.sprite.json",
                        engine.resources(), &error),
            nullptr);
  EXPECT_NE(error.find("outside the 4x2 texture"), std::string::npos) << error;

  // Through the resources: one log line naming the resource, and no asset.
  write("Mat/Broken.mat.json", R"({"shader": 3})");
  // Opened before the load, since the failure is reported while loading and the caller gets only a
  // null pointer.
  LogCapture log;
  EXPECT_EQ(engine.resources().load<Material>("Mat/Broken"), nullptr);
  EXPECT_TRUE(log.contains("Mat/Broken")) << log.text();
  EXPECT_TRUE(log.contains("field 'shader'")) << log.text();
}

TEST_F(RenderAssetsTest, RendererComponentsReadTheirFieldsFromPrefabs) {
  write("Props/Crate.json", R"({
    "name": "Crate",
    "components": [
      {"type": "MeshFilter", "primitive": "Cube"},
      {"type": "MeshRenderer", "material": "Mat/Beam", "sortingLayerName": "Effects",
       "sortingOrder": 3}
    ],
    "children": [
      {"name": "Sparks", "components": [
        {"type": "ParticleSystem", "rateOverTime": 0, "burstCount": 7, "startColor": "#FF8000",
         "shape": "Sphere", "playOnAwake": true},
        {"type": "ParticleSystemRenderer", "renderMode": "Axis", "sortingOrder": 9}]},
      {"name": "Laser", "components": [
        {"type": "LineRenderer", "positions": [[0, 0, 0], [0, 30, 0]], "startWidth": 0.2,
         "useWorldSpace": false}]},
      {"name": "Badge", "components": [{"type": "SpriteRenderer", "sprite": "Sprites/Badge"}]}
    ]})");
  GameObject* crate = instantiatePrefab(engine, "Props/Crate");
  ASSERT_NE(crate, nullptr);
  // A component can be created and still have a bad field, so the error count is checked besides
  // the returned object.
  EXPECT_EQ(engine.contentErrors(), 0);
  EXPECT_EQ(crate->getComponent<MeshFilter>()->primitive(), PrimitiveType::Cube);
  auto* mr = crate->getComponent<MeshRenderer>();
  // Comparing addresses shows that the prefab and a direct load share one material and that no
  // second copy was parsed.
  EXPECT_EQ(mr->sharedMaterial(), engine.resources().load<Material>("Mat/Beam").get());
  EXPECT_EQ(mr->sortingLayerValue(), 2);
  auto* sparks = crate->transform().find("Sparks")->gameObject().getComponent<ParticleSystem>();
  // The renderer from the data, not a second one added by the system.
  EXPECT_EQ(sparks->gameObject().getComponents<ParticleSystemRenderer>().size(), 1u);
  EXPECT_EQ(sparks->particleRenderer()->renderMode, ParticleRenderMode::Axis);
  EXPECT_EQ(sparks->particleRenderer()->sortingOrder(), 9);
  // The burst is emitted during a step, so there are no particles to look at before this one. With
  // a rate of 0, all 7 come from the burst.
  engine.step();
  EXPECT_EQ(sparks->particleCount(), 7);
  // Six hex digits leave alpha at 1, and 80 is again 128/255.
  EXPECT_EQ(sparks->particles()[0].startColor, Color(1, 128 / 255.0f, 0, 1));
  auto* line = crate->transform().find("Laser")->gameObject().getComponent<LineRenderer>();
  EXPECT_EQ(line->getPosition(1), Vec3(0, 30, 0));
  EXPECT_FALSE(line->useWorldSpace);
  auto* badge = crate->transform().find("Badge")->gameObject().getComponent<SpriteRenderer>();
  ASSERT_NE(badge->sprite(), nullptr);
  EXPECT_EQ(badge->sprite()->pivot(), Vec2(0, 1));
  // A copy of the live object keeps the shared material; its instance is its own.
  GameObject* copy = instantiate(engine, *crate);
  auto* cmr = copy->getComponent<MeshRenderer>();
  EXPECT_EQ(cmr->sharedMaterial(), mr->sharedMaterial());
  // Calling material() on the copy splits it from the shared material, so the 9 must not reach the
  // original.
  cmr->material().setFloat("_ScrollSpeed", 9);
  // Read through drawnMaterial(), because material() would give the original an instance of its
  // own and hide whether the shared one had changed.
  EXPECT_EQ(mr->drawnMaterial().getFloat("_ScrollSpeed"), 2.5f);
}

}  // namespace
}  // namespace eng
