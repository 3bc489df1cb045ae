/*
 * Tests EntityGroup's list of entity indices, its removal rules and its per-system flags. Outside
 * a walk, removal fills the gap with the last entry; between BeginIteration and EndIteration it
 * leaves a hole, and the end of the walk compacts the list. The membership tests run with and
 * without an external placement table and must give the same results.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ecs/EntityGroup.h"

namespace kestrel::ecs {
namespace {

std::vector<int32_t> Sorted(std::vector<int32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Both with and without the world's placement table.
class EntityGroupTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) group.UsePlacementTable(&table);
    for (int32_t i : {4, 7, 9, 12}) group.Add(i);
  }
  // Declared before group so that it is destroyed after it, as the group is handed its address.
  EntityGroup::PlacementTable table;
  EntityGroup group{ComponentBitSet(3), 2};
};

TEST_P(EntityGroupTest, RemoveIsUnorderedAndIgnoresStrangers) {
  // The last entry, 12, moves into the slot of 7: {4, 7, 9, 12} becomes {4, 12, 9}.
  group.Remove(7);
  EXPECT_EQ(group.Entities(), (std::vector<int32_t>{4, 12, 9}));
  group.Remove(7);
  group.Remove(100);
  group.Remove(-1);
  EXPECT_EQ(group.Size(), 3);
  EXPECT_TRUE(group.Contains(12));
  EXPECT_FALSE(group.Contains(7));
}

TEST_P(EntityGroupTest, RemovalDuringIterationLeavesHolesUntilTheEnd) {
  group.BeginIteration();
  group.Remove(4);
  group.Remove(12);
  group.Remove(55);  // not a member: nothing
  // A hole reads -1 and the other entries keep their positions, so a walk by position neither
  // skips nor repeats one.
  EXPECT_EQ(group.Entities(), (std::vector<int32_t>{-1, 7, 9, -1}));
  EXPECT_TRUE(group.HasHoles());
  EXPECT_FALSE(group.Contains(4));
  group.Add(30);  // joins during the walk
  group.EndIteration();
  EXPECT_FALSE(group.HasHoles());
  EXPECT_FALSE(group.Iterating());
  // Sorted first, because compaction need not keep the order.
  EXPECT_EQ(Sorted(group.Entities()), (std::vector<int32_t>{7, 9, 30}));
  // Positions are right after compaction.
  group.Remove(30);
  group.Remove(9);
  EXPECT_EQ(group.Entities(), (std::vector<int32_t>{7}));
}

TEST_P(EntityGroupTest, RemovingEveryEntryDuringIteration) {
  group.BeginIteration();
  for (int32_t i : {12, 4, 9, 7}) group.Remove(i);
  group.EndIteration();
  EXPECT_EQ(group.Size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Placement, EntityGroupTest, ::testing::Bool());

TEST(EntityGroup, SystemFlags) {
  EntityGroup g(ComponentBitSet(1), 2);
  g.SetSystemFlag(1);
  // With two systems the flags are 0 and 1. Setting one beyond them does nothing, while reading
  // one throws.
  g.SetSystemFlag(5);  // ignored
  EXPECT_FALSE(g.GetSystemFlag(0));
  EXPECT_TRUE(g.GetSystemFlag(1));
  EXPECT_THROW(g.GetSystemFlag(2), std::out_of_range);
  g.ClearSystemFlags();
  EXPECT_FALSE(g.GetSystemFlag(1));
}

}  // namespace
}  // namespace kestrel::ecs
