/*
 * Checks how materials store and share values, and how renderers, graphics and resource files use
 * them. A lookup goes from the material's own value to the shader's default and then to zero,
 * while a renderer swaps its shared material for a private copy on first access. Shaders are found
 * by name in a static registry, so the tests that define one use names of their own under "Test/".
 */
#include <gtest/gtest.h>


#include "EngineFixture.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "engine/ui/Graphic.h"

namespace kestrel::engine::testing {
namespace {

class MaterialTest : public EngineTest {};

TEST_F(MaterialTest, PropertyIdsAreStablePerName) {
  const int a = Shader::PropertyToID("_FadeAmount");
  EXPECT_EQ(a, Shader::PropertyToID("_FadeAmount"));
  // Names are case sensitive, so a different spelling gets a different id.
  EXPECT_NE(a, Shader::PropertyToID("_fadeamount"));
  EXPECT_NE(a, 0);
  EXPECT_EQ(Shader::IDToName(a), "_FadeAmount");
  // An id that was never handed out gives an empty name.
  EXPECT_EQ(Shader::IDToName(-5), "");
}

TEST_F(MaterialTest, ValuesFallBackToShaderDefaultsThenZero) {
  ShaderProperties defaults;
  defaults.SetFloat(Shader::PropertyToID("_Glow"), 0.5f);
  defaults.SetColor(Shader::PropertyToID("_Color"), Color::red());
  Ref<Shader> shader = Shader::Define("Test/Glow", defaults);
  ASSERT_TRUE(Shader::Find("Test/Glow") == shader);
  EXPECT_FALSE(Shader::Find("Test/Missing"));

  Ref<Material> m = Material::Create(shader);
  // A material made from a shader starts with the shader's name.
  EXPECT_EQ(m->name(), "Test/Glow");
  EXPECT_TRUE(m->HasProperty("_Glow"));
  EXPECT_FLOAT_EQ(m->GetFloat("_Glow"), 0.5f);
  // color() reads the "_Color" property, here still the shader's default.
  EXPECT_EQ(m->color(), Color::red());
  EXPECT_FALSE(m->HasProperty("_Other"));
  EXPECT_FLOAT_EQ(m->GetFloat("_Other"), 0.0f);

  // By name and by id reach the same value; a set value makes the property known.
  m->SetFloat(Shader::PropertyToID("_Glow"), 2.0f);
  m->SetVector("_Other", {1, 2, 3, 4});
  EXPECT_FLOAT_EQ(m->GetFloat("_Glow"), 2.0f);
  EXPECT_TRUE(m->HasProperty("_Other"));
  EXPECT_EQ(m->GetVector(Shader::PropertyToID("_Other")), Vector4(1, 2, 3, 4));
  EXPECT_FLOAT_EQ(Material::Create(shader)->GetFloat("_Glow"), 0.5f);  // the shader's default is untouched
}

TEST_F(MaterialTest, KeywordsAreASortedSet) {
  // Keywords belong to the material itself, so they work with no shader set.
  Ref<Material> m = Material::Create(Ref<Shader>());
  m->EnableKeyword("B_ON");
  m->EnableKeyword("A_ON");
  m->EnableKeyword("B_ON");
  // Neither the order of enabling nor the repeated "B_ON" shows in the result.
  EXPECT_EQ(m->shaderKeywords(), (std::vector<std::string>{"A_ON", "B_ON"}));
  m->DisableKeyword("A_ON");
  // Switching off a keyword that was never on has no effect.
  m->DisableKeyword("NEVER");
  EXPECT_FALSE(m->IsKeywordEnabled("A_ON"));
  EXPECT_TRUE(m->IsKeywordEnabled("B_ON"));

  // The copy is a snapshot: later changes to the source do not reach it until the properties are
  // copied again, which brings the keywords along.
  Ref<Material> copy = Material::Create(m);
  m->EnableKeyword("C_ON");
  EXPECT_FALSE(copy->IsKeywordEnabled("C_ON"));
  copy->CopyPropertiesFromMaterial(m);
  EXPECT_TRUE(copy->IsKeywordEnabled("C_ON"));
}

TEST_F(MaterialTest, RendererInstancesItsSharedMaterialOnceAndFreesItWithItself) {
  Ref<Material> shared = Material::Create(Shader::Define("Test/Body"));
  shared->SetName("Body");
  shared->SetFloat("_Cut", 1.0f);
  Ref<GameObject> go = GameObject::Create("body");
  Ref<MeshRenderer> r = go->AddComponent<MeshRenderer>();
  EXPECT_FALSE(r->material());  // empty slot
  r->SetSharedMaterial(shared);
  // Taken after the shared material exists, so any rise from here on is the renderer's own copy.
  const int live = Material::LiveCount();

  // The first call clones the shared material and puts the clone in the slot. From then on
  // material() and sharedMaterial() both return that clone, so reading again makes no further
  // copy.
  Ref<Material> own = r->material();
  ASSERT_TRUE(own);
  EXPECT_FALSE(own == shared);
  EXPECT_EQ(own->name(), "Body (Instance)");
  EXPECT_FLOAT_EQ(own->GetFloat("_Cut"), 1.0f);
  EXPECT_TRUE(r->material() == own);
  EXPECT_TRUE(r->sharedMaterial() == own);
  own->SetFloat("_Cut", 0.0f);
  // The change to the clone must not reach the material that other renderers may share.
  EXPECT_FLOAT_EQ(shared->GetFloat("_Cut"), 1.0f);
  EXPECT_EQ(Material::LiveCount(), live + 1);

  Object::Destroy(go);
  Frame();
  // The clone belongs to the renderer and dies with it, which brings the live count back to its
  // starting value.
  EXPECT_FALSE(own);
  EXPECT_TRUE(shared);  // not the renderer's to free
  EXPECT_EQ(Material::LiveCount(), live);
}

TEST_F(MaterialTest, PropertyBlockIsCopiedInAndOut) {
  Ref<GameObject> go = GameObject::Create("r");
  Ref<Renderer> r = go->AddComponent<MeshRenderer>();
  MaterialPropertyBlock block;
  EXPECT_TRUE(block.isEmpty());
  block.SetColor("_Color", Color(1, 1, 1, 0.05f));
  r->SetPropertyBlock(block);
  block.Clear();  // the renderer kept its own copy
  EXPECT_TRUE(r->HasPropertyBlock());

  MaterialPropertyBlock out;
  // Planted so that the next call is seen to replace the contents of the block, not to merge into
  // them.
  out.SetFloat("_Stale", 3.0f);
  r->GetPropertyBlock(out);
  EXPECT_FALSE(out.HasProperty("_Stale"));
  EXPECT_FLOAT_EQ(out.GetColor(Shader::PropertyToID("_Color")).a, 0.05f);

  // Setting an empty block is how a renderer's block is removed.
  r->SetPropertyBlock(MaterialPropertyBlock());
  EXPECT_FALSE(r->HasPropertyBlock());
}

TEST_F(MaterialTest, GraphicFallsBackToTheDefaultMaterial) {
  Ref<GameObject> go = GameObject::Create("img");
  Ref<Image> img = go->AddComponent<Image>();
  Ref<Material> def = Graphic::defaultGraphicMaterial();
  EXPECT_TRUE(img->material() == def);
  EXPECT_FALSE(img->HasMaterialOverride());

  Ref<Material> own = Material::Create(def);
  img->SetMaterial(own);
  EXPECT_TRUE(img->material() == own);
  // A destroyed override reads as null, so the graphic returns to the default with no call to
  // SetMaterial.
  Object::DestroyImmediate(own);
  EXPECT_TRUE(img->material() == def);
  img->SetMaterial(nullptr);
  EXPECT_FALSE(img->HasMaterialOverride());
}

TEST_F(MaterialTest, MaterialFilesLoadFromTheResourceFolder) {
  ::kestrel::testing::TempDir dir;
  // The keywords are written out of order on purpose; the loaded material must list them sorted.
  dir.Write("materials/Fade.mat", R"({"shader": "Test/FileShader", "renderQueue": 3000, "floats": {"_Cut": 0.25},
                        "colors": {"_Color": [1, 0, 0, 0.5]}, "keywords": ["Z_ON", "A_ON"], "enableInstancing": true})");
  // Three ways to fail: text where a number belongs, a number where a boolean belongs, and a file
  // that is not JSON at all.
  dir.Write("materials/Bad.mat", R"({"floats": {"_Cut": "high"}})");
  dir.Write("materials/BadInstancing.mat", R"({"enableInstancing": 1})");
  dir.Write("materials/Broken.mat", "{not json");
  Resources::SetRoot(dir.path());

  Ref<Material> m = Resources::Load<Material>("materials/Fade");
  ASSERT_TRUE(m);
  // The name comes from the file name, without folder or extension, and not from the shader as it
  // does for a material made in code.
  EXPECT_EQ(m->name(), "Fade");
  EXPECT_TRUE(m->shader() == Shader::Find("Test/FileShader"));
  EXPECT_EQ(m->renderQueue, 3000);
  EXPECT_FLOAT_EQ(m->GetFloat("_Cut"), 0.25f);
  EXPECT_EQ(m->color(), Color(1, 0, 0, 0.5f));
  EXPECT_EQ(m->shaderKeywords(), (std::vector<std::string>{"A_ON", "Z_ON"}));
  EXPECT_TRUE(m->enableInstancing);

  ::kestrel::testing::LogCapture log;
  EXPECT_FALSE(Resources::Load<Material>("materials/Bad"));
  EXPECT_FALSE(Resources::Load<Material>("materials/Broken"));
  EXPECT_FALSE(Resources::Load<Material>("materials/BadInstancing"));
  // At least one error per file; a loader may log more than that.
  EXPECT_GE(log.Errors(), 3u);
}

}  // namespace
}  // namespace kestrel::engine::testing
