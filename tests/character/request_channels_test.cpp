/*
 * Exercises two pieces of bookkeeping: which requester stands first in each numbered channel, and
 * how an object id is packed from kind, owner, sequence and slot. The requesters are stack objects
 * handed over by address, and a smaller key added later takes the front only once Update has run,
 * so the tests add, update, then read.
 */
#include "character/RequestChannelSet.h"

#include <gtest/gtest.h>

#include "character/ObjectIdAllocator.h"
#include "core/PackedIdUtil.h"

namespace kestrel::character {
namespace {

struct Requester : IChannelRequester {
  explicit Requester(OrderKey k) : key(k) {}
  OrderKey GetOrderKey() const override { return key; }
  OrderKey key;
};

TEST(RequestChannelSet, TheSmallestKeyMovesToTheFrontOnUpdate) {
  RequestChannelSet set;
  // Keys compare by major part, then minor: {-1, 5000} beats {0, 100} because -1 is below 0,
  // whatever the minor parts say.
  Requester far{{0, 900}}, near{{0, 100}}, tie{{0, 100}}, urgent{{-1, 5000}};
  EXPECT_EQ(set.GetFirst(6), nullptr);
  set.Add(&far, 6);
  EXPECT_EQ(set.GetFirst(6), &far) << "a lone requester is the front before any update";
  set.Add(&near, 6);
  set.Add(&tie, 6);
  // This must not create a second entry, since one Remove of near has to be enough for the channel
  // to end up empty.
  set.Add(&near, 6);  // once per channel
  EXPECT_EQ(set.GetFirst(6), &far);
  set.Update();
  EXPECT_EQ(set.GetFirst(6), &near) << "ties keep the earlier one";
  set.Add(&urgent, 6);
  set.Update();
  EXPECT_EQ(set.GetFirst(6), &urgent) << "major part first";

  set.Remove(&urgent, 6);
  set.Remove(&near, 6);
  set.Remove(&tie, 6);
  set.Remove(&far, 6);
  set.Remove(&far, 7);  // no such channel: nothing
  EXPECT_EQ(set.GetFirst(6), nullptr);
}

TEST(RequestChannelSet, MaximumKeysNeverMoveAndChannelsAreApart) {
  RequestChannelSet set;
  // Two equal maximum keys give Update nothing smaller to move, so the first one added stays in
  // front.
  Requester a{OrderKey::MaxValue()}, b{OrderKey::MaxValue()}, c{{0, 1}};
  set.Add(&a, 2);
  set.Add(&b, 2);
  set.Add(&c, 3);
  set.Add(&b, 3);
  set.Update();
  EXPECT_EQ(set.GetFirst(2), &a);
  EXPECT_EQ(set.GetFirst(3), &c);
  set.Remove(&b, 3);
  EXPECT_EQ(set.GetFirst(2), &a);

  EXPECT_EQ(RequesterComparer::Compare(nullptr, nullptr), 0);
  EXPECT_EQ(RequesterComparer::Compare(nullptr, &c), -1);
  EXPECT_EQ(RequesterComparer::Compare(&c, nullptr), 1);
  EXPECT_EQ(RequesterComparer::Compare(&c, &a), -1);
  EXPECT_EQ(RequesterComparer::Compare(&a, &b), 0);
}

TEST(ObjectIdAllocator, SequencesWrapAndFollowTheServersCounter) {
  ObjectIdAllocator ids(0x123, 0);
  const ecs::PackedId first = ids.NewId(17, 4);
  EXPECT_EQ(PackedIdUtil::GetKind(first.value), 17u);
  EXPECT_EQ(PackedIdUtil::GetOwner(first.value), 0x123u);
  // The sequence sits in bits 16 to 31 and is raised before use, so a counter starting at 0 gives
  // 1 first.
  EXPECT_EQ((first.value >> 16) & 0xFFFF, 1u);
  EXPECT_EQ(PackedIdUtil::GetSlot(first.value), 4u);
  EXPECT_NE(ids.NewId(17, 4), first);

  ids.SetCounter(41);
  EXPECT_EQ((ids.NewId(23, 0).value >> 16) & 0xFFFF, 42u);
  // The counter is 16 bits wide: 65534 gives 65535, and the next id wraps to 0.
  ids.SetCounter(65534);
  EXPECT_EQ((ids.NewId(23, 0).value >> 16) & 0xFFFF, 65535u);
  EXPECT_EQ((ids.NewId(23, 0).value >> 16) & 0xFFFF, 0u);

  // An owner number wider than its 22 bits never reaches the kind.
  ObjectIdAllocator wide(0x7FFFFFFF, 0);
  const ecs::PackedId id = wide.NewId(9, 1);
  EXPECT_EQ(PackedIdUtil::GetKind(id.value), 9u);
  EXPECT_EQ(PackedIdUtil::GetOwner(id.value), 0x3FFFFFu);
}

}  // namespace
}  // namespace kestrel::character
