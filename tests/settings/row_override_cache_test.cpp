// Weapon and buff overrides over the packed sample tables.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "settings/RowOverrideCache.h"
#include "support/LogCapture.h"

namespace kestrel::settings {
namespace {

using config::ConfigTables;
using config::WeaponRow;

// Applies overrides to the live config rows through the one shared RowOverrideCache and checks the
// rows afterwards. Factors are taken from the row as it was loaded, so repeated overrides do not
// multiply up, and a restore puts the loaded values back. The same cache holds numbered settings
// slots, read through static getters with a fallback, and a list of subscribers. RestoreAll drops
// all of this together, so the fixture calls it after every test to keep one test's overrides out
// of the next.
class RowOverrides : public ::testing::Test {
 protected:
  void SetUp() override {
    config::testing::LoadSampleTables();
    rifle = ConfigTables::GetWeaponTable()->GetRow(1001);
    ASSERT_NE(rifle, nullptr);
    // The clone keeps the loaded values for comparison, because overrides change the row in place.
    loaded = rifle->Clone();
  }
  void TearDown() override {
    // Restoring writes into table rows, so it has to come before the tables are cleared.
    RowOverrideCache::RestoreAll();
    ConfigTables::Clear();
  }
  static std::vector<float> Values(const config::FloatArray& a) { return {a.begin(), a.end()}; }

  // Points into the live weapon table, which owns the row; it is not valid after Clear.
  WeaponRow* rifle = nullptr;
  WeaponRow loaded;
};

TEST_F(RowOverrides, ScalesFromTheLoadedRowAndNeverCompounds) {
  WeaponOverride o;
  o.WeaponId = 1001;
  o.SpreadGrowth = 2.0f;
  EXPECT_EQ(RowOverrideCache::GetInstance().ApplyWeaponOverride(o), rifle);
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded.GetColumn67() * 2);
  o.SpreadGrowth = 3.0f;
  RowOverrideCache::GetInstance().ApplyWeaponOverride(o);
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded.GetColumn67() * 3) << "three times the data value, not six";

  WeaponOverride all;
  all.WeaponId = 1001;
  // One Recoil factor scales several list columns element by element: 0.5, 0.6, 0.7 times 2 gives
  // 1.0, 1.2, 1.4. AimDuration likewise covers both the aim-in and the aim-out time.
  all.Recoil = 2.0f;
  all.BaseSpread = 0.5f;
  all.MoveSpread = 4.0f;
  all.RecoilLimit = 1.5f;
  all.AimDuration = 2.0f;
  // Magazine, StatBar and Range replace the column's value and are not factors: 45 is stored as
  // 45. The StatBar integers land in a float list.
  all.Magazine = 45;
  all.StatBar = std::vector<int32_t>{1, 2, 3};
  all.Range = 12.0f;
  RowOverrideCache::GetInstance().ApplyWeaponOverride(all);
  RowOverrideCache::GetInstance().ApplyWeaponOverride(all);  // twice is once
  EXPECT_EQ(Values(rifle->GetRecoilYMin()), (std::vector<float>{1.0f, 1.2f, 1.4f}));
  EXPECT_EQ(Values(rifle->GetRecoilXMax()), (std::vector<float>{0.6f, 0.8f, 1.0f, 1.2f}));
  // Scaling must build new lists. Writing into the existing elements would also change any copy
  // that shares them, and with it the base for the next override.
  EXPECT_EQ(Values(loaded.GetRecoilYMin()), (std::vector<float>{0.5f, 0.6f, 0.7f})) << "the loaded lists stay";
  EXPECT_FLOAT_EQ(rifle->GetBaseSpread(), loaded.GetBaseSpread() * 0.5f);
  EXPECT_FLOAT_EQ(rifle->GetMoveSpreadFactor(), loaded.GetMoveSpreadFactor() * 4);
  EXPECT_FLOAT_EQ(rifle->GetRecoilYLimit(), loaded.GetRecoilYLimit() * 1.5f);
  EXPECT_FLOAT_EQ(rifle->GetAimInDuration(), loaded.GetAimInDuration() * 2);
  EXPECT_FLOAT_EQ(rifle->GetAimOutDuration(), loaded.GetAimOutDuration() * 2);
  EXPECT_EQ(rifle->GetColumn19(), 45);
  EXPECT_EQ(Values(rifle->GetColumn13()), (std::vector<float>{1, 2, 3}));
  EXPECT_FLOAT_EQ(rifle->GetColumn11(), 12.0f);
  // This message left SpreadGrowth unset, so the factor 3 from the earlier one still holds:
  // overrides add up field by field.
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded.GetColumn67() * 3) << "values not sent stay as they were";
  // Four applications to weapon 1001 keep a single saved row, the one taken before the first
  // change. Saving again later would store overridden values as the base.
  EXPECT_EQ(RowOverrideCache::GetInstance().SavedWeaponCount(), 1u);
}

