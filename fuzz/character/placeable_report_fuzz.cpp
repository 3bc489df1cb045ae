// Another player's placeable device reports into its remote module on a live
// session: aim, aim-ended and recall reports (any kind, any slot, any object
// id, any angles and position, with or without the placement), relayed
// placement starts with any poses, clock steps with agent ticks, and placed
// devices joining and leaving the item. The character's second loadout item is
// a placeable device. Nothing may crash, and the module stays filed under its slot.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "FuzzCharacterWorld.h"
#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/items/PlaceableDeviceItem.h"
#include "character/remote/PlaceableDeviceRemoteModule.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "character/StubPlacedObject.h"

namespace {

using namespace kestrel;
using fuzzing::Check;
using fuzzing::Read;

using Placed = character::testing::StubPlacedObject;

class Model final : public battle::IProperty<battle::prop::SetActive>,
                    public battle::IProperty<battle::prop::SetRotation> {
 public:
  bool Get(battle::prop::SetActive) const override { return active; }
  void Set(battle::prop::SetActive, const bool& v) override { active = v; }
  engine::Quaternion Get(battle::prop::SetRotation) const override { return rotation; }
  void Set(battle::prop::SetRotation, const engine::Quaternion& v) override { rotation = v; }
  bool active = true;
  engine::Quaternion rotation = engine::Quaternion::identity();
};

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

engine::Vector3 ReadVector(const uint8_t*& p, const uint8_t* end) {
  return {Finite(Read<float>(p, end)), Finite(Read<float>(p, end)), Finite(Read<float>(p, end))};
}

/// The second loadout item's equipment row names the placeable device class.
void MakeSecondLoadoutPlaceable(const battle::CharacterSpawnInfo& spawn) {
  // The loadout names the equipment id.
  const auto equipment = config::ConfigTables::GetEquipmentTable();
  auto* row = equipment ? equipment->GetRow(static_cast<int32_t>(spawn.GetMessage().Field11.Field1.Value())) : nullptr;
  Check(row != nullptr);
  row->SetClassName("PlaceableDevice");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::CharacterFuzzWorld& world = *new fuzzing::CharacterFuzzWorld(2);
  static const bool prepared = (MakeSecondLoadoutPlaceable(*world.spawn), true);
  (void)prepared;
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  session.ClearTimeline();
  session.GetClock().SetTime(1);
  battle::DelayedCall::Clear();
  auto c = character::Character::Create(*world.spawn, false);
  Check(c != nullptr);
  auto* device = dynamic_cast<character::PlaceableDeviceItem*>(c->GetLoadoutEquipment2());
  Check(device != nullptr);
  Model model;
  device->SetCarriedModel(&model);
  std::vector<std::unique_ptr<Placed>> placed;
  auto* agent = dynamic_cast<character::RemoteCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
      battle::CharacterHooks::AgentKind::kRemote, c.get(), {}, "RemoteAgent"));
  Check(agent != nullptr);
  agent->Initialise();
  const uint16_t slot = device->GetSlotId();
  Check(dynamic_cast<character::PlaceableDeviceRemoteModule*>(agent->FindModule(slot)) != nullptr);

  float now = 1;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  while (p < end) {
    const uint8_t op = *p++;
    const uint16_t raw = Read<uint16_t>(p, end);
    const uint16_t target = raw & 0x8000 ? raw : slot;
    switch (op % 5) {
      case 0: {
        const int32_t kind = Read<int8_t>(p, end);
        const uint8_t flags = Read<uint8_t>(p, end);
        uint64_t object = 0;
        if (flags & 1) object = Read<uint64_t>(p, end);
        if ((flags & 2) && !placed.empty()) object = placed[object % placed.size()]->GetId().value;
        std::optional<engine::Vector3> angles, position;
        if (flags & 4) angles = ReadVector(p, end);
        if (flags & 8) position = ReadVector(p, end);
        agent->ApplyPlaceableReport(target, kind, object, angles, position);
        break;
      }
      case 1: {
        const engine::Vector3 a = ReadVector(p, end), b = ReadVector(p, end);
        agent->ApplyPlacement(target, 0, a, b, b, a, std::nullopt);
        break;
      }
      case 2:
        now += static_cast<float>(Read<uint8_t>(p, end)) / 32.0f;
        session.GetClock().SetTime(now);
        session.GetTimeline().AdvanceTo(now);
        battle::DelayedCall::Tick();
        agent->Tick();
        break;
      case 3:
        if (placed.size() < 8) {
          placed.push_back(std::make_unique<Placed>(Read<uint64_t>(p, end)));
          device->AddPlacedDevice(placed.back().get());
        }
        break;
      default:
        // A placed device goes: the item forgets it (the module may still name it as attached).
        if (!placed.empty()) device->RemovePlacedDevice(placed[raw % placed.size()].get());
        break;
    }
  }
  Check(agent->FindModule(slot) != nullptr);
  agent->Release();
  c->Destroy();
  battle::DelayedCall::Clear();
  session.ClearTimeline();
  return 0;
}
