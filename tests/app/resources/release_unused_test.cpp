// The scene transition's release of unused assets frees built-in resources the
// resource manager no longer counts, and keeps those it still counts.

#include "ResourceFixture.h"
#include "app/boot/SceneStates.h"
#include "app/resources/EngineAssets.h"
#include "engine/Resources.h"

namespace kestrel::testing {
namespace {

using app::AssetType;

// The empty manifest and index put both paths outside any bundle, so these loads are answered from
// the files under Resources.
class ReleaseUnusedTest : public ResourceFixture {
 protected:
  void SetUp() override {
    WriteManifest({});
    WriteIndex({});
    dir_.Write("Resources/ui/title.txt", "title");
    dir_.Write("Resources/ui/other.txt", "other");
    engine::Resources::SetRoot(dir_ / "Resources");
    app::EngineAssets::UseBuiltinResources();
    StartModules();
  }
  // The manager outlives the test, so ReleaseAll keeps its entries out of the next one.
  void TearDown() override {
    app::BuiltinResources::SetSource(nullptr);
    rm().ReleaseAll();
  }
  const AssetType& Text() { return AssetType::Named(app::EngineAssets::kTextAssetTypeName); }
};

TEST_F(ReleaseUnusedTest, TheTransitionFreesWhatTheManagerReleasedAndKeepsWhatItCounts) {
  // These references add nothing to the manager's count, which moves with Load and Unload alone.
  // They can therefore watch the objects: one turns false once its object is freed.
  engine::Ref<engine::Object> title = rm().Load("ui/title", Text());
  engine::Ref<engine::Object> other = rm().Load("ui/other", Text());
  ASSERT_TRUE(title && other);
  rm().Unload("ui/other", Text());
  Frame();  // the entry of "ui/other" is released
  ASSERT_EQ(rm().FindEntry("ui/other", Text()), nullptr);
  // Compared as a difference, because earlier transitions may already have raised the counter.
  const int before = app::TransitionState::ReleaseCount();

  app::TransitionState::ReleaseUnusedAssets();
  EXPECT_EQ(app::TransitionState::ReleaseCount(), before + 1);
  EXPECT_FALSE(other) << "nothing uses it any more";
  EXPECT_TRUE(title) << "still counted by the resource manager";

  // Same steps for the asset that survived the first release: with its count gone and its entry
  // released by the pass, the next transition frees it too.
  rm().Unload("ui/title", Text());
  Frame();
  app::TransitionState::ReleaseUnusedAssets();
  EXPECT_FALSE(title);
  engine::Ref<engine::Object> reloaded = rm().Load("ui/title", Text());
  EXPECT_TRUE(reloaded) << "loads again from its file";
  rm().Unload("ui/title", Text());
}

}  // namespace
}  // namespace kestrel::testing
