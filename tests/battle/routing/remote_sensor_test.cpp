// Another player's sensor item from the sample tables, made by its class stem
// with the player's character: a launch result the server names for one of its
// slots reaches the item through the equipment's own spawn-data lookup, which
// makes that slot's device with the owner's ids, the item's physics row and
// the owner's team, and keeps it.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/RoutingFixture.h"
#include "battle/session/BattleAgents.h"
#include "character/CharacterFixture.h"
#include "config/tables/physics_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "support/LogCapture.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "world/level/MountVolume.h"
#include "world/scene_objects/ObjectFactory.h"
#include "world/scene_objects/VolumeSensor.h"

namespace kestrel::battle::testing {
namespace {

class RemoteSensor : public character::testing::CharacterWorld {
 protected:
  static constexpr uint8_t kLocal = 4;
  static constexpr uint8_t kOwner = 7;
  static constexpr int kTeam = 2;
  /// The sample sensor equipment, its item slot and its physics object.
  static constexpr int32_t kSensorEquipment = 1006;
  static constexpr uint16_t kSensorSlot = 7;
  static constexpr int32_t kSensorObject = 303;

  RemoteSensor() {
    world::RegisterVolumeSensorItem();
    spawn_ = Spawn(kOwner, 1001, kSensorEquipment, {}, {}, engine::Quaternion::identity(), 1, kTeam);
    owner_ = character::Character::Create(*spawn_, false);
    agent_.character = owner_.get();
    Context().GetPlayers()[kOwner] = &agent_;
    Session().SetLocalPlayerId(kLocal);
    routing::BattleRouter::Install(client_);
    client_.SetSession(&Session());
    Live(10);
  }
  ~RemoteSensor() override {
    client_.SetSession(nullptr);
    Context().GetPlayers().erase(kOwner);
    if (owner_) owner_->Destroy();
  }

