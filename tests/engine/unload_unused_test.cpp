// Releasing unused assets frees what nothing holds or shows, and nothing else.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleWriter.h"
#include "engine/Material.h"
#include "engine/Media.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/ScriptableObject.h"
#include "support/TempDir.h"

namespace kestrel::engine::testing {
namespace {

class KeptSettings final : public ScriptableObject {};

class UnloadUnusedTest : public EngineTest {
 protected:
  void SetUp() override {
    ScriptableObjectRegistry::Register<KeptSettings>("KeptSettings");
    dir.Write("held.txt", "held");
    dir.Write("loose.txt", "loose");
    dir.Write("shown.mat", R"({"shader": "Test/Unlit"})");
    dir.Write("intro.video", R"({"length": 2})");
    dir.Write("thing.prefab", R"({"kind": "prefab", "name": "thing", "root": {"name": "thing"}})");
    dir.Write("kept.asset", R"({"kind": "settings", "type": "KeptSettings", "fields": {}})");
    Resources::SetRoot(dir.path());
  }
  kestrel::testing::TempDir dir;
};

TEST_F(UnloadUnusedTest, HeldAndShownAssetsStayAndTheRestIsFreed) {
  Ref<Object> held = Resources::Load("held");
  Ref<Object> loose = Resources::Load("loose");
  Ref<Material> shown = Resources::Load<Material>("shown");
  Ref<VideoClip> clip = Resources::Load<VideoClip>("intro");
  Ref<Object> prefab = Resources::Load("thing");
  Ref<Object> settings = Resources::Load("kept");
  ASSERT_TRUE(held && loose && shown && clip && prefab && settings);
  AssetHold hold(held);
  AssetHold copy = hold;
  auto go = GameObject::Create("shows");
  go->AddComponent<Renderer>()->SetSharedMaterial(shown);
  go->AddComponent<VideoPlayer>()->SetClip(clip);
  const int requests = Resources::UnloadUnusedRequests();

  EXPECT_EQ(Resources::UnloadUnusedAssets(), 2);
  EXPECT_EQ(Resources::UnloadUnusedRequests(), requests + 1);
  EXPECT_FALSE(loose);
  EXPECT_FALSE(prefab);
  EXPECT_TRUE(held && shown && clip && settings);

  hold = nullptr;
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 0) << "the copy still holds it";
  copy = Ref<Object>();
  Object::DestroyImmediate(Ref<Object>(go.get()));
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 3);
  EXPECT_FALSE(held || shown || clip);
  EXPECT_TRUE(settings) << "settings assets stay for the run";

  Ref<Object> again = Resources::Load("loose");
  ASSERT_TRUE(again) << "a freed asset loads again from its file";
}

TEST_F(UnloadUnusedTest, AssetsThatAnUnloadedBundleLeftBehindAreFreedUnlessHeld) {
  AssetBundle::RegisterDecoder("TextAsset", [](const std::string& name, std::span<const uint8_t> bytes) {
    return std::make_shared<TextAsset>(name, std::string(bytes.begin(), bytes.end()));
  });
  AssetBundleWriter writer("b");
  ASSERT_TRUE(writer.Add("a.txt", "TextAsset", std::string_view("a")));
  ASSERT_TRUE(writer.Add("b.txt", "TextAsset", std::string_view("b")));
  std::shared_ptr<AssetBundle> bundle = AssetBundle::LoadFromMemory(writer.Build());
  ASSERT_TRUE(bundle);
  Ref<Object> a = bundle->LoadAsset("a.txt", "TextAsset");
  Ref<Object> b = bundle->LoadAsset("b.txt", "TextAsset");
  ASSERT_TRUE(a && b);
  AssetHold hold(a);
  bundle->Unload(false);
  EXPECT_TRUE(a && b) << "left alive by the bundle";
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  hold = nullptr;
  Resources::UnloadUnusedAssets();
  EXPECT_FALSE(a);
}

}  // namespace
}  // namespace kestrel::engine::testing
