// Weapon and buff overrides over the packed sample tables.

#include <gtest/gtest.h>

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

class RowOverrides : public ::testing::Test {
 protected:
  void SetUp() override {
    config::testing::LoadSampleTables();
    rifle = ConfigTables::GetWeaponTable()->GetRow(1001);
    ASSERT_NE(rifle, nullptr);
    loaded = rifle->Clone();
  }
  void TearDown() override {
    RowOverrideCache::RestoreAll();
    ConfigTables::Clear();
  }
  static std::vector<float> Values(const config::FloatArray& a) { return a.Values(); }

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
  all.Recoil = 2.0f;
  all.BaseSpread = 0.5f;
  all.MoveSpread = 4.0f;
  all.RecoilLimit = 1.5f;
  all.AimDuration = 2.0f;
  all.Magazine = 45;
  all.StatBar = std::vector<int32_t>{1, 2, 3};
  all.Range = 12.0f;
  RowOverrideCache::GetInstance().ApplyWeaponOverride(all);
  RowOverrideCache::GetInstance().ApplyWeaponOverride(all);  // twice is once
  EXPECT_EQ(Values(rifle->GetRecoilYMin()), (std::vector<float>{1.0f, 1.2f, 1.4f}));
  EXPECT_EQ(Values(rifle->GetRecoilXMax()), (std::vector<float>{0.6f, 0.8f, 1.0f, 1.2f}));
  EXPECT_EQ(Values(loaded.GetRecoilYMin()), (std::vector<float>{0.5f, 0.6f, 0.7f})) << "the loaded lists stay";
  EXPECT_FLOAT_EQ(rifle->GetBaseSpread(), loaded.GetBaseSpread() * 0.5f);
  EXPECT_FLOAT_EQ(rifle->GetMoveSpreadFactor(), loaded.GetMoveSpreadFactor() * 4);
  EXPECT_FLOAT_EQ(rifle->GetRecoilYLimit(), loaded.GetRecoilYLimit() * 1.5f);
  EXPECT_FLOAT_EQ(rifle->GetAimInDuration(), loaded.GetAimInDuration() * 2);
  EXPECT_FLOAT_EQ(rifle->GetAimOutDuration(), loaded.GetAimOutDuration() * 2);
  EXPECT_EQ(rifle->GetColumn19(), 45);
  EXPECT_EQ(Values(rifle->GetColumn13()), (std::vector<float>{1, 2, 3}));
  EXPECT_FLOAT_EQ(rifle->GetColumn11(), 12.0f);
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded.GetColumn67() * 3) << "values not sent stay as they were";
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
  EXPECT_FALSE(cache.RestoreWeapon(1001));
  EXPECT_EQ(rifle->GetColumn19(), loaded.GetColumn19());
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded.GetColumn67());
  EXPECT_EQ(&rifle->GetRecoilYMin().Values(), &loaded.GetRecoilYMin().Values()) << "the list as loaded";

  // Restore all: weapons and buffs, then the cache is gone.
  cache.ApplyWeaponOverride(o);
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
  RowOverrideCache::RestoreAll();
  EXPECT_FALSE(RowOverrideCache::HasInstance());
  EXPECT_EQ(rifle->GetColumn19(), loaded.GetColumn19());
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
  EXPECT_EQ(cache.ApplyWeaponOverride(o), nullptr);
  EXPECT_EQ(cache.SavedWeaponCount(), 0u);
  BuffOverride b;
  b.BuffId = 4242;
  EXPECT_EQ(cache.ApplyBuffOverride(b), nullptr);

  int calls = 0;
  int token = cache.AddOnOverridesChanged([&] { ++calls; });
  cache.RaiseOverridesChanged();
  cache.RemoveOnOverridesChanged(token);
  cache.RaiseOverridesChanged();
  EXPECT_EQ(calls, 1);
  cache.AddOnOverridesChanged([&] { ++calls; });
  RowOverrideCache::RestoreAll();
  RowOverrideCache::GetInstance().RaiseOverridesChanged();
  EXPECT_EQ(calls, 1) << "subscribers go with the cache";
}

}  // namespace
}  // namespace kestrel::settings
