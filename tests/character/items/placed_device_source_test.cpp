// The placeable device's own objects: the pool they come from, the spawn id a
// placement is sent under, and the server's answers that list an object as a
// target of the operate search and take it back.

#include <gtest/gtest.h>

#include "character/CharacterFixture.h"
#include "character/items/PlaceableDeviceItem.h"
#include "character/items/PlacedDeviceSource.h"
#include "core/PackedIdUtil.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using kestrel::testing::LogCapture;

// Takes a PlaceableDeviceItem through the life of its objects by calling the same methods the
// server's notices arrive on. GetDeviceId draws a ghost from the item's PlacedDeviceSource,
// OnObjectPlaced turns that ghost into a listed target, and OnObjectRemoved hides the object and
// hands it back to the pool. The last test works on a pool of its own, with no item around it. The
// item holds a pointer to owner_, so owner_ is declared first and is destroyed last.
class PlacedDevices : public testing::CharacterWorld {
 protected:
  void SetUp() override {
    LogCapture quiet;
    device_ = std::make_unique<PlaceableDeviceItem>(10020, &owner_);
    device_->Init();
  }
  // The index is the 16 bits above the lowest 16, the third argument of PackedIdUtil::Compose.
  uint64_t Index(ecs::PackedId id) const { return (id.ToUInt64() >> 16) & 0xFFFF; }
  Character owner_;
  std::unique_ptr<PlaceableDeviceItem> device_;
};

// Follows two ids. Asking again before an answer repeats the first id; once it is placed, the next
// request moves on to index 1 and needs a second object, because the first is still out in the
// world.
TEST_F(PlacedDevices, APlacementGoesUnderItsSpawnIdAndTheServersAnswerMakesItATarget) {
  const ecs::PackedId first = device_->GetDeviceId();
  EXPECT_EQ(PackedIdUtil::GetKind(first.ToUInt64()), static_cast<uint32_t>(PlaceableDeviceItem::kObjectKind));
  EXPECT_EQ(PackedIdUtil::GetOwner(first.ToUInt64()), static_cast<uint32_t>(owner_.GetCharacterId()));
  EXPECT_EQ(Index(first), 0u);
  EXPECT_EQ(PackedIdUtil::GetSlot(first.ToUInt64()), device_->GetSlotId());
  EXPECT_EQ(device_->GetDeviceId(), first) << "the same ghost until the server answers";
  auto* source = dynamic_cast<PlacedDeviceSource*>(device_->GetObjectSource());
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->Count(), 1u);

  const engine::Quaternion turned = engine::Quaternion::Euler(0, 90, 0);
  device_->OnObjectPlaced(first, {2, 0, 5}, turned);
  ASSERT_EQ(device_->GetPlacedObjects().size(), 1u);
  IPlacedObject* placed = device_->GetPlacedObjects()[0];
  EXPECT_EQ(placed->GetId(), first);
  EXPECT_EQ(placed->GetPosition(), (engine::Vector3{2, 0, 5}));
  // The object was placed at height 0, so its aim point has to lie above its base.
  EXPECT_GT(placed->GetAimPoint().y, 0.0f);
  EXPECT_TRUE(dynamic_cast<PlacedDeviceObject*>(placed)->IsVisible());
  // Placing uses up the ghost: the object moves from the current slot to the placed list.
  EXPECT_EQ(device_->GetCurrentObject(), nullptr);
  EXPECT_EQ(device_->FindObject(first), dynamic_cast<IPlaceableObject*>(placed));

  // A resent notice follows the pose without a second listing.
  device_->OnObjectPlaced(first, {3, 0, 5}, turned);
  EXPECT_EQ(device_->GetPlacedObjects().size(), 1u);
  EXPECT_EQ(device_->GetPlacedCount(), 1);
  EXPECT_EQ(placed->GetPosition(), (engine::Vector3{3, 0, 5}));

  const ecs::PackedId second = device_->GetDeviceId();
  EXPECT_EQ(Index(second), 1u) << "past the placed one";
  EXPECT_EQ(source->Count(), 2u);

  device_->OnObjectRemoved(first);
  EXPECT_TRUE(device_->GetPlacedObjects().empty());
  EXPECT_EQ(device_->GetPlacedCount(), 0);
  // One free object out of two: the ghost made for the second id is still in use.
  EXPECT_EQ(source->FreeCount(), 1u);
  // The pointer is still good after the removal, because the pool keeps the object instead of
  // destroying it.
  EXPECT_FALSE(dynamic_cast<PlacedDeviceObject*>(placed)->IsVisible());
  device_->OnObjectRemoved(first);  // unknown now: nothing
  EXPECT_EQ(source->FreeCount(), 1u);
}

