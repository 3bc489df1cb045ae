// Battle screen pieces: timed tips on game time, the battle text list asset,
// the marker badge and the in-place pooled spawn.
#include <gtest/gtest.h>

#include <memory>

#include "battle/DelayedCall.h"
#include "engine/SerializedAsset.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/UiTestBase.h"
#include "ui/battle/BattleWidgets.h"

namespace kestrel::ui::testing {
namespace {

// Drives delayed hides, a kept settings asset and a scale-shown badge from a small UI fixture. The
// delayed-call queue, the list's kept instance and the asset source are shared by the whole
// process, so the fixture empties the queue on entry and resets all three on exit; otherwise one
// test's leftovers would reach the next. Tests move time with Step and read visibility from the x
// scale, because these widgets hide by scaling and stay active.
class BattleWidgets : public UiTestBase {
 protected:
  BattleWidgets() { battle::DelayedCall::Clear(); }
  ~BattleWidgets() override {
    battle::DelayedCall::Clear();
    BattleTextList::ResetInstance();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }

  // Advances game time in 0.1 s frames, running the delayed calls as the application's update does.
  void Step(double seconds) {
    // Adding 0.5 rounds to the nearest frame count, since the product may land just below a whole
    // number: Step(0.4) gives 4.5, cut to 4 frames.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
      Frame(0.1);
      // Ticked after the frame has moved the clock, so a call that falls due in this frame also
      // runs in it.
      battle::DelayedCall::Tick();
    }
  }

  static bool Shown(const engine::Ref<engine::Transform>& t) { return t->localScale().x > 0.5f; }
};

TEST_F(BattleWidgets, ATimedTipHidesOneSecondAfterEachShowAndTheFirstHideIsNotPostponed) {
  auto root = Child("Tip");
  auto content = Child(TimedTip::kContentName, root)->transform();
  TimedTip tip(root->transform());
  EXPECT_FALSE(Shown(content)) << "made hidden";

  tip.Show();
  EXPECT_TRUE(Shown(content));
  Step(0.5);
  tip.Show();  // a second show within the second
  Step(0.4);
  EXPECT_TRUE(Shown(content));
  Step(0.2);  // 1.1 s after the first show
  EXPECT_FALSE(Shown(content)) << "the first show's hide still runs";
  // Now 1.6 s after the first show and 1.1 s after the second, so no hide may still be waiting.
  Step(0.5);
  EXPECT_FALSE(Shown(content));
  EXPECT_EQ(battle::DelayedCall::Pending(), 0u);

  tip.Show();
  tip.Hide();
  EXPECT_FALSE(Shown(content)) << "hidden at once when asked";
}

TEST_F(BattleWidgets, TipsWithoutContentAndSilentTipsDoNothing) {
  auto root = Child("Bare");
  TimedTip bare(root->transform());
  EXPECT_FALSE(bare.content());
  bare.Show();
  Step(1.5);
  EXPECT_TRUE(Shown(root->transform())) << "the root itself is never scaled";

  std::unique_ptr<TipEntry> silent = std::make_unique<SilentTip>(root->transform());
  silent->Show();
  silent->Hide();
  EXPECT_TRUE(Shown(root->transform()));
  // A hide queued by the bare tip would have run within the 1.5 s above, so this count speaks for
  // the silent tip.
  EXPECT_EQ(battle::DelayedCall::Pending(), 0u);

  // A tip whose content went away before its hide ran.
  auto root2 = Child("Gone");
  auto content = Child(TimedTip::kContentName, root2);
  TimedTip gone(root2->transform());
  gone.Show();
  engine::Object::DestroyImmediate(content);
  // No expectation follows: the hide due at 1 s has to run against the destroyed content without a
  // crash.
  Step(1.5);
}

TEST_F(BattleWidgets, TheTextListLoadsOnceAndAgainOnlyWhenItWasDestroyed) {
  BattleTextList::Register();
  auto source = std::make_shared<kestrel::testing::AssetTableSource>();
  session::AssetProvider::GetInstance().SetSource(source);
  kestrel::testing::LogCapture log;
  // The table is still empty. The failure must not be remembered, because the same call has to
  // succeed once the asset is there.
  EXPECT_EQ(BattleTextList::Instance(), nullptr) << "missing asset";
  EXPECT_EQ(log.Errors(), 1u);

  auto first = engine::ScriptableObjectRegistry::Create(BattleTextList::kTypeName);
  auto* list = static_cast<BattleTextList*>(first.get());
  list->entries = {{"a"}, {"b"}};
  list->SetValue(2.5f);
  // The Ref does not keep the list alive; first stays its owner, which the reset further down
  // relies on.
  source->assets[BattleTextList::kAssetPath] = engine::Ref<engine::Object>(list);
  // Counted from here, as the failed lookup may already have raised the counter.
  const int loads = source->loads;
  EXPECT_EQ(BattleTextList::Instance(), list);
  EXPECT_EQ(BattleTextList::Instance(), list);
  EXPECT_EQ(source->loads, loads + 1) << "kept after the first load";
  EXPECT_EQ(BattleTextList::Instance()->entries[1].name, "b");
  EXPECT_EQ(BattleTextList::Instance()->GetValue(), 2.5f);

  auto second = engine::ScriptableObjectRegistry::Create(BattleTextList::kTypeName);
  source->assets[BattleTextList::kAssetPath] = engine::Ref<engine::Object>(second.get());
  first.reset();  // the kept list is gone
  EXPECT_EQ(BattleTextList::Instance(), second.get());
}

TEST_F(BattleWidgets, TheSampleTextListReads) {
  BattleTextList::Register();
  kestrel::testing::LogCapture log;
  auto asset = engine::SerializedAsset::ReadFile(kestrel::testing::SourceDir() / "data" / "Resources" / "settings" /
                                                 "BattleTextList.asset");
  ASSERT_NE(asset, nullptr);
  auto made = asset->CreateSettings();
  // The type comes from the file here, so the cast is a checked one and a wrong type ends the test
  // before entries is read.
  auto* list = dynamic_cast<BattleTextList*>(made.get());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->entries.size(), 2u) << "kinds 3 and 4 of the notice need two";
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(BattleWidgets, TheBadgeShowsAndHidesItsRectByScale) {
  auto go = Child("Badge");
  auto badge = go->AddComponent<StatusBadge>();
  EXPECT_EQ(badge->cachedObject(), go);
  EXPECT_EQ(badge->cachedRect(), engine::RectTransform::Of(go));
  // Hidden first, so that a SetTarget or SetMode that showed the badge would be noticed.
  badge->Show(false);
  EXPECT_FALSE(Shown(go->transform()));
  badge->SetTarget(go);
  badge->SetMode(3);
  EXPECT_FALSE(Shown(go->transform())) << "target and mode change nothing";
  badge->Show(true);
  EXPECT_TRUE(Shown(go->transform()));
}

}  // namespace
}  // namespace kestrel::ui::testing