  std::unique_ptr<CharacterSpawnInfo> spawn_;
  std::unique_ptr<character::Character> owner_;
  CharacterOnlyAgent agent_;
  BattleSessionInfo info_;
  BattleClient client_{nullptr, &info_};
};

TEST_F(RemoteSensor, ALaunchResultForASlotMakesThatSlotsDeviceThroughTheItemsSpawnData) {
  ASSERT_NE(owner_, nullptr);
  character::Equipment* item = owner_->GetItem(kSensorSlot);
  auto* sensors = dynamic_cast<world::VolumeSensorItem*>(item);
  ASSERT_NE(sensors, nullptr) << "the sample equipment is made as the sensor item by its class stem";
  EXPECT_TRUE(sensors->GetSensors().empty());

  const uint64_t id = PackedIdUtil::Compose(15, kOwner, 3, kSensorSlot);
  auto m = std::make_unique<net::BattleMessage168>();
  m->Data.Field1 = net::NetU64(id);
  m->Data.Field2 = net::NetEnum<net::NetU8, net::BattleMessage168Enum>(5);
  m->Data.Field3 = net::NetU8();
  m->Data.Field3->SetValue(kOwner);
  m->Data.Field4 = net::NetEnum<net::NetU8, net::BattleMessage43Enum>(1);
  kestrel::testing::LogCapture log;
  client_.Dispatch(std::move(m));

  ASSERT_EQ(sensors->GetSensors().size(), 4u) << "slot 3 made, the slots before it left empty";
  world::VolumeSensor* sensor = sensors->GetSensors()[3].get();
  ASSERT_NE(sensor, nullptr);
  EXPECT_EQ(sensor->GetId().ToUInt64(), id);
  ASSERT_NE(sensor->GetData(), nullptr);
  EXPECT_EQ(sensor->GetData()->GetId(), kSensorObject);
  EXPECT_EQ(sensor->GetTeamId(), kTeam);
  EXPECT_TRUE(sensor->IsPlaced());
  EXPECT_EQ(item->GetSpawnData(3), sensor) << "the equipment's lookup keeps the device";
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

// The server's notice of the owner's device, as it puts it on the doorway's volume.
std::unique_ptr<net::BattleMessage363> Notice(uint64_t id, uint8_t owner, engine::Vector3 at) {
  auto m = std::make_unique<net::BattleMessage363>();
  m->Data.Field1 = net::NetU8(owner);
  m->Data.ObjectId = net::NetU64(id);
  m->Data.Field5.value = true;
  m->Data.Field6.Field2.X.value = at.x;
  m->Data.Field6.Field2.Y.value = at.y;
  m->Data.Field6.Field2.Z.value = at.z;
  return m;
}

TEST_F(RemoteSensor, AnObjectNoticeSpawnsTheSlotsDeviceOnTheVolumeItStandsOnOnce) {
  ASSERT_NE(owner_, nullptr);
  auto* sensors = dynamic_cast<world::VolumeSensorItem*>(owner_->GetItem(kSensorSlot));
  ASSERT_NE(sensors, nullptr);
  // Two volumes: the device takes the one it stands on.
  engine::Ref<engine::GameObject> seat = engine::GameObject::Create("Seat");
  seat->transform()->SetPosition({-4, 0, 1});
  seat->AddComponent<world::MountVolume>();
  engine::Ref<engine::GameObject> doorway = engine::GameObject::Create("Doorway");
  doorway->transform()->SetPosition({0, 0, 1.6f});
  engine::Ref<world::MountVolume> volume = doorway->AddComponent<world::MountVolume>();
  volume->data.size = {2, 1, 0.4f};
  volume->data.sidePoint = {0, 0, 0.2f};
  // The test world loads no prefabs: each slot's device gets the real view beforehand.
  std::vector<engine::Ref<engine::GameObject>> views;
  auto viewFor = [&](int32_t slot) {
    world::VolumeSensor* device = sensors->GetSpawnData(slot);
    views.push_back(engine::GameObject::Create("Sensor"));
    auto view = views.back()->AddComponent<world::VolumeSensorView>();
    view->Bind(device);
    device->BindView(view.get());
    return device;
  };
  world::VolumeSensor* sensor = viewFor(0);
  world::VolumeSensor* elsewhere = viewFor(1);

  const int spawnedBefore = world::ObjectFactory::SlotDevicesSpawned();
  const uint64_t id = PackedIdUtil::Compose(15, kOwner, 0, kSensorSlot);
  kestrel::testing::LogCapture log;
  client_.Dispatch(Notice(id, kOwner, {0.3f, 0, 1.6f}));
  EXPECT_TRUE(sensor->IsSpawned());
  EXPECT_EQ(sensor->GetPosition(), (engine::Vector3{0.3f, 0, 1.6f}));
  EXPECT_EQ(sensor->GetMountVolume().get(), volume.get());
  EXPECT_EQ(volume->GetOccupantSlot().GetOccupant(), sensor);
  EXPECT_EQ(world::ObjectFactory::SlotDevicesSpawned(), spawnedBefore + 1);
  // Its view fits the trigger box across the volume on its next frame.
  sensor->GetSensorView()->Tick();
  const engine::Bounds box = sensor->GetTriggerBounds();
  EXPECT_EQ(box.size(), (engine::Vector3{2, 1.8f, 0.2f}));
  EXPECT_EQ(box.center, (engine::Vector3{0, 0.9f, 1.6f})) << "across the doorway, whatever the device's own x";

  // The same notice again (a repeated list) leaves the device where it is.
  client_.Dispatch(Notice(id, kOwner, {5, 0, 5}));
  EXPECT_EQ(sensor->GetPosition(), (engine::Vector3{0.3f, 0, 1.6f}));
  EXPECT_EQ(world::ObjectFactory::SlotDevicesSpawned(), spawnedBefore + 1);

  // Off every volume a device stands on none.
  client_.Dispatch(Notice(PackedIdUtil::Compose(15, kOwner, 1, kSensorSlot), kOwner, {9, 0, 9}));
  EXPECT_TRUE(elsewhere->IsSpawned());
  EXPECT_FALSE(elsewhere->GetMountVolume());
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();

  // A slot of an item that places nothing is an error and spawns nothing.
  const uint16_t rifleSlot = character::Character::GetSlotIdOfEquipment(1001);
  client_.Dispatch(Notice(PackedIdUtil::Compose(15, kOwner, 0, rifleSlot), kOwner, {0, 0, 1.6f}));
  EXPECT_EQ(log.Count(engine::LogType::Error, "places no device"), 1u) << log.Dump();
  EXPECT_EQ(world::ObjectFactory::SlotDevicesSpawned(), spawnedBefore + 2);
  sensor->Despawn();
  elsewhere->Despawn();
  for (auto& v : views) engine::Object::DestroyImmediate(v.get());
  engine::Object::DestroyImmediate(seat.get());
  engine::Object::DestroyImmediate(doorway.get());
}

}  // namespace
}  // namespace kestrel::battle::testing
