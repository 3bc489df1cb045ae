// The character preview in a small preview scene: settings, zoom presets and
// their transitions, the showcase and closing.
#include <gtest/gtest.h>

#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/appearance_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/QualitySettings.h"
#include "ui/preview/ModelPreviewModule.h"
#include "ui/preview/PreviewViews.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// Builds a preview root with cameras, a model root and three settings components, then drives a
// CharacterPreview against it by calling its methods directly and reading its public fields.
// InitScene has to succeed before anything else, since it picks the settings and the camera the
// later calls work on. Requests such as SetViewType and ReplayShowcase only take effect over the
// following updates, so the tests call Tick between asking and checking. Listeners live in the
// static EventMessenger, which the destructor empties after each test.
class CharacterPreviewTest : public UiTestBase {
 protected:
  CharacterPreviewTest() {
    root = engine::GameObject::Create(PreviewViewBase::kRootName);
    engine::Ref<engine::GameObject> cameras = Under("Cameras", root);
    mainCamera = Under("Main", cameras)->AddComponent<engine::Camera>();
    modelRoot = Under("ModelRoot", root);
    engine::Ref<engine::GameObject> kind = Under("Kind1", root);
    shown = Under("Shown", kind);
    // Shown starts inactive and Hidden stays active, the reverse of what the first test expects
    // after InitScene, so both checks prove a change.
    shown->SetActive(false);
    hiddenChild = Under("Hidden", kind);
    // Both of these keep the default kind, so their order under ModelRoot is what decides between
    // them. Swapping the two lines would break the first test.
    first = Under("SettingsA", modelRoot)->AddComponent<PreviewViewSettings>();
    settings = Under("SettingsB", modelRoot)->AddComponent<PreviewViewSettings>();
    // Three different fields of view let a reading of 30, 20 or 10 tell which preset was used.
    settings->fov1 = 30;
    settings->fov2 = 20;
    settings->fov3 = 10;
    settings->position2 = {0, -1};
    other = Under("Other", modelRoot)->AddComponent<PreviewViewSettings>();
    // A kind 2 component comes last, so code that took the last settings of whatever kind would
    // pick the wrong one.
    other->kind = 2;
  }
  ~CharacterPreviewTest() override { EventMessenger::Cleanup(); }
  static engine::Ref<engine::GameObject> Under(const char* name, const engine::Ref<engine::GameObject>& parent) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  /// Runs frames of `dt` while the preview ticks.
  void Tick(CharacterPreview& p, int frames, double dt = 0.05) {
    for (int i = 0; i < frames; ++i) {
      // The clock moves before the update, so each Update sees a fresh step. Twenty frames at the
      // default step make one second.
      Frame(dt);
      p.Update();
    }
  }

  engine::Ref<engine::GameObject> root, modelRoot, shown, hiddenChild;
  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<PreviewViewSettings> first, settings, other;
};

TEST_F(CharacterPreviewTest, TheLastKindOneSettingsWinAndTheSceneIsPrepared) {
  CharacterPreview preview;
  ASSERT_TRUE(preview.InitScene());
  EXPECT_EQ(preview.settings, settings) << "the later of two kind-1 settings";
  EXPECT_EQ(preview.camera, mainCamera);
  EXPECT_TRUE(shown->activeSelf());
  EXPECT_FALSE(hiddenChild->activeSelf());
  EXPECT_EQ(mainCamera->transform()->localPosition(), settings->cameraPosition);

  // The root has to be gone at once, because the next InitScene looks for it within the same
  // frame.
  engine::Object::DestroyImmediate(root);
  CharacterPreview missing;
  EXPECT_FALSE(missing.InitScene()) << "no preview root";
}

TEST_F(CharacterPreviewTest, ViewTypesAnimateAndAreRefusedMidTransition) {
  CharacterPreview preview;
  ASSERT_TRUE(preview.InitScene());
  preview.ApplyViewType(1);
  EXPECT_FLOAT_EQ(preview.GetFov(), 30);
  EXPECT_EQ(preview.progress, 10) << "applied without animation";
  Tick(preview, 2);
  EXPECT_FLOAT_EQ(preview.GetFov(), 30) << "nothing animates after ApplyViewType";

  ASSERT_TRUE(preview.SetViewType(2, false));
  // One step of 0.05 seconds leaves the view strictly between the old 30 and the new 20, which is
  // the state the refusal below needs.
  Tick(preview, 1);
  EXPECT_TRUE(preview.transitioning);
  EXPECT_GT(preview.GetFov(), 20);
  EXPECT_LT(preview.GetFov(), 30);
  EXPECT_FALSE(preview.SetViewType(3, false)) << "refused mid-transition";
  Tick(preview, 10);
  // The approach may end slightly off its target, hence a tolerance here instead of an exact
  // comparison.
  EXPECT_NEAR(preview.GetFov(), 20, 0.01);
  EXPECT_FALSE(preview.transitioning);
  EXPECT_EQ(preview.appliedViewType, 2);
  EXPECT_EQ(preview.modelRootRect->anchoredPosition(), engine::Vector2(0, -1));
  EXPECT_TRUE(preview.SetViewType(3, false)) << "accepted once within 0.01";

  // 7 targets preset 1, while its preset field of view is the third one's.
  Tick(preview, 20);
  // The change to view type 3 was accepted just before and needs the second of ticks above to
  // finish, or this request would be refused too.
  ASSERT_TRUE(preview.SetViewType(7, false));
  EXPECT_FLOAT_EQ(preview.targetFov, 30);
  EXPECT_FLOAT_EQ(preview.GetPresetFov(7), 10);
}

