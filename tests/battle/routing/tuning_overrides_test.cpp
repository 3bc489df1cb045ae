// Tuning pushes kept in the row override cache: slot values and their
// conversions, refused values, and the weapon and buff row changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>

#include "battle/BattleClient.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/TuningHandlers.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_tuning.gen.h"
#include "settings/RowOverrideCache.h"
#include "support/LogCapture.h"

namespace kestrel::battle::testing {
namespace {

using settings::RowOverrideCache;

// Feeds tuning messages through a client with the router installed into the shared
// RowOverrideCache. The cache is a single instance, so the destructor restores everything;
// otherwise one test's overrides would still be set in the next.
class TuningOverridesTest : public ::testing::Test {
 protected:
  TuningOverridesTest() { routing::BattleRouter::Install(client); }
  ~TuningOverridesTest() override { RowOverrideCache::RestoreAll(); }
  // Builds a message of type M and dispatches it. The pushed field is called either Data.Value or
  // Data.Field1; the requires test picks the one M has at compile time, so one helper serves both.
  template <class M, class V>
  void Push(V value) {
    auto m = std::make_unique<M>();
    if constexpr (requires { m->Data.Value; }) {
      m->Data.Value.value = value;
    } else {
      m->Data.Field1.value = value;
    }
    client.Dispatch(std::move(m));
  }
  static RowOverrideCache& Cache() { return RowOverrideCache::GetInstance(); }
  BattleSessionInfo info;
  BattleClient client{nullptr, &info};
};

TEST_F(TuningOverridesTest, EverySlotButThirteenHasOnePushOfItsKind) {
  std::set<int> slots;
  for (uint32_t id = 1000001; id <= 1000064; ++id) {
    // Ids without a binding give null and are passed over; the count at the end catches a binding
    // that is lost.
    if (const auto* b = routing::TuningHandlers::Find(id)) {
      EXPECT_TRUE(slots.insert(b->slot).second) << "slot " << b->slot << " twice";
      const settings::SlotKind kind = RowOverrideCache::KindOf(b->slot);
      using C = routing::TuningHandlers::Conversion;
      const bool isInt = b->conversion == C::Int || b->conversion == C::Mode;
      EXPECT_EQ(kind == settings::SlotKind::Int, isInt) << "slot " << b->slot;
      EXPECT_EQ(kind == settings::SlotKind::Flag, b->conversion == C::Flag) << "slot " << b->slot;
      EXPECT_TRUE(client.HasRoute(id));
    }
  }
  EXPECT_EQ(slots.size(), 43u);
  EXPECT_FALSE(slots.count(13));
}

TEST_F(TuningOverridesTest, ValuesAreConvertedAndTheLastOneStays) {
  // The integer is divided by 10000, so 15000 becomes 1.5.
  Push<net::BattleMessage1000050>(15000u);
  EXPECT_FLOAT_EQ(*Cache().GetFloat(32), 1.5f) << "four decimals";
  // 4000000000 is above the int32 maximum of 2147483647. The cast keeps the bits, giving
  // 4000000000 - 4294967296 = -294967296, and the push must store the same.
  Push<net::BattleMessage1000055>(4000000000u);
  EXPECT_EQ(*Cache().GetInt(43), static_cast<int32_t>(4000000000u));
  Push<net::BattleMessage1000014>(true);
  EXPECT_EQ(Cache().GetFlag(14), true);
  Push<net::BattleMessage1000005>(0.25f);
  Push<net::BattleMessage1000005>(0.75f);
  EXPECT_FLOAT_EQ(*Cache().GetFloat(5), 0.75f) << "a slot set twice keeps the second";
  // The three motion speeds: the standing one, the sprint's (motion state 2) and the slow-move one.
  Push<net::BattleMessage1000001>(3.5f);
  Push<net::BattleMessage1000002>(6.5f);
  Push<net::BattleMessage1000003>(1.75f);
  EXPECT_EQ(Cache().RunSpeedOverride, 3.5f) << "standing";
  EXPECT_EQ(Cache().SprintSpeedOverride, 6.5f) << "sprinting";
  EXPECT_EQ(Cache().WalkSpeedOverride, 1.75f) << "standing, slow";
  EXPECT_FALSE(Cache().GetFloat(13)) << "no push writes slot 13";
  // The one-value push is the last slot's override.
  Push<net::BattleMessage1000031>(1.25f);
  EXPECT_FLOAT_EQ(*Cache().GetFloat(settings::kSlotSingleValue), 1.25f);
  // The fallback 9 differs from the pushed value, so it would show if the slot were taken as
  // unset.
  EXPECT_FLOAT_EQ(RowOverrideCache::FloatOr(settings::kSlotSingleValue, 9.0f), 1.25f);
}

TEST_F(TuningOverridesTest, ModesOutsideTheirStatesAndNonFiniteValuesAreRefused) {
  kestrel::testing::LogCapture log;
  Push<net::BattleMessage1000032>(uint8_t{2});
  EXPECT_EQ(Cache().GetInt(24), 2) << "the third state";
  Push<net::BattleMessage1000032>(uint8_t{3});
  EXPECT_EQ(Cache().GetInt(24), 2);
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();

  Push<net::BattleMessage1000004>(2.0f);
  // NaN leaves the 2 set just before in place, and infinity leaves slot 20 unset. The log is not
  // cleared, so the errors add up to 1 + 2 = 3.
  Push<net::BattleMessage1000004>(std::numeric_limits<float>::quiet_NaN());
  Push<net::BattleMessage1000021>(std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(*Cache().GetFloat(4), 2.0f);
  EXPECT_FALSE(Cache().GetFloat(20));
  EXPECT_EQ(log.Errors(), 3u) << log.Dump();
}

TEST_F(TuningOverridesTest, WeaponAndBuffRowsChangeAndComeBack) {
  config::testing::LoadSampleTables();
  config::WeaponRow* rifle = config::ConfigTables::GetWeaponTable()->GetRow(1001);
  ASSERT_NE(rifle, nullptr);
  const float loaded = rifle->GetColumn67();
  auto change = std::make_unique<net::BattleMessage1000025>();
  change->Data.Field1.value = 1001;
  change->Data.Field2 = net::NetF32(2.0f);
  // Dispatch takes ownership of the message, so a second one with the same data is made now for
  // use after the row has been restored.
  auto change2 = std::make_unique<net::BattleMessage1000025>();
  change2->Data = change->Data;
  client.Dispatch(std::move(change));
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded * 2);

  kestrel::testing::LogCapture log;
  auto bad = std::make_unique<net::BattleMessage1000025>();
  // Field2 alone would be valid and make the column three times the loaded value. The column stays
  // at twice, so nothing of a refused change is kept.
  bad->Data.Field1.value = 1001;
  bad->Data.Field2 = net::NetF32(3.0f);
  bad->Data.Field10 = net::NetF32(std::nanf(""));
  client.Dispatch(std::move(bad));
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded * 2) << "a change with a non-finite value is refused whole";
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  // All three are finite, so a test for NaN or infinity lets them through, but they lie outside
  // the int32 range of about -2.147e9 to 2.147e9. Each refusal logs one error: 1 + 3 = 4.
  for (const float barValue : {3e9f, -3e9f, std::numeric_limits<float>::max()}) {
    auto bar = std::make_unique<net::BattleMessage1000025>();
    bar->Data.Field1.value = 1001;
    bar->Data.Field2 = net::NetF32(3.0f);
    bar->Data.Field9.emplace();
    bar->Data.Field9->Add(net::NetF32(5.0f));
    bar->Data.Field9->Add(net::NetF32(barValue));
    client.Dispatch(std::move(bar));
  }
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded * 2) << "a bar value beyond an int's range refuses the change";
  EXPECT_EQ(log.Errors(), 4u) << log.Dump();

  Push<net::BattleMessage1000026>(1001u);
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded);
  EXPECT_EQ(Cache().SavedWeaponCount(), 0u);

  // The row is back at its loaded state, so the change is made afresh to give restore all
  // something to undo.
  client.Dispatch(std::move(change2));
  ASSERT_EQ(Cache().SavedWeaponCount(), 1u);
  client.Dispatch(std::make_unique<net::BattleMessage1000065>());
  EXPECT_FLOAT_EQ(rifle->GetColumn67(), loaded) << "restore all puts every changed row back";
  EXPECT_EQ(Cache().SavedWeaponCount(), 0u);

  int notices = 0;
  Cache().AddOnOverridesChanged([&] { ++notices; });
  client.Dispatch(std::make_unique<net::BattleMessage1000017>());
  EXPECT_EQ(notices, 1);
  // Rows are restored while their table is still loaded, and only then are the tables cleared.
  RowOverrideCache::RestoreAll();
  config::ConfigTables::Clear();
}

}  // namespace
}  // namespace kestrel::battle::testing