TEST_F(RowOverrides, RestoreGivesBackTheFileValues) {
  WeaponOverride o;
  o.WeaponId = 1001;
  o.Recoil = 3.0f;
  o.SpreadGrowth = 2.0f;
  o.Magazine = 1;
  RowOverrideCache& cache = RowOverrideCache::GetInstance();
  cache.ApplyWeaponOverride(o);
  EXPECT_FALSE(cache.RestoreWeapon(1003)) << "never overridden";
  EXPECT_TRUE(cache.RestoreWeapon(1001));
  // The first restore forgets the saved row, so a second one has nothing to give back and answers
  // false.
  EXPECT_FALSE(cache.RestoreWeapon(1001));
  EXPECT_EQ(rifle->GetColumn19(), loaded.GetColumn19());
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded.GetColumn67());
  EXPECT_EQ(rifle->GetRecoilYMin().Storage(), loaded.GetRecoilYMin().Storage()) << "the list as loaded";

  // Restore all: weapons and buffs, then the cache is gone.
  cache.ApplyWeaponOverride(o);
  // The same values go to a second weapon, so RestoreAll has two weapons and a buff to put back.
  o.WeaponId = 1003;
  cache.ApplyWeaponOverride(o);
  config::BuffRow* shield = ConfigTables::GetBuffTable()->GetRow(1);
  const config::BuffRow loadedShield = shield->Clone();
  BuffOverride b;
  b.BuffId = 1;
  b.GrowthRate = 9.0f;
  b.ObjectValue = 4;
  EXPECT_EQ(cache.ApplyBuffOverride(b), shield);
  EXPECT_FLOAT_EQ(shield->GetColumn16(), 9.0f);
  EXPECT_EQ(shield->GetColumn9(), 4);
  // The cache reference above belongs to the dropped instance, so the lines below go through
  // static functions and the tables.
  RowOverrideCache::RestoreAll();
  // HasInstance asks without creating a cache, which GetInstance would do.
  EXPECT_FALSE(RowOverrideCache::HasInstance());
  EXPECT_EQ(rifle->GetColumn19(), loaded.GetColumn19());
  // 12 is this weapon's loaded magazine; the override had set it to 1.
  EXPECT_EQ(ConfigTables::GetWeaponTable()->GetRow(1003)->GetColumn19(), 12);
  EXPECT_FLOAT_EQ(shield->GetColumn16(), loadedShield.GetColumn16());
  EXPECT_EQ(shield->GetColumn9(), loadedShield.GetColumn9());
  RowOverrideCache::RestoreAll();  // no cache: nothing
}

TEST_F(RowOverrides, UnknownIdsChangeNothingAndTheNoticeReachesSubscribers) {
  WeaponOverride o;
  o.WeaponId = 4242;
  o.SpreadGrowth = 2.0f;
  RowOverrideCache& cache = RowOverrideCache::GetInstance();
  // A weapon without a row yields null, and nothing is saved for a later restore.
  EXPECT_EQ(cache.ApplyWeaponOverride(o), nullptr);
  EXPECT_EQ(cache.SavedWeaponCount(), 0u);
  BuffOverride b;
  b.BuffId = 4242;
  EXPECT_EQ(cache.ApplyBuffOverride(b), nullptr);

  int calls = 0;
  // The token identifies this subscription and is the handle for removing it.
  int token = cache.AddOnOverridesChanged([&] { ++calls; });
  cache.RaiseOverridesChanged();
  cache.RemoveOnOverridesChanged(token);
  // Raised once before and once after the removal, so the count stays at one.
  cache.RaiseOverridesChanged();
  EXPECT_EQ(calls, 1);
  cache.AddOnOverridesChanged([&] { ++calls; });
  RowOverrideCache::RestoreAll();
  // GetInstance builds a fresh cache here, which knows nothing of the callback added to the old
  // one.
  RowOverrideCache::GetInstance().RaiseOverridesChanged();
  EXPECT_EQ(calls, 1) << "subscribers go with the cache";
}

