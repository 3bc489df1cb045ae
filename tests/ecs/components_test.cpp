/*
 * Exercises the registry that numbers component types and the pools that store their values. An
 * index is given at a type's first use and then serves as the bit in a mask and the position in
 * the table of pools. Since that state outlives a single test, the numbering and slot tests rely
 * on types of their own. The last part feeds link marks declared on types through ScanLinks and
 * reads back the resulting links.
 */
#include <gtest/gtest.h>

#include "ecs/ComponentPool.h"
#include "ecs/ComponentTypes.h"
#include "support/LogCapture.h"

namespace kestrel::ecs {
namespace {

struct Marker {};
struct Empty2 {};
// Its members are empty, but having members at all makes std::is_empty false for it. It counts as
// a tag only through the specialization of IsTagComponent below.
struct OnlyMarkers {
  Marker a;
  Empty2 b;
};
struct WithInt {
  int v;
};
// The int16_t member raises the alignment to 2, although the first member is a single byte.
struct ByteShort {
  uint8_t b;
  int16_t s;
};
struct WithLong {
  int64_t v;
};
// A class component, not a plain value. Asking for its alignment logs an error and answers 8.
class Thing : public ComponentBase {};

// Indices are process-wide and follow first use, so each test that checks
// numbering uses types no other test touches and counts from the registry's
// size when it starts.
struct FirstUseA {
  int v;
};
struct FirstUseB {};
struct MaskA {
  int v;
};
struct MaskB {};
struct MaskC {
  int64_t v;
};
struct SlotsA {
  int v;
};
struct SlotsB {
  int v;
};
struct GapLow {
  int v;
};
struct GapMid {
  int v;
};
struct GapHigh {
  uint8_t b;
  int16_t s;
};

}  // namespace

// A specialization must sit in a namespace enclosing its template, so the unnamed namespace is
// closed around it and reopened after. It must also come before the first use of IsEmpty for this
// type.
template <>
struct IsTagComponent<OnlyMarkers> : std::true_type {};

namespace {

TEST(ComponentTypeRegistry, IndicesFollowFirstUse) {
  const int32_t next = ComponentTypeRegistry::Count();
  EXPECT_EQ(ComponentTypeRegistry::IndexOf<FirstUseA>(), next);
  EXPECT_EQ(ComponentTypeRegistry::IndexOf<FirstUseB>(), next + 1);
  // Asking again returns the number already given; the final Count of next + 2 shows that repeats
  // consume nothing.
  EXPECT_EQ(ComponentTypeRegistry::IndexOf<FirstUseA>(), next);
  EXPECT_EQ(ComponentTypeRegistry::GetIndex(ComponentTypeInfo::Of<FirstUseB>()), next + 1);
  // Const and reference are stripped, so the decorated type shares the index of the plain one.
  EXPECT_EQ(ComponentTypeRegistry::IndexOf<const FirstUseA&>(), next);
  EXPECT_EQ(ComponentTypeRegistry::Count(), next + 2);
  EXPECT_NE(ComponentTypeRegistry::NameOf(next).find("FirstUseA"), std::string::npos);
  // An index that no type holds gets a "#number" name instead of a failure.
  EXPECT_EQ(ComponentTypeRegistry::NameOf(next + 1000), "#" + std::to_string(next + 1000));
}

TEST(ComponentTypeRegistry, TagTypesAndAlignment) {
  EXPECT_TRUE(ComponentTypeRegistry::IsEmpty<Marker>());
  EXPECT_TRUE(ComponentTypeRegistry::IsEmpty<OnlyMarkers>());
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<WithInt>());
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<int>());
  EXPECT_FALSE(ComponentTypeRegistry::IsEmpty<Thing>());

  EXPECT_EQ(ComponentTypeRegistry::GetAlignment(ComponentTypeInfo::Of<ByteShort>()), 2);
  EXPECT_EQ(ComponentTypeRegistry::GetAlignment(ComponentTypeInfo::Of<WithLong>()), 8);
  EXPECT_EQ(ComponentTypeRegistry::GetAlignment(ComponentTypeInfo::Of<uint8_t>()), 1);
  // Capturing starts here, so the single error counted is the one for Thing.
  testing::LogCapture log;
  EXPECT_EQ(ComponentTypeRegistry::GetAlignment(ComponentTypeInfo::Of<Thing>()), 8);
  EXPECT_EQ(log.Errors(), 1u);
}

