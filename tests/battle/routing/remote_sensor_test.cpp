// Another player's sensor item from the sample tables, made by its class stem
// with the player's character: a launch result the server names for one of its
// slots reaches the item through the equipment's own spawn-data lookup, which
// makes that slot's device with the owner's ids, the item's physics row and
// the owner's team, and keeps it.

#include <gtest/gtest.h>

#include <memory>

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

}  // namespace
}  // namespace kestrel::battle::testing