TEST_F(RowOverrides, ValuesThatAreNotFiniteAreRefusedAndTheRestApplies) {
  WeaponOverride o;
  o.WeaponId = 1001;
  // Values are checked one by one: NaN and infinity are refused with an error each, while
  // BaseSpread and Magazine in the same message still apply.
  o.SpreadGrowth = std::numeric_limits<float>::quiet_NaN();
  o.BaseSpread = 2.0f;
  o.Range = std::numeric_limits<float>::infinity();
  o.Magazine = 7;
  kestrel::testing::LogCapture log;
  RowOverrideCache::GetInstance().ApplyWeaponOverride(o);
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded.GetColumn67());
  EXPECT_FLOAT_EQ(rifle->GetColumn11(), loaded.GetColumn11());
  EXPECT_FLOAT_EQ(rifle->GetBaseSpread(), loaded.GetBaseSpread() * 2);
  EXPECT_EQ(rifle->GetColumn19(), 7);
  // One error for SpreadGrowth and one for Range; the refused buff value below makes it three.
  EXPECT_EQ(log.Count(engine::LogType::Error, "not finite"), 2u) << log.Dump();

  config::BuffRow* shield = ConfigTables::GetBuffTable()->GetRow(1);
  const float growth = shield->GetColumn16();
  BuffOverride b;
  b.BuffId = 1;
  b.GrowthRate = -std::numeric_limits<float>::infinity();
  b.ObjectValue = 3;
  RowOverrideCache::GetInstance().ApplyBuffOverride(b);
  EXPECT_FLOAT_EQ(shield->GetColumn16(), growth);
  EXPECT_EQ(shield->GetColumn9(), 3);
  EXPECT_EQ(log.Count(engine::LogType::Error, "not finite"), 3u);
}

TEST_F(RowOverrides, AnUnknownColumnNameIsLoggedAndChangesNothing) {
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(RowOverrideCache::SetColumn(*rifle, "no_such_column", config::CellValue(1.0f)));
  // The type must match exactly: magazine is an integer column, so even the whole number 1.0f is
  // refused.
  EXPECT_FALSE(RowOverrideCache::SetColumn(*rifle, "magazine", config::CellValue(1.0f))) << "a column of another type";
  EXPECT_EQ(log.Count(engine::LogType::Error, "no_such_column"), 1u) << log.Dump();
  EXPECT_TRUE(RowOverrideCache::SetColumn(*rifle, "magazine", config::CellValue(int32_t{9})));
  EXPECT_EQ(rifle->GetColumn19(), 9);
}

TEST_F(RowOverrides, SettingsSlotsAnswerUntilTheCacheIsDropped) {
  RowOverrideCache& cache = RowOverrideCache::GetInstance();
  EXPECT_FLOAT_EQ(RowOverrideCache::FloatOr(kSlotDragHorizontalP, 1200), 1200) << "no override: the asset's value";
  EXPECT_TRUE(cache.SetFloat(kSlotDragHorizontalP, 900));
  // Slots are numbered from 1 up to and including kSlotCount. Filling all the others shows that no
  // neighbour overwrites the 900 set above.
  for (int slot = 1; slot <= RowOverrideCache::kSlotCount; ++slot) {  // later messages for other slots
    if (slot == kSlotDragHorizontalP) continue;
    // A setter refuses a slot of another kind, so KindOf has to choose which one to call.
    switch (RowOverrideCache::KindOf(slot)) {
      case SlotKind::Float: EXPECT_TRUE(cache.SetFloat(slot, 2.0f)) << slot; break;
      case SlotKind::Int: EXPECT_TRUE(cache.SetInt(slot, 2)) << slot; break;
      case SlotKind::Flag: EXPECT_TRUE(cache.SetFlag(slot, false)) << slot; break;
    }
  }
  EXPECT_FLOAT_EQ(RowOverrideCache::FloatOr(kSlotDragHorizontalP, 1200), 900);
  // The stored false wins over the fallback true, so a set flag is told apart from an unset one.
  EXPECT_FALSE(RowOverrideCache::FlagOr(kSlotAimAssistHead, true));
  EXPECT_EQ(RowOverrideCache::IntOr(kSlotDragPanHistory, 3), 2);
  EXPECT_EQ(RowOverrideCache::IntOr(kSlotDragPanFirst + 1, 0), 2) << "drag-pan value 2 is an int";

  // Joystick radii: the integer part of multiplier x value.
  cache.SetFloat(kSlotJoystickRadiusA, 1.5f);
  // 1.5 x 275 is 412.5, and the fraction is cut off.
  EXPECT_EQ(RowOverrideCache::ScaledOr(kSlotJoystickRadiusA, 275), 412);
  cache.SetFloat(kSlotJoystickRadiusA, -0.5f);
  // -0.5 x 275 is -137.5. Cutting goes toward zero and gives -137, where rounding down would give
  // -138.
  EXPECT_EQ(RowOverrideCache::ScaledOr(kSlotJoystickRadiusA, 275), -137);
  cache.SetFloat(kSlotJoystickRadiusA, 3e9f);
  // 3e9 x 275 is far beyond 32 bits, so the result is held at the largest int32; converting such a
  // float directly is undefined in C++.
  EXPECT_EQ(RowOverrideCache::ScaledOr(kSlotJoystickRadiusA, 275), std::numeric_limits<int32_t>::max());

  RowOverrideCache::RestoreAll();
  EXPECT_FLOAT_EQ(RowOverrideCache::FloatOr(kSlotDragHorizontalP, 1200), 1200);
  // Without an override the given value comes back unscaled, as if the multiplier were 1.
  EXPECT_EQ(RowOverrideCache::ScaledOr(kSlotJoystickRadiusB, 275), 275);
  EXPECT_TRUE(RowOverrideCache::HasInstance()) << "a getter makes an empty cache";
}

