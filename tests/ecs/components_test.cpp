#include <gtest/gtest.h>

#include "ecs/ComponentPool.h"
#include "ecs/ComponentTypes.h"
#include "support/LogCapture.h"

namespace kestrel::ecs {
namespace {

struct Marker {};
struct Empty2 {};
struct OnlyMarkers {
  Marker a;
  Empty2 b;
};
struct WithInt {
  int v;
};
struct ByteShort {
  uint8_t b;
  int16_t s;
};
struct WithLong {
  int64_t v;
};
class Thing : public ComponentBase {};

}  // namespace

template <>
struct IsTagComponent<OnlyMarkers> : std::true_type {};

namespace {

TEST(ComponentTypeRegistry, IndicesFollowFirstUse) {
  EXPECT_EQ(ComponentTypeRegistry::GetIndex<WithInt>(), 0);
  EXPECT_EQ(ComponentTypeRegistry::GetIndex<Marker>(), 1);
  EXPECT_EQ(ComponentTypeRegistry::GetIndex<WithInt>(), 0);
  EXPECT_EQ(ComponentTypeRegistry::GetIndex(ComponentTypeInfo::Of<Marker>()), 1);
  EXPECT_EQ(ComponentTypeRegistry::GetIndex<const WithInt&>(), 0);
  EXPECT_NE(ComponentTypeRegistry::NameOf(0).find("WithInt"), std::string::npos);
  EXPECT_EQ(ComponentTypeRegistry::NameOf(99), "#99");
}

TEST(ComponentTypeRegistry, TagTypesAndAlignment) {
  EXPECT_TRUE(ComponentTypeRegistry::IsTag<Marker>());
  EXPECT_TRUE(ComponentTypeRegistry::IsTag<OnlyMarkers>());
  EXPECT_FALSE(ComponentTypeRegistry::IsTag<WithInt>());
  EXPECT_FALSE(ComponentTypeRegistry::IsTag<int>());
  EXPECT_FALSE(ComponentTypeRegistry::IsTag<Thing>());

  EXPECT_EQ(ComponentTypeRegistry::GetAlignment(ComponentTypeInfo::Of<ByteShort>()), 2);
  EXPECT_EQ(ComponentTypeRegistry::GetAlignment(ComponentTypeInfo::Of<WithLong>()), 8);
  EXPECT_EQ(ComponentTypeRegistry::GetAlignment(ComponentTypeInfo::Of<uint8_t>()), 1);
  testing::LogCapture log;
  EXPECT_EQ(ComponentTypeRegistry::GetAlignment(ComponentTypeInfo::Of<Thing>()), 8);
  EXPECT_EQ(log.Errors(), 1u);
}

TEST(ComponentMasks, OneSharedMaskPerSetOfTypes) {
  const ComponentBitSet& ab = AllOf<WithInt, Marker>::GetMask();
  const ComponentBitSet& ba = AllOf<Marker, WithInt>::GetMask();
  EXPECT_EQ(&ab, &ba);
  EXPECT_EQ(ab.Length(), 2);
  EXPECT_TRUE(ab.Get(0) && ab.Get(1));
  const ComponentBitSet& one = ComponentType<WithLong>::GetMask();
  EXPECT_EQ(one.Length(), 3);
  EXPECT_TRUE(one.Get(2));
  EXPECT_FALSE(one.Get(0));
  EXPECT_EQ(ComponentTypeRegistry::EmptyMask().Length(), 0);
  // A mask that names a type twice is refused (at compile time for AllOf).
  static_assert(!AllDistinct<WithInt, Marker, WithInt>);
  const int32_t twice[] = {1, 1};
  EXPECT_THROW(ComponentTypeRegistry::MaskOf(twice), std::invalid_argument);
}

TEST(ComponentPool, SlotsGrowByDoublingAndReuseOldestFirst) {
  auto& pool = ComponentPool<WithInt>::Instance();
  EXPECT_EQ(pool.Add({10}), 0);
  EXPECT_EQ(pool.Capacity(), 1);
  const int capacities[] = {2, 4, 4};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(pool.Add({10 + i}), i);
    EXPECT_EQ(pool.Capacity(), capacities[i - 1]);
  }
  pool.Free(1);
  pool.Free(0);
  EXPECT_EQ(pool.Get(1).v, 11);  // a freed slot keeps its value until reused
  EXPECT_EQ(pool.Add({20}), 1);
  EXPECT_EQ(pool.Add({21}), 0);
  EXPECT_EQ(pool.Add({22}), 4);
  EXPECT_EQ(pool.Get(0).v, 21);
}

TEST(ComponentPool, ReferencesSurviveGrowth) {
  auto& pool = ComponentPool<WithLong>::Instance();
  WithLong& first = pool.Get(pool.Add({7}));
  for (int i = 0; i < 5000; ++i) pool.Add({i});
  first.v = 99;
  EXPECT_EQ(pool.Get(0).v, 99);
  EXPECT_EQ(pool.Get(4096).v, 4095);
}

TEST(ComponentPool, BadAndRepeatedSlotsAreRefused) {
  auto& pool = ComponentPool<WithInt>::Instance();
  pool.Add({1});
  pool.Add({2});
  testing::LogCapture log;
  pool.Free(-1);
  pool.Free(2);
  EXPECT_EQ(pool.FreeSlotCount(), 0u);
  pool.Set(2, {5});
  pool.Set(-1, {5});
  EXPECT_EQ(log.Count("slot out of range: 2"), 2u);
  EXPECT_EQ(log.Count("slot out of range: -1"), 2u);
  EXPECT_THROW(pool.Get(-1), std::out_of_range);
  EXPECT_THROW(pool.Get(2), std::out_of_range);

  pool.Free(0);
  log.Clear();
  pool.Free(0);  // a second free would hand the slot to two owners
  EXPECT_EQ(log.Count("freed twice"), 1u);
  EXPECT_EQ(pool.FreeSlotCount(), 1u);
  EXPECT_EQ(pool.Add({3}), 0);
  EXPECT_EQ(pool.Add({4}), 2);
}

TEST(ComponentPool, RegistersByTypeIndexLeavingGaps) {
  // Give ByteShort index 9.
  ComponentTypeRegistry::GetIndex<int8_t>();
  ComponentTypeRegistry::GetIndex<int16_t>();
  ComponentTypeRegistry::GetIndex<WithInt>();
  ComponentTypeRegistry::GetIndex<int32_t>();
  ComponentTypeRegistry::GetIndex<int64_t>();
  ComponentTypeRegistry::GetIndex<uint8_t>();
  ComponentTypeRegistry::GetIndex<uint16_t>();
  ComponentTypeRegistry::GetIndex<uint32_t>();
  ComponentTypeRegistry::GetIndex<uint64_t>();
  ASSERT_EQ(ComponentTypeRegistry::GetIndex<ByteShort>(), 9);
  auto& pools = ComponentPoolBase::Pools();
  ComponentPoolBase* bs = &ComponentPool<ByteShort>::Instance();
  ASSERT_EQ(pools.size(), 10u);
  EXPECT_GE(pools.capacity(), 10u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(pools[i], nullptr) << i;
  EXPECT_EQ(pools[9], bs);
  ComponentPoolBase* wi = &ComponentPool<WithInt>::Instance();
  EXPECT_EQ(pools.size(), 10u);
  EXPECT_EQ(pools[2], wi);
}

}  // namespace
}  // namespace kestrel::ecs
