#include "core/PackedIdUtil.h"

#include <gtest/gtest.h>

#include "core/CollectionErrors.h"
#include "core/IdIndexMap.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

TEST(PackedIdUtil, ComposeMasksOwnerAndValue) {
  uint64_t id = PackedIdUtil::Compose(10, 0x400001, 0x12345, 7);
  EXPECT_EQ(id, (uint64_t{10} << 54) | (uint64_t{1} << 32) | (uint64_t{0x2345} << 16) | 7);
  EXPECT_EQ(PackedIdUtil::GetKind(id), 10u);
  EXPECT_EQ(PackedIdUtil::GetOwner(id), 1u);
  EXPECT_EQ(PackedIdUtil::GetSlot(id), 7u);
  EXPECT_EQ(PackedIdUtil::GetLow32(id), (0x2345u << 16) | 7u);
}

TEST(PackedIdUtil, OversizedSlotCannotSpillIntoOtherFields) {
  uint64_t id = PackedIdUtil::Compose(10, 3, 4, 0x1FFFF);
  EXPECT_EQ(PackedIdUtil::GetKind(id), 10u);
  EXPECT_EQ(PackedIdUtil::GetOwner(id), 3u);
  EXPECT_EQ((id >> 16) & 0xFFFF, 4u);
  EXPECT_EQ(PackedIdUtil::GetSlot(id), 0xFFFFu);
  // kind keeps only its 10 bits
  EXPECT_EQ(PackedIdUtil::GetKind(PackedIdUtil::ComposeKindOwner(1024 + 5, 0)), 5u);
}

TEST(PackedIdUtil, SplitAllOnes) {
  uint16_t kind, a, b;
  uint32_t owner;
  PackedIdUtil::Split(~uint64_t{0}, kind, owner, a, b);
  EXPECT_EQ(kind, 1023);
  EXPECT_EQ(owner, 0x3FFFFFu);
  EXPECT_EQ(a, 0xFFFF);
  EXPECT_EQ(b, 0xFFFF);
}

TEST(PackedIdUtil, RoundTripWithinFieldWidths) {
  struct Case {
    uint32_t kind, owner, a, b;
  };
  for (Case c : {Case{0, 0, 0, 0}, Case{10, 0x3FFFFF, 0xFFFF, 0xFFFF}, Case{1023, 1, 2, 3}, Case{21, 0x1234, 0x8000, 0x10}}) {
    uint16_t kind, a, b;
    uint32_t owner;
    PackedIdUtil::Split(PackedIdUtil::Compose(c.kind, c.owner, c.a, c.b), kind, owner, a, b);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(owner, c.owner);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
  }
  EXPECT_EQ(PackedIdUtil::ComposeNoSlot(2, 3, 4), PackedIdUtil::Compose(2, 3, 4, 0));
  EXPECT_EQ(PackedIdUtil::GetLow32(PackedIdUtil::ComposeKindOwner(9, 0x3FFFFF)), 0u);
}

TEST(PackedIdUtil, LowByte) {
  EXPECT_EQ(PackedIdUtil::LowByte(0x1FF), 0xFF);
  EXPECT_EQ(PackedIdUtil::LowByte(256), 0);
}

TEST(IdIndexMap, MapsBothWaysAndLogsMissingKeys) {
  testing::LogCapture cap;
  IdIndexMap map;
  EXPECT_EQ(map.GetIndex(77), 0);
  EXPECT_EQ(map.GetId(3), 0u);
  EXPECT_EQ(cap.Count(engine::LogType::Error), 2u);
  EXPECT_TRUE(cap.Contains("77"));

  map.Add(1001, 1);
  map.Add(1002, 2);
  EXPECT_EQ(map.GetIndex(1002), 2);
  EXPECT_EQ(map.GetId(1), 1001u);
  uint8_t index = 9;
  EXPECT_FALSE(map.TryGetIndex(5, index));
  EXPECT_TRUE(map.TryGetIndex(1001, index));
  EXPECT_EQ(index, 1);

  map.Clear();
  EXPECT_EQ(map.Count(), 0u);
  EXPECT_EQ(map.GetIndex(1001), 0);
}

TEST(IdIndexMap, DuplicateIdOrIndexLeavesBothTablesUnchanged) {
  IdIndexMap map;
  map.Add(1001, 1);
  EXPECT_THROW(map.Add(1001, 2), DuplicateKeyError);
  EXPECT_THROW(map.Add(1003, 1), DuplicateKeyError);
  EXPECT_EQ(map.Count(), 1u);
  uint32_t id = 0;
  EXPECT_FALSE(map.TryGetId(2, id));
  EXPECT_EQ(map.GetId(1), 1001u);
  map.Add(1003, 3);  // neither half of the failed adds was left behind
  EXPECT_EQ(map.GetIndex(1003), 3);
}

}  // namespace
}  // namespace kestrel
