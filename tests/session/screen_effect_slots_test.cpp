// The screen effect banks over the packed sample effects: priorities, the
// slot limits, the ids in use and the render scale.

#include <gtest/gtest.h>

#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/interface_tables.gen.h"
#include "session/MaterialCache.h"
#include "session/ScreenEffectSlots.h"
#include "support/LogCapture.h"

namespace kestrel::session {
namespace {

// Sample effects: 1 first bank slot 0; 2, 3 and 4 second bank slot 3 with
// priorities 5, 5 and 9 (scales 0.5, 0.75, 1); 5 first bank slot 15 scale
// 0.25; 6 slot 16; 7 slot -1.
class ScreenEffects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { config::testing::LoadSampleTables(); }
  // Empty slots add nothing to the result: a bank with effects in slots 0 and 15 gives two ids,
  // not sixteen.
  static std::vector<int32_t> Ids(const ScreenEffectSlots::Bank& bank) {
    std::vector<int32_t> ids;
    for (const auto* row : ScreenEffectSlots::Fill(bank)) ids.push_back(row->GetId());
    return ids;
  }
  ScreenEffectSlots slots;
};

TEST_F(ScreenEffects, FirstComerKeepsASlotUntilAHigherPriorityComes) {
  EXPECT_TRUE(slots.Add(2));
  // Both priorities are 5, and a newcomer needs a strictly higher one, so the result depends on
  // the order of the calls.
  EXPECT_FALSE(slots.Add(3)) << "equal priority: the first stays";
  EXPECT_EQ(slots.SecondBank()[3], 2);
  EXPECT_FALSE(slots.IsActive(3));

  // Priority 9 beats 5. The slot and the set of ids in use must change together, or effect 2 would
  // still count as active without a slot.
  EXPECT_TRUE(slots.Add(4));
  EXPECT_EQ(slots.SecondBank()[3], 4);
  EXPECT_FALSE(slots.IsActive(2)) << "the replaced effect leaves the ids in use";
  EXPECT_FALSE(slots.Add(2)) << "and cannot take the slot back from a higher priority";
  EXPECT_FALSE(slots.Add(4)) << "an effect shown already";
  EXPECT_EQ(slots.Active(), (std::set<int32_t>{4}));

  slots.Clear();
  EXPECT_TRUE(slots.Active().empty());
  // An id of 0 marks an empty slot, so 0 can't serve as an effect id.
  EXPECT_EQ(slots.SecondBank()[3], 0);
  EXPECT_TRUE(slots.Add(2)) << "after Clear the slot is free again";
}

TEST_F(ScreenEffects, SlotsOutsideTheBankAndUnknownIdsAreRefused) {
  // The capture starts before the first Add because the refusals are checked by their log lines as
  // well as by the return value.
  kestrel::testing::LogCapture log;
  EXPECT_TRUE(slots.Add(5)) << "slot 15 is the last slot";
  EXPECT_EQ(slots.FirstBank()[15], 5);
  EXPECT_FALSE(slots.Add(6));
  EXPECT_FALSE(slots.Add(7));
  EXPECT_FALSE(slots.Add(99));
  EXPECT_EQ(log.Count(engine::LogType::Error, "slot 16, outside 0 to 15 (the limit is 16)"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "slot -1, outside 0 to 15 (the limit is 16)"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "no effect 99"), 1u) << log.Dump();
  EXPECT_EQ(slots.Active(), (std::set<int32_t>{5}));
  // A refused Add must leave no trace in either bank, so all the slots are checked and not just
  // the last one.
  for (int32_t id : slots.FirstBank()) EXPECT_TRUE(id == 0 || id == 5);
  for (int32_t id : slots.SecondBank()) EXPECT_EQ(id, 0);
}

TEST_F(ScreenEffects, BanksKeepSlotOrderAndTheTextListsBoth) {
  slots.Add(1);
  slots.Add(5);
  EXPECT_EQ(Ids(slots.FirstBank()), (std::vector<int32_t>{1, 5})) << "slot order";
  slots.Clear();
  slots.Add(4);
  const std::string text = slots.ToString();
  EXPECT_NE(text.find("first: "), std::string::npos) << text;
  // The text is indexed by slot: three zeros for slots 0 to 2 come before the 4 in slot 3.
  EXPECT_NE(text.find("second: 0,0,0,4,"), std::string::npos) << text;
}

TEST_F(ScreenEffects, ShownEffectsHaveTheirMaterialsListedInSlotOrder) {
  // The cache is a singleton that outlives the test, so it is emptied here and again at the end; a
  // material left by another test would make the Contains checks meaningless.
  MaterialCache& cache = MaterialCache::GetInstance();
  cache.Clear();
  kestrel::testing::LogCapture log;  // the sample effects name no loadable material: plain ones stand in
  // Effect 5 (slot 15) goes in before effect 1 (slot 0), so the order checked below can come from
  // the slots and not from the calls.
  EXPECT_TRUE(slots.Add(5));
  EXPECT_TRUE(slots.Add(1));
  EXPECT_FALSE(slots.Add(6));
  EXPECT_TRUE(cache.Contains(5) && cache.Contains(1)) << "a shown effect has its material made";
  EXPECT_FALSE(cache.Contains(6));
  // The list starts with one null entry to show that FillFirst replaces the contents and doesn't
  // append to them.
  std::vector<engine::Ref<engine::Material>> list{engine::Ref<engine::Material>()};
  slots.FillFirst(list);
  ASSERT_EQ(list.size(), 2u) << "the list is emptied first";
  EXPECT_EQ(list[0].get(), cache.Get(1).get()) << "slot 0 before slot 15";
  EXPECT_EQ(list[1].get(), cache.Get(5).get());
  slots.FillSecond(list);
  EXPECT_TRUE(list.empty());

  // A property of an effect never shown still makes its material.
  ScreenEffectSlots::SetFloat(4, 7, 0.5f);
  // Effect 4 was not added in this test, so its material can come from the property call alone,
  // which needs no slot.
  ASSERT_TRUE(cache.Contains(4));
  EXPECT_EQ(cache.Get(4)->GetFloat(7), 0.5f);
  cache.Clear();
}

}  // namespace
}  // namespace kestrel::session
