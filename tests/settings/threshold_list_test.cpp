// The battle's thresholds from the map rows of the packed sample tables.

#include "settings/ThresholdList.h"

#include <gtest/gtest.h>

#include "config/SampleTables.h"
#include "config/tables/map_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::settings {
namespace {

// The list and the scalar are static state, so they are reset on both sides of each test. The
// tables are a member, so they exist before SetUp runs and go only after TearDown.
class Thresholds : public ::testing::Test {
 protected:
  void SetUp() override { ThresholdList::Reset(); }
  void TearDown() override { ThresholdList::Reset(); }
  config::testing::ScopedSampleTables tables;
};

TEST_F(Thresholds, BeforeAnyLoadTheScalarIsDefaultAndEveryValueIsBandZero) {
  EXPECT_FLOAT_EQ(ThresholdList::GetScalar(), 1.8f);
  EXPECT_EQ(ThresholdList::BandOf(100), 0);
  EXPECT_EQ(ThresholdList::GetThresholds(), nullptr);
  EXPECT_EQ(ThresholdList::GetParsedItems(), nullptr);
}

TEST_F(Thresholds, TheArraySortsAndBandsCountThresholdsAtOrBelow) {
  config::ConfigRow54* map = config::ConfigTables::GetConfigTable54()->GetRow(11);
  ASSERT_NE(map, nullptr);
  // The row is edited before Load, in an order that is not sorted, so that the sorted thresholds
  // and the parsed items, which keep the text's order, can be told apart.
  map->SetFloorHeights("[5, 1, 3]");
  map->SetFloorTolerance(2.5f);
  ThresholdList::Load(11);
  ASSERT_NE(ThresholdList::GetThresholds(), nullptr);
  EXPECT_EQ(*ThresholdList::GetThresholds(), (std::vector<float>{1, 3, 5}));
  EXPECT_EQ(*ThresholdList::GetParsedItems(), (std::vector<float>{5, 1, 3}));
  // With thresholds 1, 3 and 5, the value 4 has two at or below it and gets band 2. The value 5
  // equals the last one, which counts, so it gets band 3.
  const std::pair<float, int> bands[] = {{0, 0}, {1, 1}, {4, 2}, {9, 3}, {-1, 0}, {5, 3}};
  for (auto [x, band] : bands) EXPECT_EQ(ThresholdList::BandOf(x), band) << x;
  EXPECT_FLOAT_EQ(ThresholdList::GetScalar(), 2.5f);

  ThresholdList::Load(4242);  // no row: the lists go, the scalar stays
  EXPECT_EQ(ThresholdList::GetThresholds(), nullptr);
  EXPECT_FLOAT_EQ(ThresholdList::GetScalar(), 2.5f);
  ThresholdList::Load(12);  // the sample's object form reads too
  EXPECT_EQ(*ThresholdList::GetThresholds(), (std::vector<float>{0, 4}));
  // With 0 and 4 loaded, 9 would be in band 2; after Clear nothing is left to count.
  ThresholdList::Clear();
  EXPECT_EQ(ThresholdList::BandOf(9), 0);
  ThresholdList::SetScalar(3);
  EXPECT_FLOAT_EQ(ThresholdList::GetScalar(), 3);
}

TEST_F(Thresholds, MalformedTextIsLoggedAndTheScalarStillSet) {
  config::ConfigRow54* map = config::ConfigTables::GetConfigTable54()->GetRow(11);
  map->SetFloorHeights("[1, 2");
  map->SetFloorTolerance(0.5f);
  // The capture has to exist before Load, which logs the error.
  kestrel::testing::LogCapture log;
  ThresholdList::Load(11);
  EXPECT_EQ(log.Count(engine::LogType::Error, "map 11"), 1u) << log.Dump();
  // The numbers before the missing bracket are not kept as a partial list.
  EXPECT_EQ(ThresholdList::GetThresholds(), nullptr);
  EXPECT_FLOAT_EQ(ThresholdList::GetScalar(), 0.5f);
}

}  // namespace
}  // namespace kestrel::settings
