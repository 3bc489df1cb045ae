// A firearm's ammunition from its weapon row in a running battle: the
// starting counts by the battle mode, the kept chambered round, shots, the
// part slots and the one row-override subscription.

#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "character/core/ItemClasses.h"
#include "character/core/WeaponItem.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "settings/RowOverrideCache.h"

namespace kestrel::character {
namespace {

class WeaponAmmo : public testing::CharacterWorld {
 protected:
  WeaponAmmo() { Session().SetBattleModeRow(&mode); }
  // The session holds a pointer to the mode member, which dies before the base class part, so the
  // pointer is taken back here.
  ~WeaponAmmo() override { Session().SetBattleModeRow(nullptr); }

  static config::WeaponRow Row(int32_t magazine, int32_t total, int32_t chamber, int32_t autoChamber = 0) {
    config::WeaponRow row;
    row.SetColumn19(magazine);
    row.SetTotalRounds(total);
    row.SetChamberRound(chamber);
    row.SetAutoChamber(autoChamber);
    return row;
  }
  // Reads the counts through the same property tag that the tests write them with.
  static battle::AmmoRecord Ammo(const WeaponItem& w) { return w.Get(battle::prop::SetAmmoCounts{}); }

  config::BattleModeRow mode;  // column 17 = 0: weapons are limited
  Character owner;
};

TEST_F(WeaponAmmo, TheRowStartsTheCountsByTheBattleMode) {
  WeaponItem rifle(10010, &owner);
  // The total includes the loaded magazine: 120 - 30 leaves 90 spare. The item keeps a pointer to
  // the row, so the row must stay alive while the item uses it.
  const config::WeaponRow plain = Row(30, 120, 0);
  rifle.SetWeaponRow(&plain);
  EXPECT_EQ(Ammo(rifle), (battle::AmmoRecord{30, 90, false}));
  // Keeping a round takes one more from the spare: 120 - 30 - 1 = 89, with the magazine still
  // full.
  const config::WeaponRow chambering = Row(30, 120, 1);
  rifle.SetWeaponRow(&chambering);
  EXPECT_EQ(Ammo(rifle), (battle::AmmoRecord{30, 89, true})) << "the kept round comes from the spare";

  // The session sees the changed column through its pointer, but the counts follow only at the
  // reset. The spare becomes -1 for unlimited; taking the kept round from it would give -2, so
  // that value must be left out of the subtraction.
  mode.SetColumn17(1);
  rifle.ResetAmmo();
  EXPECT_EQ(Ammo(rifle), (battle::AmmoRecord{30, -1, true})) << "unlimited stays unlimited after the subtraction";
  EXPECT_EQ(rifle.GetSpareRounds(), -1);
}

TEST_F(WeaponAmmo, AFirearmMadeByEquipmentIdStartsItsRowsAmmunition) {
  // No row is set by hand here: creation alone has to find the row and start the counts.
  auto rifle = ItemClasses::Create(1001, 0, &owner);  // magazine 30 of 120, no kept round
  ASSERT_NE(dynamic_cast<WeaponItem*>(rifle.get()), nullptr);
  EXPECT_EQ(Ammo(static_cast<WeaponItem&>(*rifle)), (battle::AmmoRecord{30, 90, false}));
}

TEST_F(WeaponAmmo, ShotsAndTotalsOfChamberingAndPlainWeapons) {
  WeaponItem rifle(10010, &owner);
  const config::WeaponRow chambering = Row(30, 120, 1, 1);
  rifle.SetWeaponRow(&chambering);
  // With an empty magazine the shot uses the chambered round, and the 10 spare rounds stay where
  // they are until a reload.
  rifle.Set(battle::prop::SetAmmoCounts{}, battle::AmmoRecord{0, 10, true});
  rifle.ConsumeRound();
  EXPECT_EQ(Ammo(rifle), (battle::AmmoRecord{0, 10, false})) << "nothing loaded to chamber";
  rifle.Set(battle::prop::SetAmmoCounts{}, battle::AmmoRecord{5, 10, true});
  // The chambered round counts: 5 + 1 = 6. The shot then fires it and chambers another from the
  // magazine, leaving 4 and the flag still set.
  EXPECT_EQ(rifle.GetTotalRounds(), 6);
  rifle.ConsumeRound();
  EXPECT_EQ(Ammo(rifle), (battle::AmmoRecord{4, 10, true}));

  const config::WeaponRow plain = Row(30, 120, 0);
  rifle.SetWeaponRow(&plain);
  // The flag is set although this row keeps no round. The total then ignores it, giving 5, and the
  // shot comes straight from the magazine.
  rifle.Set(battle::prop::SetAmmoCounts{}, battle::AmmoRecord{5, 10, true});
  EXPECT_EQ(rifle.GetTotalRounds(), 5);
  rifle.ConsumeRound();
  EXPECT_EQ(Ammo(rifle), (battle::AmmoRecord{4, 10, true})) << "the flag unchanged";
}

TEST_F(WeaponAmmo, PartSlotsFollowTheMaskAndTheOverrideNoticeIsHeardOnce) {
  settings::RowOverrideCache& overrides = settings::RowOverrideCache::GetInstance();
  // The cache is shared, so the test compares with the count before and does not assume zero.
  const size_t before = overrides.SubscriberCount();
  {
    WeaponItem rifle(10010, &owner);
    config::WeaponRow row = Row(30, 120, 0);
    // Slots are listed as bit values, not bit positions: 0b10110 gives 2, 4 and 16.
    row.SetModeFlags(0b10110);
    rifle.SetWeaponRow(&row);
    // Setting a row again must not subscribe a second time, or every notice would be handled
    // twice.
    rifle.SetWeaponRow(&row);
    EXPECT_EQ(rifle.GetPartSlots(), (std::vector<int32_t>{2, 4, 16}));
    EXPECT_EQ(overrides.SubscriberCount(), before + 1);
    // The row is edited in place, and the item rereads it through its kept pointer when the notice
    // comes.
    row.SetModeFlags(1);
    overrides.RaiseOverridesChanged();
    EXPECT_EQ(rifle.GetPartSlots(), std::vector<int32_t>{1}) << "an override may change the slots";
    kestrel::testing::LogCapture log;
    rifle.SetWeaponRow(nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error, "1001"), 1u);
    EXPECT_EQ(rifle.GetPartSlots(), std::vector<int32_t>{1}) << "a null row changes nothing";
  }
  EXPECT_EQ(overrides.SubscriberCount(), before) << "a destroyed item stops listening";

  // The battle's teardown drops the cache with its subscribers; an item that outlives it leaves
  // the next cache's subscribers alone.
  settings::RowOverrideCache::RestoreAll();
  auto rifle = std::make_unique<WeaponItem>(10010, &owner);
  const config::WeaponRow row = Row(30, 120, 0);
  rifle->SetWeaponRow(&row);
  // This drops the cache the rifle subscribed to while the rifle still lives.
  settings::RowOverrideCache::RestoreAll();
  settings::RowOverrideCache& next = settings::RowOverrideCache::GetInstance();
  // An unrelated subscriber joins the new cache. If the rifle's destructor removed its old
  // subscription from whichever cache is current, this one could be lost and the count would be 0.
  next.AddOnOverridesChanged([] {});
  rifle.reset();
  EXPECT_EQ(next.SubscriberCount(), 1u);
}

}  // namespace
}  // namespace kestrel::character
