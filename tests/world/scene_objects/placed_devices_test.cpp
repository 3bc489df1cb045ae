// Devices their owner takes back: the retrievable device (reach and sight)
// and the zone device (reach, stand point and path) are owner-only, tell
// their removal once, give the zero input without a local agent, and the
// zone device keeps its first zone and frees it on despawn.

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"
#include "world/scene_objects/Devices.h"
#include "world/scene_objects/PlacedDevices.h"
#include "world/scene_objects/SupplyBoxes.h"
#include "world/scene_objects/SceneObjectFixture.h"

namespace kestrel::world::testing {
namespace {

using PlacedDevices = SceneObjectTest;

TEST_F(PlacedDevices, BothAreOwnerOnlyInTheirModesAndTellTheirRemovalOnce) {
  LiveAt(1);
  // The factory returns a general object; the cast gives null if this id's kind is built as
  // another class, and the assert stops the test there.
  auto* placed = dynamic_cast<PlacedDeviceWrapper*>(
      ObjectFactory::Create(Id(24), {}, engine::Quaternion::identity(), kPlain, 1));
  auto* zone = dynamic_cast<ZoneDeviceWrapper*>(
      ObjectFactory::Create(Id(29), {}, engine::Quaternion::identity(), kPlain, 1));
  ASSERT_TRUE(placed && zone);
  EXPECT_TRUE(placed->CanGetBack());
  EXPECT_TRUE(placed->IsGetBackOwnerOnly());
  EXPECT_EQ(placed->GetGetBackCheckMode(), 1) << "reach and sight";
  EXPECT_TRUE(zone->IsGetBackOwnerOnly());
  EXPECT_EQ(zone->GetGetBackCheckMode(), IGetBackTarget::kReachStandPath);
  EXPECT_TRUE(placed->IsStatus26Clear());
  // A value of 1 under this key is enough to turn the answer from clear to not clear.
  placed->SetStatusValue(PlacedDeviceWrapper::kStatusKey, 1);
  EXPECT_FALSE(placed->IsStatus26Clear());

  int told = 0;
  placed->Removed.Add([&] { ++told; });
  zone->Removed.Add([&] { ++told; });
  placed->OnRemoved();
  zone->OnRemoved();
  // The second OnRemoved must reach neither the old handler, which would bring told to 3, nor this
  // new one, which fails the test by itself. The expected 2 is one call for each device.
  placed->Removed.Add([&] { ADD_FAILURE() << "added after the removal"; });
  placed->OnRemoved();
  EXPECT_EQ(told, 2);
  // Drops the failing handler, so nothing that happens to the device after this can set it off.
  placed->Removed.Clear();
}

TEST_F(PlacedDevices, TheServersTakeBackTakesTheDeviceOutOfTheSceneAndARewindBringsItBack) {
  LiveAt(1);
  auto* placed = dynamic_cast<PlacedDeviceWrapper*>(
      ObjectFactory::Create(Id(24), {2, 0, 2}, engine::Quaternion::identity(), kPlain, 1));
  ASSERT_NE(placed, nullptr);
  ViewedSceneObject* model = placed->GetViewedModel();
  ASSERT_TRUE(model->IsSpawned());
  ASSERT_NE(model->GetView(), nullptr);

  // What the server's given-back removal runs: the typed removal, then the world's.
  LiveAt(2);
  battle::IRemovableObject& removable = *placed;
  removable.Remove();
  EXPECT_FALSE(model->IsSpawned()) << "a device left standing keeps its colliders where the next one goes";
  EXPECT_EQ(model->GetView(), nullptr) << "its view went back to the pool";

  // The device was spawned at 1 and taken back at 2, so 1.5 undoes the take-back alone. Playing on
  // to 2.5 passes 2 again and repeats it.
  Rewind(1.5f);
  EXPECT_TRUE(model->IsSpawned()) << "the take-back is a timeline step";
  PlayTo(2.5f);
  EXPECT_FALSE(model->IsSpawned());
}

TEST_F(PlacedDevices, EveryKindTheServerTakesBackLeavesTheScene) {
  // The status device, the anchored device, the supply box and the zone device: what the server's take-back
  // runs (the typed removal where the kind has one, then the world's) takes each model out of the scene.
  for (uint32_t kind : {7u, 8u, 14u, 29u}) {
    // Adds the kind to the failure messages, which would otherwise read the same for all four
    // passes.
    SCOPED_TRACE(kind);
    LiveAt(1);
    battle::IWorldObject* object =
        ObjectFactory::Create(Id(kind), {2, 0, 2}, engine::Quaternion::identity(), kPlain, 1);
    auto* wrapper = dynamic_cast<SceneObjectWrapper*>(object);
    ASSERT_NE(wrapper, nullptr);
    ViewedSceneObject* model = wrapper->GetViewedModel();
    ASSERT_TRUE(model->IsSpawned());
    LiveAt(2);
    // A cast across from the world-object interface: it succeeds if the concrete class also
    // implements IRemovableObject.
    auto* removable = dynamic_cast<battle::IRemovableObject*>(object);
    ASSERT_NE(removable, nullptr) << "the take-back reaches the kind";
    // Both removals run at time 2, the typed one first, so a single rewind to 1.5 undoes them
    // together.
    removable->Remove();
    GameMain::GetInstance().RemoveObject(wrapper->GetId());
    EXPECT_FALSE(model->IsSpawned()) << "a device left standing keeps its colliders where the next one goes";
    EXPECT_EQ(model->GetView(), nullptr);
    Rewind(1.5f);
    EXPECT_TRUE(model->IsSpawned()) << "the take-back is a timeline step";
    PlayTo(2.5f);
    EXPECT_FALSE(model->IsSpawned());
    // The next pass starts again at 1, so the steps recorded in this one must be gone, or they
    // would mix with the new object's.
    Session().GetTimeline().Clear();
  }
}

TEST_F(PlacedDevices, WithoutALocalAgentTheRetrieveInputIsZeroAndLogged) {
  LiveAt(1);
  auto* placed = dynamic_cast<PlacedDeviceWrapper*>(
      ObjectFactory::Create(Id(24), {2, 0, 2}, engine::Quaternion::identity(), kPlain, 1));
  ASSERT_NE(placed, nullptr);
  // Stand point and device position are both set away from zero, so the zeros below show that the
  // whole input was left empty, not that the device had nothing to give.
  placed->SetStandPos({1, 1, 1});
  kestrel::testing::LogCapture log;
  const GetBackCheckInput input = placed->GetGetBackCheckInput();
  EXPECT_TRUE(log.Contains("no local agent"));
  EXPECT_EQ(input.StandPos, engine::Vector3());
  EXPECT_EQ(input.TargetPos, engine::Vector3());
  EXPECT_EQ(input.CheckData.GetBackDis, 0);
  EXPECT_EQ(input.GetbackCheckTrans, nullptr);
}

TEST_F(PlacedDevices, TheZoneDeviceKeepsItsFirstZoneAndFreesItOnDespawn) {
  std::vector<ecs::PackedId> added, removed;
  // The first callback is told of a new zone and accepts it by returning true, the second gets the
  // id of a closed one. Both write to local vectors, so the sink must not outlive the test.
  ZoneDeviceModel::SetZoneSink({[&](const ZoneEntry& e) {
                                  added.push_back(e.objectId);
                                  EXPECT_NE(e.volume, nullptr);
                                  return true;
                                },
                                [&](ecs::PackedId id) { removed.push_back(id); }});
  LiveAt(1);
  auto* zone = dynamic_cast<ZoneDeviceWrapper*>(
      ObjectFactory::Create(Id(29), {0, 1, 0}, engine::Quaternion::identity(), kPlain, 1));
  ASSERT_NE(zone, nullptr);
  ZoneDeviceModel* model = zone->GetZoneModel();
  ASSERT_TRUE(model->IsSpawned());
  const std::shared_ptr<battle::CompositeVolume> first = model->GetZoneVolume();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->PartCount(), 2u);
  const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(first->Part(0));
  const auto* box = dynamic_cast<const engine::BoxCollider*>(first->Part(1));
  ASSERT_TRUE(capsule && box) << "the capsule, then the box";
  EXPECT_EQ(capsule->center(), engine::Vector3(0, 1.4f, 0));
  EXPECT_EQ(capsule->radius(), 5.0f);
  EXPECT_EQ(box->center(), engine::Vector3(0, 1.4f, 0));
  EXPECT_EQ(box->size(), engine::Vector3(10, 3.2f, 10));
  // A point is inside when both parts contain it. The box ends 3.2 / 2 = 1.6 above its centre, at
  // 1.4 + 1.6 = 3.0, so a point at height 4 is outside although the capsule's radius of 5 reaches
  // it.
  EXPECT_TRUE(first->ContainsPoint({3, 1.4f, 0}));
  EXPECT_TRUE(capsule->isTrigger() && box->isTrigger()) << "the zone blocks neither bodies nor shots";
  // Brings the physics scene up to date with the colliders just placed; without it the ray could
  // miss them for the wrong reason.
  engine::Physics::SyncTransforms();
  // From x = -8 the ray runs 16 units to x = 8, right across the zone, which reaches 5 to each
  // side. Triggers are ignored, so a solid part would be hit.
  EXPECT_FALSE(engine::Physics::Raycast({-8, 1.4f, 0}, {1, 0, 0}, 16.0f, ~0, engine::QueryTriggerInteraction::Ignore))
      << "a shot passes through the zone";
  EXPECT_FALSE(first->ContainsPoint({0, 4, 0})) << "inside the capsule, above the box: outside the zone";
  {
    kestrel::testing::LogCapture log;
    // Spawning again without a despawn must not replace the zone: the volume stays the same and
    // the sink is not told a second time.
    model->Spawn({5, 1, 0}, engine::Quaternion::identity());
    EXPECT_TRUE(log.Contains("the first stays"));
  }
  EXPECT_EQ(model->GetZoneVolume(), first);
  EXPECT_EQ(added.size(), 1u);

