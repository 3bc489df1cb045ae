/*
 * Exercises the small rendering helpers of the boot code on scenes built by hand: a material
 * shared by child graphics, a driver that feeds a shader float, a fade that follows the battle's
 * toggle, and a walker over a list of elements. Components do their work in the player's tick, so
 * tests change the scene, call Frame and then look at materials and property blocks. The shared
 * material, the resource root and the current battle are process-wide state, which is why several
 * tests reset them before or after use.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/boot/BattleGenericSpecialization.h"
#include "app/boot/RenderHelpers.h"
#include "app/resources/EngineAssets.h"
#include "app/resources/ResourceManager.h"
#include "battle/BattleManager.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::app {
namespace {

using engine::GameObject;
using engine::Material;
using engine::Ref;

class RenderHelpersTest : public ::testing::Test {
 protected:
  RenderHelpersTest() : clock_(std::make_shared<engine::ManualClock>()), player_(clock_) {}
  // Ends whatever battle a test began, so that the next test starts with none; tests that never
  // began one pass through here too.
  ~RenderHelpersTest() override { battle::BattleManager::End(); }
  // Time is advanced before the tick, so components see the new time within the same frame.
  void Frame(double seconds = 0.25) {
    clock_->AdvanceSeconds(seconds);
    player_.Tick();
  }
  Ref<GameObject> Child(const std::string& name, Ref<GameObject> parent) {
    auto go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }

  std::shared_ptr<engine::ManualClock> clock_;
  engine::Player player_;
};

TEST_F(RenderHelpersTest, ChildGraphicsShareOneMaterialWhileEnabled) {
  testing::LogCapture log;
  auto root = GameObject::Create("Root");
  auto own = root->AddComponent<engine::Image>();
  auto label = Child("Label", root)->AddComponent<engine::Text>();
  auto hiddenObject = Child("Hidden", root);
  auto hidden = hiddenObject->AddComponent<engine::Image>();
  // Deactivated before the helper's first frame, so the helper has never seen this graphic as
  // active.
  hiddenObject->SetActive(false);
  auto helper = root->AddComponent<ChildGraphicMaterial>();
  Frame();

  Ref<Material> shared = ChildGraphicMaterial::GetSharedMaterial();
  ASSERT_TRUE(shared);
  EXPECT_TRUE(shared == ChildGraphicMaterial::GetSharedMaterial());
  EXPECT_FALSE(helper->IsDirty());
  // The two are the root's own image and the label; the image on the inactive object is left out.
  EXPECT_EQ(helper->graphics().size(), 2u);
  EXPECT_TRUE(own->material() == shared);
  EXPECT_TRUE(label->material() == shared);
  EXPECT_FALSE(hidden->HasMaterialOverride());

  // A graphic that appears below (or is shown) is picked up on the next frame;
  // one that is hidden goes back to its default.
  hiddenObject->SetActive(true);
  auto late = Child("Late", root)->AddComponent<engine::Image>();
  // One frame now has to handle three changes at once: an object shown, a graphic added and an
  // object hidden.
  label->gameObject()->SetActive(false);
  Frame();
  EXPECT_TRUE(hidden->material() == shared);
  EXPECT_TRUE(late->material() == shared);
  EXPECT_FALSE(label->HasMaterialOverride());

  helper->MarkDirty();
  EXPECT_TRUE(helper->IsDirty());
  // Marking dirty empties the list at once, and the next frame collects it again.
  EXPECT_TRUE(helper->graphics().empty());
  Frame();
  // Own, hidden and late are active now, while the label's object is not, which makes three.
  EXPECT_EQ(helper->graphics().size(), 3u);

  helper->SetEnabled(false);
  EXPECT_TRUE(helper->graphics().empty());
  // Disabling takes the override off every graphic that still had it, without waiting for a frame.
  for (auto g : {own, hidden, late}) EXPECT_FALSE(g->HasMaterialOverride());
}

TEST_F(RenderHelpersTest, SharedMaterialIsMadeAgainOnceDestroyed) {
  engine::Object::DestroyImmediate(ChildGraphicMaterial::GetSharedMaterial());  // kept for the process
  // Capturing starts after the line above, because the getter there may itself make a material and
  // log it.
  testing::LogCapture log;
  Ref<Material> first = ChildGraphicMaterial::GetSharedMaterial();
  ASSERT_TRUE(first);
  // No material file here: made from the shader, and said so.
  EXPECT_TRUE(first->shader() == engine::Shader::Find(ChildGraphicMaterial::kShaderName));
  EXPECT_TRUE(log.Contains("ChildGraphicMaterial"));
  engine::Object::DestroyImmediate(first);
  Ref<Material> second = ChildGraphicMaterial::GetSharedMaterial();
  EXPECT_TRUE(second);
  // A destroyed material must not be handed out again, so the second call has to produce a new
  // object.
  EXPECT_FALSE(second == first);
}

TEST_F(RenderHelpersTest, SharedMaterialComesFromTheResourceFolderWhenThere) {
  // Kept for the process, with the resource manager's entry for it.
  engine::Object::DestroyImmediate(ChildGraphicMaterial::GetSharedMaterial());
  ResourceManager::GetInstance().ReleaseAll();
  testing::TempDir dir;
  dir.Write("materials/ChildGraphic.mat", R"({"shader": "UI/ChildGraphic", "floats": {"_Grey": 1}})");
  const auto previousRoot = engine::Resources::Root();
  // The root is switched before the getter is called, since the getter keeps the first material it
  // obtains.
  engine::Resources::SetRoot(dir.path());
  EngineAssets::UseBuiltinResources();
  Ref<Material> m = ChildGraphicMaterial::GetSharedMaterial();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->name(), "ChildGraphic");
  // A value of 1 can only come from the file's floats, so this tells the loaded material from one
  // made from the shader alone.
  EXPECT_FLOAT_EQ(m->GetFloat("_Grey"), 1.0f);
  // The root is process-wide and the temporary folder disappears with dir, so loaded assets are
  // dropped and the old root is put back for later tests.
  engine::Resources::UnloadAll();
  engine::Resources::SetRoot(previousRoot);
}

TEST_F(RenderHelpersTest, ShaderFloatDriverOverridesTheBaseOneFrameAtATime) {
  auto shared = Material::Create(engine::Shader::Define("Test/Dissolve"));
  shared->SetFloat("_Dissolve", 0.3f);
  auto go = GameObject::Create("Body");
  auto renderer = go->AddComponent<engine::MeshRenderer>();
  renderer->SetSharedMaterial(shared);
  auto driver = go->AddComponent<ShaderFloatDriver>();
  driver->propertyName = "_Dissolve";
  Frame();

  Ref<Material> own = driver->material();
  ASSERT_TRUE(own);
  // The driver writes to a material of its own, so other renderers using the shared one are not
  // affected.
  EXPECT_FALSE(own == shared);
  // The base value is read from the material, not set by the test, and is what the driver falls
  // back to.
  EXPECT_FLOAT_EQ(driver->baseValue, 0.3f);

  driver->value = 0.9f;  // as an animation writes it during the frame
  Frame();
  EXPECT_FLOAT_EQ(own->GetFloat("_Dissolve"), 0.9f);
  // After pushing 0.9 to the material the driver resets value to the base 0.3. An animation must
  // write again each frame to keep its effect, and without a new write the next frame pushes 0.3.
  EXPECT_FLOAT_EQ(driver->value, 0.3f);
  Frame();
  EXPECT_FLOAT_EQ(own->GetFloat("_Dissolve"), 0.3f);
  EXPECT_FLOAT_EQ(shared->GetFloat("_Dissolve"), 0.3f);
}

TEST_F(RenderHelpersTest, ShaderFloatDriverWithoutThePropertyLogsAndStaysIdle) {
  testing::LogCapture log;
  auto go = GameObject::Create("Body");
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(Material::Create(engine::Shader::Define("Test/Plain")));
  auto driver = go->AddComponent<ShaderFloatDriver>();
  driver->propertyName = "_Missing";
  // This object has no renderer at all, whereas the one above has a renderer whose material lacks
  // the property. Both end without a material, and each logs one message naming the property.
  auto bare = GameObject::Create("Bare")->AddComponent<ShaderFloatDriver>();
  bare->propertyName = "_Missing";
  Frame();
  EXPECT_FALSE(driver->material());
  EXPECT_FALSE(bare->material());
  EXPECT_EQ(log.Count("_Missing"), 2u);
  driver->value = 5;
  Frame();
  // An idle driver does not reset value to a base, so the 5 stays as written.
  EXPECT_FLOAT_EQ(driver->value, 5);  // nothing driven
}

TEST_F(RenderHelpersTest, RendererFadeFollowsTheBattleToggle) {
  auto color = [](const Ref<engine::MeshRenderer>& r) {
    engine::MaterialPropertyBlock b;
    r->GetPropertyBlock(b);
    return b.GetColor(RendererFade::kColorProperty);
  };
  auto a = GameObject::Create("A")->AddComponent<engine::MeshRenderer>();
  auto b = GameObject::Create("B")->AddComponent<engine::MeshRenderer>();
  auto gone = GameObject::Create("C")->AddComponent<engine::MeshRenderer>();
  // Destroying a renderer before Init shows that the list may contain dead references without
  // stopping the ones after it.
  engine::Object::DestroyImmediate(gone->gameObject());

  battle::BattleManager& manager = battle::BattleManager::Begin();
  // The toggle is on before the fade exists, so Init has to apply the current state itself and
  // cannot rely on a change being raised.
  manager.SetToggle(true);
  RendererFade fade;
  fade.Init({a, gone, b});
  EXPECT_EQ(color(a), engine::Color(1, 1, 1, 0.05f));
  EXPECT_EQ(color(b), engine::Color(1, 1, 1, 0.05f));

  manager.SetToggle(false);
  EXPECT_EQ(color(a), engine::Color(1, 1, 1, 1));
  EXPECT_EQ(color(b), engine::Color(1, 1, 1, 1));

  fade.Dispose();
  EXPECT_EQ(manager.ToggleHandlerCount(), 0);
  manager.SetToggle(true);
  // After Dispose the toggle no longer reaches the fade, and the renderers keep their last colour.
  EXPECT_EQ(color(a), engine::Color(1, 1, 1, 1));
}

TEST_F(RenderHelpersTest, RendererFadeOutsideABattleOrAcrossBattles) {
  testing::LogCapture log;
  auto a = GameObject::Create("A")->AddComponent<engine::MeshRenderer>();
  {
    RendererFade fade;
    fade.Init({a});
    EXPECT_EQ(log.Errors(), 1u);
    // Without a battle Init logs one error but still writes the property block to its renderers.
    EXPECT_TRUE(a->HasPropertyBlock());
  }
  // A fade that outlives its battle leaves the next one alone.
  auto fade = std::make_unique<RendererFade>();
  battle::BattleManager::Begin();
  fade->Init({a});
  battle::BattleManager::End();
  battle::BattleManager& next = battle::BattleManager::Begin();
  int calls = 0;
  next.AddToggleChanged([&](bool) { ++calls; });
  // The fade subscribed to the battle that has ended. Its destructor must not touch the current
  // one, so the handler added above is still called and remains the only one registered.
  fade.reset();
  next.SetToggle(true);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(next.ToggleHandlerCount(), 1);
}

TEST_F(RenderHelpersTest, BattleManagerRaisesTheToggleOnlyOnAChange) {
  battle::BattleManager& m = battle::BattleManager::Begin();
  std::vector<bool> seen;
  int second = 0;
  // A handler that unsubscribes another while raised does not break the pass.
  int other = 0;
  m.AddToggleChanged([&](bool on) {
    seen.push_back(on);
    m.RemoveToggleChanged(other);
  });
  other = m.AddToggleChanged([&](bool) { ++second; });
  // The toggle starts off, so setting false is no change and raises nothing; the repeated true
  // below is dropped in the same way.
  m.SetToggle(false);
  m.SetToggle(true);
  m.SetToggle(true);
  m.SetToggle(false);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  // The second handler still gets the pass during which it is removed, but not the later one for
  // false.
  EXPECT_EQ(second, 1);
  EXPECT_EQ(battle::BattleManager::GetInstance(), &m);
  battle::BattleManager::End();
  EXPECT_EQ(battle::BattleManager::GetInstance(), nullptr);
}

TEST_F(RenderHelpersTest, BattleGenericSpecializationWalksEveryElement) {
  BattleGenericSpecialization s;
  s.Run();
  EXPECT_EQ(s.LastVisited(), 0);
  for (int i = 0; i < 3; ++i) s.Add(i);
  s.Run();
  s.Release();
  // The elements are 0, 1 and 2, yet the result is 3, so LastVisited tells how far the walk went
  // and not the last element's value. Release leaves the elements in place.
  EXPECT_EQ(s.LastVisited(), 3);
  EXPECT_EQ(s.elements(), (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace kestrel::app