TEST_F(RowOverrides, SlotSettersRefuseWhatDoesNotFit) {
  RowOverrideCache& cache = RowOverrideCache::GetInstance();
  cache.SetFloat(kSlotAimHipA, 10);
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(cache.SetFloat(kSlotAimHipA, std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(cache.SetFloat(kSlotAimHipB, std::numeric_limits<float>::infinity()));
  // Slot numbers start at 1, so 0 is out of range just as 45 is.
  EXPECT_FALSE(cache.SetFloat(0, 1));
  EXPECT_FALSE(cache.SetFloat(45, 1));
  EXPECT_FALSE(cache.SetInt(kSlotAimHipA, 1)) << "a float slot";
  EXPECT_FALSE(cache.SetFlag(kSlotDragPanHistory, true)) << "an int slot";
  // Six refused calls, one error each.
  EXPECT_EQ(log.Count(engine::LogType::Error), 6u) << log.Dump();
  EXPECT_EQ(cache.GetFloat(kSlotAimHipA), 10.0f) << "the slot keeps its value";
  // This slot was only ever offered infinity, so it is still unset, which differs from holding
  // zero.
  EXPECT_EQ(cache.GetFloat(kSlotAimHipB), std::nullopt);
  EXPECT_EQ(cache.GetInt(kSlotAimHipA), std::nullopt) << "read as another kind: nothing";
  EXPECT_TRUE(cache.SetFloat(kSlotAimHipA, 11));
  EXPECT_EQ(cache.GetFloat(kSlotAimHipA), 11.0f) << "a slot set twice keeps the second";
}

TEST_F(RowOverrides, SubscribersComeAndGoFromManyThreads) {
  RowOverrideCache& cache = RowOverrideCache::GetInstance();
  std::atomic<int> calls{0};
  const int kept = cache.AddOnOverridesChanged([&] { ++calls; });
  std::vector<std::thread> threads;
  // Four threads make 200 add and remove pairs each, 800 in all, while this thread raises the
  // event. The subscriber list therefore has to stand being changed during a raise.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cache] {
      for (int i = 0; i < 200; ++i) cache.RemoveOnOverridesChanged(cache.AddOnOverridesChanged([] {}));
    });
  }
  for (int i = 0; i < 50; ++i) cache.RaiseOverridesChanged();
  // Joining comes before the count, since a running thread may be between its add and its remove.
  for (auto& t : threads) t.join();
  EXPECT_EQ(cache.SubscriberCount(), 1u) << "every add was removed but the kept one";
  // The kept callback runs once per raise, whatever the other threads add or remove meanwhile.
  EXPECT_EQ(calls.load(), 50);
  cache.RemoveOnOverridesChanged(kept);
  cache.RemoveOnOverridesChanged(kept);  // twice: nothing
  EXPECT_EQ(cache.SubscriberCount(), 0u);
}

}  // namespace
}  // namespace kestrel::settings