  model->Despawn();
  EXPECT_EQ(removed, std::vector<ecs::PackedId>{zone->GetId()});
  EXPECT_EQ(model->GetZoneVolume(), nullptr);
  // The test still holds the volume through its shared pointer, but the volume has given up its
  // parts.
  EXPECT_EQ(first->PartCount(), 0u) << "the colliders went back to the pool";
  model->Spawn({0, 1, 0}, engine::Quaternion::identity());
  ASSERT_NE(model->GetZoneVolume(), nullptr) << "a new zone after the despawn";
  // Compares addresses: the new zone is built from the very colliders the first one gave back.
  EXPECT_EQ(model->GetZoneVolume()->Part(0), capsule) << "the next zone takes the pooled colliders";
  EXPECT_EQ(model->GetZoneVolume()->Part(1), box);
  EXPECT_EQ(added.size(), 2u);
  // Despawned while the sink is still set, so the closing call finds its target; the sink is
  // cleared after that.
  model->Despawn();
  ZoneDeviceModel::SetZoneSink({});
}

TEST_F(PlacedDevices, TheZoneViewHoldsItsAreaWhileActiveAndTheWrapperItsParts) {
  // The service's areas are shared, so it is emptied first to make the count of 0 below mean this
  // view's area.
  DeviceAreaService::Clear();
  // A reference into the shared settings, so writing to it changes them for every reader. The old
  // value is put back at the end.
  auto& radius = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).ZoneDevices.Area.Radius;
  const float saved = radius;
  radius = 7;
  auto object = engine::GameObject::Create("ZoneView");
  // Kept off while the view is added and its part is set, so the area is taken at the switch-on
  // below, when the radius of 7 is already in place.
  object->SetActive(false);
  auto view = object->AddComponent<ZoneDeviceView>();
  view->partA = object;
  object->SetActive(true);
  ASSERT_NE(view->GetAreaHandle(), 0);
  EXPECT_EQ(DeviceAreaService::Find(view->GetAreaHandle())->radiusSq, 49.0f) << "the settings' radius, squared";
  object->SetActive(false);
  EXPECT_EQ(DeviceAreaService::Count(), 0u);

  LiveAt(1);
  auto* zone = dynamic_cast<ZoneDeviceWrapper*>(
      ObjectFactory::Create(Id(29, 3), {}, engine::Quaternion::identity(), kPlain, 1));
  ASSERT_NE(zone, nullptr);
  // The wrapper needs a zone view for its parts and throws on another type instead of returning
  // null. With the right view bound, a part that was not set reads as null.
  EXPECT_THROW(zone->GetViewPartA(), std::bad_cast) << "the fixture's view is no zone view";
  zone->GetZoneModel()->BindView(view.get());
  EXPECT_EQ(zone->GetViewPartA(), object);
  EXPECT_EQ(zone->GetViewPartB(), nullptr);
  // Takes the view's raw pointer out of the model before the test lets go of the view.
  zone->GetZoneModel()->BindView(nullptr);
  DeviceAreaService::Clear();
  radius = saved;
}

}  // namespace
}  // namespace kestrel::world::testing
