// Decoded notices about boards and drones: linked-device reports (any target
// id, any type) into another player's board module over openings whose kinds
// the input sets to any value, clock steps that run the module's timers, and
// drone countdown rows with any total and tick interval. Nothing may crash,
// a report on an unknown id keeps no target, and a countdown never goes below 0.
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzCharacterWorld.h"
#include "battle/BattleContext.h"
#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/OpeningFake.h"
#include "character/core/Character.h"
#include "character/items/OperableToolController.h"
#include "character/items/ScoutDroneController.h"
#include "character/remote/BarricadeRemoteModule.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "config/tables/buff_tables.gen.h"
#include "settings/ToolAssets.h"

namespace {

using namespace kestrel;
using fuzzing::Check;
using fuzzing::Read;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::CharacterFuzzWorld& world = *new fuzzing::CharacterFuzzWorld(2);
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  battle::BattleContext& context = *battle::ActiveBattle::GetContext();
  session.ClearTimeline();
  session.GetClock().SetTime(1);
  battle::DelayedCall::Clear();
  auto c = character::Character::Create(*world.spawn, false);
  Check(c != nullptr);
  auto* agent = dynamic_cast<character::RemoteCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
      battle::CharacterHooks::AgentKind::kRemote, c.get(), {}, "RemoteAgent"));
  Check(agent != nullptr);
  agent->Initialise();
  const int32_t configId = c->GetLoadoutEquipment2() ? c->GetLoadoutEquipment2()->GetItemConfigId() : 0;
  auto board = std::make_unique<character::BarricadeItem>(configId, c.get());
  auto breaker = std::make_unique<character::BarricadeBreakerItem>(configId, c.get());
  board->SetLinkedItem(breaker.get());
  settings::ToolAssetC boardConfig;
  boardConfig.ActionTimeA = 0.3f;
  boardConfig.ActionTimeB = 0.6f;
  boardConfig.MarkFactorA = boardConfig.MarkFactorB = 0.5f;
  settings::ToolAssetG breakerConfig;
  board->SetAsset(engine::Ref<engine::Object>(&boardConfig));
  breaker->SetAsset(engine::Ref<engine::Object>(&breakerConfig));
  auto* module = agent->MakeModule<character::BarricadeRemoteModule>(*board);
  std::vector<std::unique_ptr<character::testing::Opening>> openings;
  for (int32_t id = 1; id <= 3; ++id) {
    openings.push_back(std::make_unique<character::testing::Opening>());
    openings.back()->id = id;
    context.AddSceneProp(openings.back().get());
  }
  config::BuffRow row;
  character::ScoutDroneCountdown countdown(&row);

  float now = 1;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  while (p < end) {
    switch (*p++ % 4) {
      case 0: {
        const int32_t id = Read<int32_t>(p, end);
        const int32_t type = Read<int32_t>(p, end);
        agent->LinkedDeviceReport(id, type);
        if (id < 1 || id > 3) Check(module->GetTarget() == nullptr);
        break;
      }
      case 1:
        openings[Read<uint8_t>(p, end) % openings.size()]->kind = Read<int32_t>(p, end);
        break;
      case 2:
        now += static_cast<float>(Read<uint8_t>(p, end)) / 32.0f;
        session.GetClock().SetTime(now);
        session.GetTimeline().AdvanceTo(now);
        battle::DelayedCall::Tick();
        agent->Tick();
        countdown.Update();
        Check(countdown.GetTicks() >= 0);
        break;
      default:
        row.SetColumn8(Read<float>(p, end));
        row.SetColumn2(Read<float>(p, end));
        countdown.Start(now);
        Check(countdown.GetTicks() >= 0);
        break;
    }
  }
  for (auto& o : openings) context.RemoveSceneProp(o.get());
  agent->Release();
  c->Destroy();
  battle::DelayedCall::Clear();
  session.ClearTimeline();
  return 0;
}