TEST(ComponentMasks, OneSharedMaskPerSetOfTypes) {
  // Taking a before b on types not used elsewhere makes b the larger index, which is why the
  // mask's length is b + 1.
  const int32_t a = ComponentTypeRegistry::IndexOf<MaskA>();
  const int32_t b = ComponentTypeRegistry::IndexOf<MaskB>();
  const ComponentBitSet& ab = ComponentTypeRegistry::GetMask<MaskA, MaskB>();
  const ComponentBitSet& ba = ComponentTypeRegistry::GetMask<MaskB, MaskA>();
  // Same address, not just equal content: the order in which the types are named does not matter.
  EXPECT_EQ(&ab, &ba);
  EXPECT_EQ(ab.Length(), b + 1);
  EXPECT_TRUE(ab.Get(a) && ab.Get(b));
  const int32_t c = ComponentTypeRegistry::IndexOf<MaskC>();
  const ComponentBitSet& one = ComponentTypeRegistry::GetMask<MaskC>();
  EXPECT_EQ(one.Length(), c + 1);
  EXPECT_TRUE(one.Get(c));
  EXPECT_FALSE(one.Get(a));
  EXPECT_EQ(ComponentTypeRegistry::EmptyMask().Length(), 0);
  // A mask that names a type twice is refused (at compile time for AllOf).
  static_assert(!AllDistinct<WithInt, Marker, WithInt>);
  // Plain index values are not visible to the static check, so a repeat among them has to be
  // caught at run time.
  const int32_t twice[] = {1, 1};
  EXPECT_THROW(ComponentTypeRegistry::MaskOf(twice), std::invalid_argument);
}

TEST(ComponentPool, SlotsGrowByDoublingAndReuseOldestFirst) {
  // The pool is one shared instance per type. Slot numbers start at 0 here because no other test
  // adds to SlotsA.
  auto& pool = ComponentPool<SlotsA>::Instance();
  EXPECT_EQ(pool.Add({10}), 0);
  EXPECT_EQ(pool.Capacity(), 1);
  // Capacities after the second, third and fourth Add: 1 doubles to 2, then to 4, and the fourth
  // value still fits.
  const int capacities[] = {2, 4, 4};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(pool.Add({10 + i}), i);
    EXPECT_EQ(pool.Capacity(), capacities[i - 1]);
  }
  // Freed slots are reused in the order they were freed: 1, then 0. With both taken, the third Add
  // opens slot 4.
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
  // The reference is held across 5000 further adds, so growth must not move stored elements. The
  // write through it has to appear in slot 0.
  WithLong& first = pool.Get(pool.Add({7}));
  for (int i = 0; i < 5000; ++i) pool.Add({i});
  first.v = 99;
  EXPECT_EQ(pool.Get(0).v, 99);
  // Slot 0 holds 7, so the loop's value i sits in slot i + 1, and slot 4096 holds 4095.
  EXPECT_EQ(pool.Get(4096).v, 4095);
}

TEST(ComponentPool, BadAndRepeatedSlotsAreRefused) {
  auto& pool = ComponentPool<SlotsB>::Instance();
  pool.Add({1});
  pool.Add({2});
  testing::LogCapture log;
  pool.Free(-1);
  // With slots 0 and 1 in use, 2 is the first index past the end.
  pool.Free(2);
  EXPECT_EQ(pool.FreeSlotCount(), 0u);
  pool.Set(2, {5});
  pool.Set(-1, {5});
  // Free and Set each log the bad slot and carry on, giving two messages per index. Get has no
  // element to return and throws instead.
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
  // Slot 0 was queued once, so after one reuse the pool opens slot 2. Had the second Free queued
  // it again, this Add would also return 0.
  EXPECT_EQ(pool.Add({4}), 2);
}

