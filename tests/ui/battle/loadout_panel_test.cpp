// The character loadout panel over a recording character and the sample
// tables: what a snapshot copies, the change bits it reports, the partial
// redraws, the counts by kind (also compact) and the health fill's edges.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "BattleHudFixture.h"
#include "UnitHudFixture.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "support/LogCapture.h"
#include "ui/HudHooks.h"
#include "ui/UIHelper.h"
#include "ui/battle/LoadoutPanel.h"

namespace kestrel::ui::testing {
namespace {

// A character whose values the tests set directly, so each change that a snapshot should notice
// can be made one at a time.
struct Watched final : ILoadoutCharacter {
  std::unique_ptr<battle::CharacterSpawnInfo> spawn;
  int32_t health = 80, maximum = 100;
  // The optionals separate "no count" from a count of 0. Position 0 answers with item0 and other
  // positions with item4, which starts without a value.
  std::optional<int32_t> l1{30}, s1{90}, l2{7}, s2{21}, item0{2}, item4{std::nullopt};
  const battle::CharacterSpawnInfo* GetSpawnInfo() const override { return spawn.get(); }
  int32_t GetHealth() const override { return health; }
  int32_t GetMaxHealth() const override { return maximum; }
  std::optional<int32_t> GetLoadout1LoadedCount() const override { return l1; }
  std::optional<int32_t> GetLoadout1SpareCount() const override { return s1; }
  std::optional<int32_t> GetLoadout2LoadedCount() const override { return l2; }
  std::optional<int32_t> GetLoadout2SpareCount() const override { return s2; }
  std::optional<int32_t> GetListItemCount(int position) const override { return position == 0 ? item0 : item4; }
};

/// A spawn record: player uid `uid`, team 1, character 1, weapons 1001 and 1003, items 31 and 41.
std::unique_ptr<battle::CharacterSpawnInfo> Spawn(uint32_t uid, int team = 1) {
  battle::PlayerBattleRecord r;
  // This field is optional and has to be given a value before its uid can be set.
  r.Field1.emplace();
  r.Field1->SetValue(uid);
  r.Field3.SetValue(2);
  r.Field5 = static_cast<decltype(r.Field5)>(team);
  r.Field6 = std::string("Ann");
  r.Field8.SetValue(1);
  r.Field10.Field2.SetValue(1001);
  r.Field11.Field2.SetValue(1003);
  r.Field12.SetValue(31);
  r.Field13.SetValue(41);
  // The capture lasts until the function returns, so what Create logs does not reach the test's
  // output.
  kestrel::testing::LogCapture quiet;
  return battle::CharacterSpawnInfo::Create(r, {});
}

// Builds the children that the panel looks up by path: portrait, names, the two side marks, four
// numbered slots and the health fill. It is made without a parent, so a test can create as many as
// it needs.
engine::Ref<engine::GameObject> PanelPrefab() {
  using P = LoadoutPanel;
  auto root = HudChild(nullptr, "Loadout");
  HudImage(root, P::kPortraitPath);
  HudText(root, P::kDisplayNamePath);
  HudText(root, P::kCharacterNamePath);
  HudChild(root, P::kSideOnePath);
  HudChild(root, P::kSideOtherPath);
  for (int i = 0; i < 4; ++i) {
    auto slot = HudChild(root, P::kSlotPrefix + std::to_string(i));
    HudImage(slot, LoadoutSlotWidget::kIconPath);
    HudText(slot, LoadoutSlotWidget::kNamePath);
    HudText(HudChild(slot, "Loaded"), "Text");
    HudText(HudChild(slot, "Spare"), "Text");
  }
  HudImage(HudChild(root, "Health"), "Fill");
  return root;
}

// Fixture with one watched character and one panel prefab. The members are initialised before the
// constructor body runs, so the spawn record can be assigned there.
class Loadout : public BattleHudTest {
 protected:
  Loadout() { watched->spawn = Spawn(500); }
  static bool Shown(const engine::Ref<engine::Transform>& t) { return UIHelper::IsShownByScale(t); }
  std::shared_ptr<Watched> watched = std::make_shared<Watched>();
  engine::Ref<engine::GameObject> root = PanelPrefab();
};

TEST_F(Loadout, ASnapshotCopiesTheCharacterAndKeepsItsRecordsOnReinit) {
  auto snapshot = LoadoutSnapshot::Create(watched, 1);
  EXPECT_EQ(snapshot->GetPlayerUid(), 500);
  EXPECT_EQ(snapshot->GetTeamId(), 1);
  EXPECT_EQ(snapshot->GetHealth(), 80);
  // The slot order is not the order of the kinds: the third slot is kind 4 with item 31, and the
  // fourth is kind 3 with item 41.
  const int kinds[4] = {snapshot->GetRecord(0)->GetKind(), snapshot->GetRecord(1)->GetKind(),
                        snapshot->GetRecord(2)->GetKind(), snapshot->GetRecord(3)->GetKind()};
  EXPECT_EQ(std::vector<int>(kinds, kinds + 4), (std::vector<int>{1, 2, 4, 3}));
  EXPECT_EQ(snapshot->GetRecord(0)->GetItemId(), 1001);
  EXPECT_EQ(snapshot->GetRecord(2)->GetItemId(), 31);
  EXPECT_FALSE(snapshot->GetRecord(2)->GetSpareCount().has_value()) << "list items never have a spare count";

  // Init with another character has to refill the existing records. The pointer compare shows that
  // a holder of a record may keep it across the change of player.
  LoadoutSlotRecord* first = snapshot->GetRecord(0);
  auto other = std::make_shared<Watched>();
  other->spawn = Spawn(600, 2);
  snapshot->Init(other, 1);
  EXPECT_EQ(snapshot->GetRecord(0), first);
  EXPECT_EQ(snapshot->GetPlayerUid(), 600);
}

TEST_F(Loadout, RefreshReportsChangesAsBits) {
  auto snapshot = LoadoutSnapshot::Create(watched, 1);
  // Nothing has changed since Create, so no bit is set. Each Refresh also stores what it saw,
  // which is why the calls below report only the latest change.
  EXPECT_EQ(snapshot->Refresh(), 0);
  watched->health = 40;
  watched->s1 = 60;
  // Bit 2 stands for health, and a slot's bit is 4 shifted left by its index. The changed spare
  // count belongs to slot 0 and gives 4, slot 1 gives 8 below, and slot 3 gives 32.
  EXPECT_EQ(snapshot->Refresh(), 2 | 4);
  watched->item4 = 1;  // gains a value
  EXPECT_EQ(snapshot->Refresh(), 32);
  watched->l2 = std::nullopt;  // loses one
  EXPECT_EQ(snapshot->Refresh(), 8);
  EXPECT_EQ(snapshot->Refresh(), 0) << "two counts without values are equal";
  // A new uid ends the comparison early with bit 1 alone. Health was changed to 1 as well, yet the
  // snapshot still holds 40.
  watched->spawn = Spawn(501);
  watched->health = 1;
  EXPECT_EQ(snapshot->Refresh(), 1) << "another player: nothing else compared";
  EXPECT_EQ(snapshot->GetHealth(), 40);

  // Created with 0 as its second argument, a snapshot does not follow its character: the drop to 5
  // is not reported.
  auto still = LoadoutSnapshot::Create(watched, 0);
  watched->health = 5;
  EXPECT_EQ(still->Refresh(), 0);
}

TEST_F(Loadout, UpdateRedrawsOnlyTheFlaggedPieces) {
  LoadoutPanel panel(root->transform(), 0);
  // The snapshot is bound first and everything drawn once, which gives Update a complete picture
  // to change in part. Health 80 of 100 fills the bar to 0.8.
  panel.Bind(LoadoutSnapshot::Create(watched, 1));
  panel.RefreshAll();
  EXPECT_EQ(panel.displayName()->text(), "Ann");
  EXPECT_EQ(panel.characterName()->text(), "Rook unit");
  EXPECT_TRUE(Shown(panel.sideOne()));
  EXPECT_FALSE(Shown(panel.sideOther()));
  EXPECT_FLOAT_EQ(panel.healthFill()->fillAmount(), 0.8f);
  // The counts so far are noted because the full redraw has already raised them. What matters is
  // the growth that Update causes.
  const int redraws[4] = {panel.slot(0).refreshes(), panel.slot(1).refreshes(), panel.slot(2).refreshes(),
                          panel.slot(3).refreshes()};
  watched->health = 50;
  // One loaded count and the health differ, so only slot 0 may be redrawn along with the fill. The
  // spare count is unchanged and keeps its slash, as "/90".
  watched->l1 = 29;
  panel.Update();
  EXPECT_FLOAT_EQ(panel.healthFill()->fillAmount(), 0.5f);
  EXPECT_EQ(panel.slot(0).refreshes(), redraws[0] + 1);
  EXPECT_EQ(panel.slot(1).refreshes(), redraws[1]);
  EXPECT_EQ(panel.slot(2).refreshes(), redraws[2]);
  EXPECT_EQ(panel.slot(3).refreshes(), redraws[3]);
  EXPECT_EQ(panel.slot(0).loadedText()->text(), "29");
  EXPECT_EQ(panel.slot(0).spareText()->text(), "/90");
}

TEST_F(Loadout, CountsFollowTheKindAndCompactShowsNone) {
  for (int compact : {0, 1}) {
    SCOPED_TRACE(compact);
    // Each pass gets its own prefab, so the compact panel does not start from the state the first
    // one left behind.
    auto prefab = PanelPrefab();
    // A list item with none left is shown at half opacity instead of with a "0". The compact flag
    // makes no difference to that, while it does hide both counts of the weapon slot.
    watched->item0 = 0;
    LoadoutPanel panel(prefab->transform(), compact);
    panel.Bind(LoadoutSnapshot::Create(watched, 1));
    panel.RefreshAll();
    LoadoutSlotWidget& item = panel.slot(2);
    EXPECT_FALSE(Shown(item.loadedGroup())) << "kind 4 at 0: no count text";
    EXPECT_FLOAT_EQ(item.canvasGroup()->alpha(), 0.5f) << "but dimmed";
    EXPECT_EQ(Shown(panel.slot(0).loadedGroup()), compact == 0);
    EXPECT_EQ(Shown(panel.slot(0).spareGroup()), compact == 0);
    // A slot without a count is still a filled slot: only its count group is hidden.
    EXPECT_TRUE(Shown(panel.slot(3).root()));
    EXPECT_FALSE(Shown(panel.slot(3).loadedGroup())) << "item 41 has no count";
  }
}

// An entry that names no item for a slot (0, as a server leaves the two item slots) hides the slot
// instead of looking a row up for it.
TEST_F(Loadout, ASlotOfItemZeroIsHiddenWithoutAnError) {
  // Built by hand and not through Spawn, because the two item fields have to stay unset. Only the
  // weapon slots name an item.
  battle::PlayerBattleRecord r;
  r.Field1.emplace();
  r.Field1->SetValue(501);
  r.Field5 = static_cast<decltype(r.Field5)>(1);
  r.Field8.SetValue(1);
  r.Field10.Field2.SetValue(1001);
  r.Field11.Field2.SetValue(1003);
  {
    kestrel::testing::LogCapture quiet;
    watched->spawn = battle::CharacterSpawnInfo::Create(r, {});
  }
  // This capture starts after the one around Create has ended, so it counts only what binding and
  // drawing the panel logs.
  kestrel::testing::LogCapture log;
  LoadoutPanel panel(root->transform(), 0);
  panel.Bind(LoadoutSnapshot::Create(watched, 1));
  panel.RefreshAll();
  EXPECT_TRUE(Shown(panel.slot(0).root()));
  EXPECT_FALSE(Shown(panel.slot(2).root()));
  EXPECT_FALSE(Shown(panel.slot(3).root()));
  EXPECT_EQ(log.Count("no item row"), 0u);
}

TEST_F(Loadout, TheHealthFillAtAMaximumOfZero) {
  struct Case {
    int32_t health;
    float fill;
  };
  // A maximum of 0 must not end in a division by it: 0 of 0 gives an empty bar and 30 of 0 a full
  // one, so the fill stays between 0 and 1.
  for (const Case& c : {Case{0, 0.0f}, Case{30, 1.0f}}) {
    watched->health = c.health;
    watched->maximum = 0;
    LoadoutPanel panel(PanelPrefab()->transform(), 0);
    panel.Bind(LoadoutSnapshot::Create(watched, 0));
    panel.RefreshAll();
    EXPECT_FLOAT_EQ(panel.healthFill()->fillAmount(), c.fill) << c.health;
  }
}

TEST_F(Loadout, AFullRedrawIsNotTracedAndTracingComesBack) {
  bool tracing = true;
  std::vector<bool> set;
  // The setter both records each call and changes the value the getter returns, so the panel sees
  // its own switch take effect.
  HudHooks::Install({.getTraceLoads = [&tracing] { return tracing; },
                     .setTraceLoads = [&](bool on) {
                       set.push_back(on);
                       tracing = on;
                     }});
  LoadoutPanel panel(root->transform(), 0);
  panel.Bind(LoadoutSnapshot::Create(watched, 1));
  panel.RefreshAll();
  // Tracing is switched off before the redraw and back on after it, in exactly two calls.
  EXPECT_EQ(set, (std::vector<bool>{false, true}));
  // When tracing was off to begin with, the setter must not be called, since switching it "back"
  // on would change the user's choice.
  tracing = false;
  set.clear();
  panel.RefreshAll();
  EXPECT_TRUE(set.empty()) << "off stays off";
  // The hooks hold references to this test's locals and must be cleared before those go out of
  // scope.
  HudHooks::Clear();
}

}  // namespace
}  // namespace kestrel::ui::testing
