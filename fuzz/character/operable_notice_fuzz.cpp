// Decoded notices about boards and drones: linked-device reports (any target
// id, any type) into another player's board module over openings whose kinds
// the input sets to any value, clock steps that run the module's timers,
// drone countdown rows with any total and tick interval, and the server's
// drone notices (any slot, kind and flags) and anchor placements (any id)
// through the battle client's routes to the local player's drone. Nothing may
// crash, a report on an unknown id keeps no target, a countdown never goes
// below 0 and a started countdown leaves the remote view not ready.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzCharacterWorld.h"
#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/OpeningFake.h"
#include "character/core/Character.h"
#include "character/items/OperableToolController.h"
#include "character/items/ScoutDroneController.h"
#include "character/items/ScoutDroneNotices.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/remote/BarricadeRemoteModule.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "config/tables/buff_tables.gen.h"
#include "net/battle/messages/messages_devices.gen.h"
#include "settings/ToolAssets.h"

namespace {

using namespace kestrel;
using fuzzing::Check;
using fuzzing::Read;

/// A drone item without cars: placements find nothing to put down.
class Drone final : public character::Equipment, public character::IDroneCarrier {
 public:
  using Equipment::Equipment;
  size_t GetCarCount() const override { return 0; }
  character::IScoutDrone* GetCar(size_t) const override { return nullptr; }
};
// The local agent files the drone controller under this slot, and notices must carry it to count
// as meant for the drone.
constexpr uint16_t kDroneSlot = 200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::CharacterFuzzWorld& world = *new fuzzing::CharacterFuzzWorld(2);
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  battle::BattleContext& context = *battle::ActiveBattle::GetContext();
  session.ClearTimeline();
  session.GetClock().SetTime(1);
  // Pending delayed calls are global, so one left by an earlier input could otherwise fire in this
  // one.
  battle::DelayedCall::Clear();
  auto c = character::Character::Create(*world.spawn, false);
  Check(c != nullptr);
  auto* agent = dynamic_cast<character::RemoteCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
      battle::CharacterHooks::AgentKind::kRemote, c.get(), {}, "RemoteAgent"));
  Check(agent != nullptr);
  agent->Initialise();
  // Falls back to 0 when the character has no second loadout item. The board, the breaker and the
  // drone all share this id.
  const int32_t configId = c->GetLoadoutEquipment2() ? c->GetLoadoutEquipment2()->GetItemConfigId() : 0;
  auto board = std::make_unique<character::BarricadeItem>(configId, c.get());
  auto breaker = std::make_unique<character::BarricadeBreakerItem>(configId, c.get());
  board->SetLinkedItem(breaker.get());
  settings::ToolAssetC boardConfig;
  // Both times are within reach of a single clock step, which can add up to 255 / 32, while a
  // small step such as 16 / 32 = 0.5 lands between them.
  boardConfig.ActionTimeA = 0.3f;
  boardConfig.ActionTimeB = 0.6f;
  boardConfig.MarkFactorA = boardConfig.MarkFactorB = 0.5f;
  settings::ToolAssetG breakerConfig;
  board->SetAsset(engine::Ref<engine::Object>(&boardConfig));
  breaker->SetAsset(engine::Ref<engine::Object>(&breakerConfig));
  auto* module = agent->MakeModule<character::BarricadeRemoteModule>(*board);
  // The context is given raw pointers, so each opening sits in its own allocation and keeps its
  // address when the vector grows.
  std::vector<std::unique_ptr<character::testing::Opening>> openings;
  for (int32_t id = 1; id <= 3; ++id) {
    openings.push_back(std::make_unique<character::testing::Opening>());
    openings.back()->id = id;
    context.AddSceneProp(openings.back().get());
  }
  // The countdown holds a pointer to this row, so the row is declared first and outlives it. Later
  // steps rewrite the row in place.
  config::BuffRow row;
  character::ScoutDroneCountdown countdown(&row);

  auto own = character::Character::Create(*world.spawn, true);
  Check(own != nullptr);
  auto* local = dynamic_cast<character::LocalCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
      battle::CharacterHooks::AgentKind::kLocal, own.get(), {}, "LocalAgent"));
  Check(local != nullptr);
  local->Initialise();
  settings::ScoutDroneSettings droneConfig;
  droneConfig.RemoteViewFlag = 1;
  Drone droneItem(configId, own.get());
  droneItem.SetAsset(engine::Ref<engine::Object>(&droneConfig));
  // The agent takes ownership; the cast back is valid because the controller is created with that
  // exact type in the same expression.
  auto* drone = static_cast<character::ScoutDroneController*>(
      local->AdoptController(std::make_unique<character::ScoutDroneController>(*local, droneItem)));
  drone->Setup();
  local->RegisterController(kDroneSlot, drone);
  // The context outlives this input, so its earlier agent is kept and put back before the local
  // one is released.
  battle::IBattleAgent* savedLocal = context.GetLocalAgent();
  context.SetLocalAgent(local);
  battle::BattleClient client(nullptr, nullptr);
  character::InstallDroneNoticeRoutes(client);

  float now = 1;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  while (p < end) {
    switch (*p++ % 6) {
      case 0: {
        const int32_t id = Read<int32_t>(p, end);
        const int32_t type = Read<int32_t>(p, end);
        agent->LinkedDeviceReport(id, type);
        // Only ids 1 to 3 were added above. An id such as 4 or -1 must leave the target null even
        // if an earlier report had set one. For known ids nothing is asserted, since their kind
        // may hold any value.
        if (id < 1 || id > 3) Check(module->GetTarget() == nullptr);
        break;
      }
      case 1:
        // A byte of 7 picks index 1, the opening with id 2. The kind may change while the module
        // already targets that opening.
        openings[Read<uint8_t>(p, end) % openings.size()]->kind = Read<int32_t>(p, end);
        break;
      case 2:
        // The clock and timeline reach the new time before the delayed calls, the agent and the
        // countdown run, so all of them work at the same moment.
        now += static_cast<float>(Read<uint8_t>(p, end)) / 32.0f;
        session.GetClock().SetTime(now);
        session.GetTimeline().AdvanceTo(now);
        battle::DelayedCall::Tick();
        agent->Tick();
        countdown.Update();
        Check(countdown.GetTicks() >= 0);
        break;
      case 4: {
        auto m = std::make_unique<net::BattleMessage98>();
        // An odd byte picks the drone's slot and reads nothing more; an even one reads a free slot
        // id, which may still turn out to be 200.
        m->Data.SlotId = Read<uint8_t>(p, end) % 2 ? kDroneSlot : Read<uint16_t>(p, end);
        m->Data.Notice = Read<uint8_t>(p, end);
        const uint8_t flags = Read<uint8_t>(p, end);
        m->Data.Start = (flags & 1) != 0;
        m->Data.Quiet = (flags & 2) != 0;
        // Worked out before the dispatch, because the move leaves m null. It compares the stored
        // slot rather than the byte that chose it, so a free id of 200 counts too.
        const bool started = m->Data.SlotId == kDroneSlot && m->Data.Notice == 3 && m->Data.Start;
        client.Dispatch(std::move(m));
        if (started) Check(!drone->IsRemoteReady());
        // Holds after any notice, including one for another slot or kind: the drone keeps its
        // countdown.
        Check(drone->GetCountdown() && drone->GetCountdown()->GetTicks() >= 0);
        break;
      }
      case 5: {
        auto m = std::make_unique<net::BattleMessage119>();
        m->Data.AnchorId = Read<uint32_t>(p, end);
        client.Dispatch(std::move(m));
        Check(drone->IsAnchorSubscribed());  // no car to put down: the subscription waits
        break;
      }
      // Reached only by remainder 3. The columns take raw float bits, so negative, infinite and
      // NaN values occur, and the tick count must still be 0 or more straight after the start.
      default:
        row.SetColumn8(Read<float>(p, end));
        row.SetColumn2(Read<float>(p, end));
        countdown.Start(now);
        Check(countdown.GetTicks() >= 0);
        break;
    }
  }
  context.SetLocalAgent(savedLocal);
  local->Release();
  own->Destroy();
  // Unregistered while the openings still exist; the vector frees them on return, and the context
  // would otherwise keep dangling pointers into the next input.
  for (auto& o : openings) context.RemoveSceneProp(o.get());
  agent->Release();
  c->Destroy();
  // Comes after both agents are gone, so no delayed call can later run against objects of this
  // input.
  battle::DelayedCall::Clear();
  session.ClearTimeline();
  return 0;
}
