// The model preview module: which previews it keeps, its background and its idle answer.
#include <gtest/gtest.h>

#include "render/ModelLoader.h"
#include "ui/preview/ModelPreviewModule.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// Exercises the module that owns the character, item and config previews, watching which of them
// and which background survive each open call. The module is a singleton and its current kind and
// view type are static, so the fixture sets both before each test and closes everything
// afterwards. The opened previews are reached through the module's getters, and most checks
// compare those with the static values.
class ModelPreviewModuleTest : public UiTestBase {
 protected:
  ModelPreviewModuleTest() {
    ModelPreviewModule::CurrentKind = 1;
    ModelPreviewModule::CurrentViewType = 0;
    // The background is hung under this object. The last test destroys it to show that previews
    // open without one.
    parent = engine::GameObject::Create(ModelPreviewModule::kPreviewParentName);
    area = Child("DragArea");
  }
  ~ModelPreviewModuleTest() override { module.CloseAll(false); }
  ModelPreviewModule& module = ModelPreviewModule::GetInstance();
  engine::Ref<engine::GameObject> parent, area;
};

TEST_F(ModelPreviewModuleTest, CloseAllWithNothingOpenOnlyReshowsAndReleases) {
  engine::Ref<engine::GameObject> hidden = engine::GameObject::Create(ModelPreviewModule::kHiddenObjectName);
  // The counter belongs to the shared module and may already have been raised by other tests, so
  // only the difference is checked.
  const int releases = module.ResourceReleases();
  module.CloseAll(true);
  EXPECT_EQ(module.ResourceReleases(), releases + 1);
  EXPECT_TRUE(hidden->activeSelf());
  EXPECT_FALSE(module.GetSceneRoot());
}

TEST_F(ModelPreviewModuleTest, OpeningACharacterDropsTheItemPreviewAndAConfigModelKeepsIt) {
  std::vector<int> attachments{5000};
  module.OpenItem(7, area, &attachments, 2, 1);
  ASSERT_TRUE(module.GetItemPreview());
  EXPECT_EQ(module.GetItemPreview()->attachmentIds, attachments);
  // This reference tests false once its object is destroyed, which is how the loss of the
  // background is seen below.
  engine::Ref<engine::GameObject> itemRoot = module.GetSceneRoot();
  ASSERT_TRUE(itemRoot);
  EXPECT_EQ(itemRoot->transform()->parent(), parent->transform());

  // The numbers all differ so that swapped arguments show up. After the area come skin set 3, skin
  // B 4, skin 5, view type 1 and scene index 2, as the getters confirm.
  module.OpenCharacter(12, area, 3, 4, 5, 1, 2);
  EXPECT_FALSE(module.GetItemPreview());
  EXPECT_FALSE(itemRoot) << "the item's background went with it";
  EXPECT_EQ(module.GetCharacterId(), 12);
  EXPECT_EQ(module.GetSkinId(), 5);
  EXPECT_EQ(module.GetSkinBId(), 4);
  EXPECT_EQ(module.GetSkinSetId(), 3);
  EXPECT_EQ(module.GetSceneIndex(), 2);
  EXPECT_EQ(ModelPreviewModule::CurrentViewType, 1);

  // Held here because the module forgets this root when the config model opens.
  engine::Ref<engine::GameObject> characterRoot = module.GetSceneRoot();
  module.OpenConfigModel(30, area, 0, 2);
  ASSERT_TRUE(module.GetCharacterPreview()) << "a config model keeps the character preview";
  ASSERT_TRUE(module.GetConfigModelPreview());
  EXPECT_TRUE(characterRoot) << "the earlier background stays in the scene, untracked";
  EXPECT_NE(module.GetSceneRoot(), characterRoot);
  // One call updates both open previews, not just the one of the current kind.
  module.Update();
  EXPECT_EQ(module.GetCharacterPreview()->Updates(), 1);
  EXPECT_EQ(module.GetConfigModelPreview()->Updates(), 1);
  // The module no longer tracks this background, so closing everything would not remove it and the
  // test does so itself.
  engine::Object::DestroyImmediate(characterRoot);
}

TEST_F(ModelPreviewModuleTest, OpenByKindThreeBuildsOnlyTheBackground) {
  // Kind 3 stops after the background here, while OpenConfigModel in the previous test also
  // creates the preview.
  module.OpenByKind(9, area, 3);
  EXPECT_TRUE(module.GetSceneRoot());
  EXPECT_FALSE(module.GetCharacterPreview());
  EXPECT_FALSE(module.GetItemPreview());
  EXPECT_FALSE(module.GetConfigModelPreview());
  module.OpenByKind(9, area, 1);
  ASSERT_TRUE(module.GetCharacterPreview());
  EXPECT_EQ(module.GetCharacterId(), 9);
}

TEST_F(ModelPreviewModuleTest, IdleFollowsTheCurrentKindsPreview) {
  EXPECT_TRUE(module.IsIdle()) << "nothing open";
  module.OpenCharacter(12, area, 0, 0, 0, 1, 0);
  // A preview of the current kind that is not interactive makes the module busy.
  module.SetInteractive(false);
  EXPECT_FALSE(module.IsIdle());
  // Only the static kind changes, with no item opened. IsIdle then looks for an item preview,
  // finds none and answers true.
  ModelPreviewModule::CurrentKind = 2;
  EXPECT_TRUE(module.IsIdle()) << "kind 2 current ignores the character preview";
  module.ReplayShowcase();
  EXPECT_FALSE(module.GetCharacterPreview()->replayPending) << "only while kind 1 is current";
  ModelPreviewModule::CurrentKind = 1;
  module.ReplayShowcase();
  EXPECT_TRUE(module.GetCharacterPreview()->replayPending);
  // Asking for a replay leaves the earlier SetInteractive(false) as it was.
  EXPECT_FALSE(module.GetCharacterPreview()->interactive);
  module.SetInteractive(true);
  // The view type goes two ways: to the current preview as a request and into the module's static
  // value.
  module.SetViewType(4);
  EXPECT_EQ(module.GetCharacterPreview()->requestedViewType, 4);
  EXPECT_EQ(ModelPreviewModule::CurrentViewType, 4);
}

TEST_F(ModelPreviewModuleTest, WithoutThePreviewParentNoBackgroundIsBuiltButThePreviewOpens) {
  engine::Object::DestroyImmediate(parent);
  module.OpenItem(7, area, nullptr, 1, 0);
  EXPECT_FALSE(module.GetSceneRoot());
  ASSERT_TRUE(module.GetItemPreview());
  // A null attachment list ends up as an empty one in the preview.
  EXPECT_TRUE(module.GetItemPreview()->attachmentIds.empty());
}

}  // namespace
}  // namespace kestrel::ui::testing