// placed goes up once for each object that gets listed; taken goes up just when the notice's id
// has no ghost waiting and the pool has to supply an object.
TEST_F(PlacedDevices, TheTallyCountsEachObjectOnceAndTakenOnlyForANoticeWithoutAGhost) {
  // A copy, because the tally is shared by all items and keeps its counts from earlier tests; the
  // lambda compares it with the live values.
  const PlaceableDeviceItem::Tally before = PlaceableDeviceItem::GetTally();
  const auto delta = [&before] {
    const PlaceableDeviceItem::Tally& now = PlaceableDeviceItem::GetTally();
    return std::pair{now.placed - before.placed, now.taken - before.taken};
  };
  const engine::Quaternion still = engine::Quaternion::identity();
  const ecs::PackedId ghost = device_->GetDeviceId();
  device_->OnObjectPlaced(ghost, {1, 0, 1}, still);
  EXPECT_EQ(delta(), (std::pair{1, 0})) << "the ghost placed: put, not taken";
  device_->OnObjectPlaced(ghost, {2, 0, 1}, still);
  device_->OnObjectPlaced(ghost, {3, 0, 1}, still);
  EXPECT_EQ(delta(), (std::pair{1, 0})) << "resent notices move it and count nothing";

  // A notice the item sent no ghost for (it came back to the battle): an object from the pool.
  const ecs::PackedId told(PackedIdUtil::Compose(PlaceableDeviceItem::kObjectKind,
                                                 static_cast<uint32_t>(owner_.GetCharacterId()), 9,
                                                 static_cast<uint32_t>(device_->GetSlotId())));
  device_->OnObjectPlaced(told, {4, 0, 1}, still);
  device_->OnObjectPlaced(told, {5, 0, 1}, still);
  EXPECT_EQ(delta(), (std::pair{2, 1}));
  EXPECT_EQ(device_->GetPlacedObjects().size(), 2u);
}

// With a capacity of 2, a third object is refused with null.
TEST_F(PlacedDevices, ThePoolTakesBackReusesAndRestoresByIdAndHoldsItsCapacity) {
  PlacedDeviceSource source(PlaceableDeviceItem::kObjectKind);
  source.SetCapacity(2);
  IPlaceableObject* a = source.Create();
  IPlaceableObject* b = source.Create();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  {
    LogCapture log;
    EXPECT_EQ(source.Create(), nullptr);
    EXPECT_EQ(source.Create(), nullptr);
    EXPECT_EQ(log.Count("no more is made"), 1u) << "logged once";
  }
  const ecs::PackedId id(PackedIdUtil::Compose(24, 1, 3, 7));
  a->SetId(id);
  // Both objects are out, so this can't be a free one: Take looks for an object that already
  // carries the id.
  EXPECT_EQ(source.Take(id), a) << "the object under the id";
  source.Return(a);
  source.Return(a);  // twice: once in the pool
  EXPECT_EQ(source.FreeCount(), 1u);
  // Returning clears the id, yet TakeRestored still finds this object for its old id and gives the
  // id back.
  EXPECT_EQ(a->GetId(), ecs::PackedId{});
  EXPECT_EQ(source.TakeRestored(id), a) << "a rewind brings the same object back";
  EXPECT_EQ(a->GetId(), id);
  EXPECT_EQ(source.FreeCount(), 0u);
  // With a in use again, b is the one free object, so the next Take has a single possible answer
  // and must write the new id into it.
  source.Return(b);
  const ecs::PackedId other(PackedIdUtil::Compose(24, 1, 4, 7));
  EXPECT_EQ(source.Take(other), b) << "a free one for a new id";
  EXPECT_EQ(b->GetId(), other);
}

}  // namespace
}  // namespace kestrel::character