TEST(ComponentPool, RegistersByTypeIndexLeavingGaps) {
  // Indices without pools yet, then a pool for the highest.
  const int32_t low = ComponentTypeRegistry::IndexOf<GapLow>();
  const int32_t mid = ComponentTypeRegistry::IndexOf<GapMid>();
  const int32_t high = ComponentTypeRegistry::IndexOf<GapHigh>();
  // Later expectations need neighbouring indices, which three first uses in a row provide.
  ASSERT_EQ(mid, low + 1);
  ASSERT_EQ(high, low + 2);
  auto& pools = ComponentPoolBase::Pools();
  ComponentPoolBase* highPool = &ComponentPool<GapHigh>::Instance();
  // The table reaches just to the highest index that has a pool, with null for the types below
  // that have none. Creating the pool for low afterwards fills its gap without resizing.
  ASSERT_EQ(pools.size(), static_cast<size_t>(high) + 1);
  EXPECT_EQ(pools[static_cast<size_t>(low)], nullptr);
  EXPECT_EQ(pools[static_cast<size_t>(mid)], nullptr);
  EXPECT_EQ(pools[static_cast<size_t>(high)], highPool);
  ComponentPoolBase* lowPool = &ComponentPool<GapLow>::Instance();
  EXPECT_EQ(pools.size(), static_cast<size_t>(high) + 1);
  EXPECT_EQ(pools[static_cast<size_t>(low)], lowPool);
}

// Types that name related types with link marks.
struct LinkBase {
  int v;
};
struct LinkFollower {
  int v;
  static std::vector<ComponentLinkFromAttribute> LinksFrom() { return {ComponentLinkFromAttribute::Of<LinkBase>()}; }
};
struct LinkLeader {
  int v;
  static std::vector<ComponentLinkToAttribute> LinksTo() {
    return {ComponentLinkToAttribute::Of<LinkBase>(), ComponentLinkToAttribute::Of<LinkFollower>()};
  }
};
// Left out of the scanned list below, so a link to it cannot be resolved.
struct NotAComponent {};
struct LinkStray {
  int v;
  static std::vector<ComponentLinkToAttribute> LinksTo() { return {ComponentLinkToAttribute::Of<NotAComponent>()}; }
};

TEST(ComponentTypeRegistry, LinkMarksBecomeLinksAndUnknownTypesAreSkipped) {
  const ComponentTypeDeclaration types[] = {
      ComponentTypeDeclaration::Of<LinkBase>(), ComponentTypeDeclaration::Of<LinkFollower>(),
      ComponentTypeDeclaration::Of<LinkLeader>(), ComponentTypeDeclaration::Of<LinkStray>()};
  testing::LogCapture log;
  ComponentTypeRegistry::ScanLinks(types);
  using Links = std::vector<std::type_index>;
  // "from" on the follower: base -> follower; "to" on the leader: leader -> base, leader -> follower.
  EXPECT_EQ(ComponentTypeRegistry::LinksOf(typeid(LinkBase)), Links{typeid(LinkFollower)});
  EXPECT_EQ(ComponentTypeRegistry::LinksOf(typeid(LinkLeader)), (Links{typeid(LinkBase), typeid(LinkFollower)}));
  EXPECT_TRUE(ComponentTypeRegistry::LinksOf(typeid(LinkFollower)).empty());
  EXPECT_TRUE(ComponentTypeRegistry::LinksOf(typeid(LinkStray)).empty());
  // The one error belongs to the link from LinkStray, which is dropped while the other links
  // stand.
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("NotAComponent")) << log.Dump();

  // A new scan replaces the links.
  ComponentTypeRegistry::ScanLinks(std::span<const ComponentTypeDeclaration>(types, 1));
  // Only LinkBase was in this scan. The mark that gave it a link sits on LinkFollower, so the base
  // now has none.
  EXPECT_TRUE(ComponentTypeRegistry::LinksOf(typeid(LinkBase)).empty());
}

}  // namespace
}  // namespace kestrel::ecs
