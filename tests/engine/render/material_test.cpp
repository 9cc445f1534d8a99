/*
 * Checks how a material stores its named properties, and how mesh renderers share, copy and
 * replace materials. The plain tests build materials with no engine; the fixture tests put one
 * shared material on two quads. There a renderer starts on the shared object, its first material()
 * call gives it a private copy that sharedMaterial() then returns too, and setSharedMaterial()
 * replaces that copy. Tests compare addresses as well as values, since a copy with equal values
 * would otherwise pass for the shared object.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace eng {
namespace {

TEST(MaterialTest, UnsetPropertiesReadAsDefaults) {
  Material m("beam");
  EXPECT_EQ(m.getColor("_Color"), Color::white());
  EXPECT_EQ(m.getFloat("_Dissolve"), 0.0f);
  EXPECT_EQ(m.getVector("_StartPoint"), Vec4{});
  EXPECT_EQ(m.getTexture("_MainTex"), nullptr);
  EXPECT_EQ(m.getTextureScale("_Noise"), Vec2(1, 1));
  EXPECT_EQ(m.getTextureOffset("_Noise"), Vec2(0, 0));
  EXPECT_FALSE(m.hasProperty("_Distance"));
  EXPECT_TRUE(m.sorted());
  EXPECT_FALSE(Material("lit").sorted());
}

TEST(MaterialTest, TilingIsKeptPerTextureName) {
  Material m("beam/line");
  auto tex = Texture::white();
  m.setTexture("_MainTex", tex);
  m.setTextureScale("_MainTex", {4.5f, 1});
  // No texture is set under "_Noise" yet, so this needs tiling to be stored by name and not inside
  // a texture entry.
  m.setTextureScale("_Noise", {2, 1});
  m.setTextureOffset("_Noise", {0.25f, 0});
  EXPECT_EQ(m.getTexture("_MainTex"), tex);
  EXPECT_EQ(m.getTextureScale("_MainTex"), Vec2(4.5f, 1));
  EXPECT_EQ(m.getTextureScale("_Noise"), Vec2(2, 1));
  EXPECT_EQ(m.getTextureOffset("_Noise"), Vec2(0.25f, 0));
  EXPECT_EQ(m.getTextureOffset("_MainTex"), Vec2(0, 0));
  // Setting the texture later keeps its tiling.
  m.setTexture("_Noise", tex);
  EXPECT_EQ(m.getTextureScale("_Noise"), Vec2(2, 1));
}

TEST(MaterialTest, UnknownShaderIsReportedOnceAndDrawsAsFallback) {
  LogCapture log;
  Material a("no/such/shader");
  Material b("no/such/shader");
  EXPECT_TRUE(a.shader().unknown);
  EXPECT_EQ(a.shaderName(), "no/such/shader");
  EXPECT_TRUE(log.contains("no shader named 'no/such/shader'"));
  // Two materials name the same missing shader, yet the whole capture holds one line, so the
  // second use adds no report.
  EXPECT_EQ(log.lines(), 1);
  a.setShader("lit");
  EXPECT_FALSE(a.shader().unknown);
}

class RendererMaterialTest : public ::testing::Test {
 protected:
  RendererMaterialTest() {
    engine.addModule(std::make_unique<Renderer>());
    shared->setFloat("_Dissolve", 0);
    // Loops over the addresses of the two members, so that the assignment through r fills a and b
    // themselves.
    for (auto** r : {&a, &b}) {
      *r = createPrimitiveObject(engine, PrimitiveType::Quad)->getComponent<MeshRenderer>();
      (*r)->setSharedMaterial(shared);
    }
  }
  Engine engine;
  std::shared_ptr<Material> shared = std::make_shared<Material>("beam");
  MeshRenderer* a = nullptr;
  MeshRenderer* b = nullptr;
};

TEST_F(RendererMaterialTest, InstancesAreIndependent) {
  Material& mine = a->material();
  EXPECT_NE(&mine, shared.get());
  // Written through the reference and read back through a second material() call, which must not
  // copy again.
  mine.setFloat("_Dissolve", 0.5f);
  mine.setVector("_EndPoint", {1, 2, 3, 0});
  EXPECT_EQ(a->material().getFloat("_Dissolve"), 0.5f);
  EXPECT_EQ(&a->material(), &mine);  // the same instance from then on
  EXPECT_EQ(a->sharedMaterial(), &mine);
  EXPECT_EQ(shared->getFloat("_Dissolve"), 0.0f);
  EXPECT_EQ(b->sharedMaterial(), shared.get());
  EXPECT_EQ(b->material().getVector("_EndPoint"), Vec4{});
  EXPECT_NE(&b->material(), &a->material());
}

TEST_F(RendererMaterialTest, SwappingTheMaterialAtRunTimeDropsTheInstance) {
  // Gives the renderer an instance first, so that the swap below has one to drop.
  a->material().setColor({1, 0, 0, 1});
  auto ice = std::make_shared<Material>("lit/transparent");
  ice->setColor({0.6f, 0.8f, 1, 0.7f});
  a->setSharedMaterial(ice);
  EXPECT_EQ(a->sharedMaterial(), ice.get());
  EXPECT_EQ(a->drawnMaterial().color(), ice->color());
  // The next instance copies the new material.
  EXPECT_EQ(a->material().shaderName(), "lit/transparent");
  EXPECT_EQ(ice->color(), Color(0.6f, 0.8f, 1, 0.7f));
}

TEST_F(RendererMaterialTest, RendererWithoutMaterialInstancesTheDefault) {
  auto* c = createPrimitiveObject(engine, PrimitiveType::Cube)->getComponent<MeshRenderer>();
  EXPECT_EQ(c->sharedMaterial(), nullptr);
  EXPECT_EQ(c->drawnMaterial().shaderName(), "lit");
  // This instances the default for c alone; d, created afterwards, must still read white, which
  // fails if the default itself was tinted.
  c->material().setColor({0, 1, 0, 1});
  auto* d = createPrimitiveObject(engine, PrimitiveType::Cube)->getComponent<MeshRenderer>();
  EXPECT_EQ(d->drawnMaterial().color(), Color::white());
}

}  // namespace
}  // namespace eng