TEST_F(CharacterPreviewTest, AShowcaseWithoutDurationNeverEndsAndClosingPostsTheBank) {
  CharacterPreview preview;
  ASSERT_TRUE(preview.InitScene());
  // A skin set id is what lets a pending replay start. The last test leaves it unset and the
  // replay stays pending.
  preview.skinSetId = 4;
  settings->showcaseDuration = 0;
  preview.ReplayShowcase();
  EXPECT_FALSE(preview.rotator.enabled) << "drags stop while the showcase is asked for";
  // Half a second in five steps is enough for the pending replay to turn into a playing one.
  Tick(preview, 5, 0.1);
  EXPECT_FALSE(preview.replayPending);
  EXPECT_TRUE(preview.showcasePlaying);
  // Forty steps of 0.25 seconds are ten seconds, with the showcase still running at the end.
  Tick(preview, 40, 0.25);
  EXPECT_TRUE(preview.showcasePlaying) << "duration 0: it never ends";
  EXPECT_FALSE(preview.rotator.enabled);

  std::vector<std::string> banks;
  Callback<std::string> heard([&](const std::string& bank) { banks.push_back(bank); });
  // The listener has to be in place before Close, which posts the bank name during the call.
  EventMessenger::AddListener<std::string>(EventIds::At(CharacterPreview::kBankEventIndex), heard);
  engine::Ref<engine::GameObject> scenery = engine::GameObject::Create(ModelPreviewModule::kHiddenObjectName);
  settings->hiddenObject = scenery->transform();
  // Switched off by hand so that Close has something to show again.
  scenery->SetActive(false);
  // The qualified name calls the base class version directly, without virtual dispatch.
  preview.PreviewViewBase::LoadModel(1);  // finds the cameras that closing switches off
  preview.Close();
  EXPECT_TRUE(preview.closed);
  // The whole list is compared, so posting the bank twice would fail as well.
  EXPECT_EQ(banks, std::vector<std::string>{CharacterPreview::kCloseBank});
  EXPECT_TRUE(scenery->activeSelf()) << "the hidden object shows again";
  EXPECT_FALSE(mainCamera->gameObject()->activeSelf());
}

// The preview plays the set's own sound ids; the result showcase's ids are not its.
TEST_F(CharacterPreviewTest, AShowcasePostsTheSetsPreviewSoundsOnly) {
  // The sample tables have to be in place before the skin set table is fetched on the next line.
  config::testing::ScopedSampleTables tables;
  auto sets = config::ConfigTables::GetSkinSetTable();
  ASSERT_TRUE(sets);
  CharacterPreview preview;
  ASSERT_TRUE(preview.InitScene());
  // PlayShowcase is called directly here, so the test sets both the id and its row itself.
  preview.skinSetId = 302;
  preview.skinSetRow = sets->GetRow(302);
  ASSERT_TRUE(preview.skinSetRow);
  preview.PlayShowcase();
  // Comparing the full list also catches extra sounds, not just a missing one.
  EXPECT_EQ(PostedIds(), std::vector<uint32_t>{platform::SoundIdFromName("skin_music")});
}

TEST_F(CharacterPreviewTest, AReplayWithoutASkinSetOnlyTurnsBack) {
  CharacterPreview preview;
  ASSERT_TRUE(preview.InitScene());
  // Set by hand so that the check at the end shows the waiting replay has not cleared it.
  preview.interactive = true;
  preview.ReplayShowcase();
  EXPECT_TRUE(preview.rotator.enabled);
  EXPECT_TRUE(preview.rotator.resetPending) << "the model turns back to rest";
  // Two seconds pass, four times what the replay with a skin set needed to start.
  Tick(preview, 20, 0.1);
  EXPECT_FALSE(preview.showcasePlaying);
  EXPECT_TRUE(preview.interactive);
  EXPECT_TRUE(preview.replayPending) << "the replay is only played with a skin set";
}

}  // namespace
}  // namespace kestrel::ui::testing
