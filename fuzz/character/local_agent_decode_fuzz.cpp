// Server messages for the local agent through the battle decoder: the input
// is a list of steps, each a pick byte, a length byte and that many body
// bytes. The pick chooses the local player's state record (1130, for the
// local player or another), the charge notice (1138), the drone notices (98),
// the anchor placement (119), the item events (412, 381, 401, 403), the
// agent's forwards (1141-1145), the display pair (196), or a clock step with
// an agent frame. What reads is dispatched through the battle's routes and
// the drone routes to the battle's local agent. Nothing may raise or read out of bounds, and the
// movement machine keeps one state.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FuzzCharacterWorld.h"
#include "battle/BattleClient.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/DirectHandlers.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/items/ScoutDroneNotices.h"
#include "character/local_agent/CharacterStateSnapshot.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "core/BattleSessionInfo.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace {

using namespace kestrel;
using fuzzing::Check;

// 0 is the clock step (kept at pick 4 so older seeds keep their meaning).
constexpr uint32_t kMessages[] = {1130, 1138, 98, 119, 0, 412, 381, 401, 403, 1141, 1142, 1143, 1144, 1145, 196};
constexpr size_t kPicks = sizeof(kMessages) / sizeof(kMessages[0]);
constexpr uint8_t kPlayer = 1;

struct Fixture {
  Fixture() {
    battle::routing::BattleRouter::Install(client);
    character::InstallDroneNoticeRoutes(client);
    battle::routing::DirectHandlers::SetLocalStateApplier(&character::ApplyCharacterState);
  }
  fuzzing::CharacterFuzzWorld world{kPlayer};
  BattleSessionInfo info;
  battle::BattleClient client{nullptr, &info};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture& fixture = *new Fixture;
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  battle::BattleContext& context = *battle::ActiveBattle::GetContext();
  session.ClearTimeline();
  session.GetClock().SetTime(1);
  session.SetLocalPlayerId(kPlayer);
  auto c = character::Character::Create(*fixture.world.spawn, true);
  Check(c != nullptr);
  auto* agent = dynamic_cast<character::LocalCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
      battle::CharacterHooks::AgentKind::kLocal, c.get(), {}, "LocalAgent"));
  Check(agent != nullptr);
  agent->Initialise();
  context.SetLocalAgent(agent);
  fixture.client.SetSession(&session);

  float now = 1;
  size_t at = 0;
  while (at + 2 <= size) {
    const uint8_t pick = data[at];
    const size_t length = data[at + 1];
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    const std::vector<uint8_t> body(data + at, data + at + take);  // exact size: any overread is caught
    at += take;
    const uint32_t id = kMessages[pick % kPicks];
    if (id == 0) {
      now += static_cast<float>(length) / 64.0f;
      session.GetClock().SetTime(now);
      session.GetTimeline().AdvanceTo(now);
      agent->TickAgent();
    } else {
      const net::BattleMessageInfo* type = net::FindBattleMessage(id);
      Check(type != nullptr);
      std::unique_ptr<net::IBattleMessage> message = type->create();
      net::DirectReader reader(body);
      if (!message->ReadDirect(reader)) continue;
      // The state record is mostly the local player's: the high bit of the pick names another.
      if (auto* state = dynamic_cast<net::BattleMessage1130*>(message.get()))
        state->Data.Field1.value = pick & 0x80 ? state->Data.Field1.value : kPlayer;
      fixture.client.Dispatch(std::move(message));
    }
    if (character::MovementStates* states = agent->GetMovement()) Check(states->machine.GetCurrent() != nullptr);
  }
  fixture.client.SetSession(nullptr);
  context.SetLocalAgent(nullptr);
  agent->Release();
  c->Destroy();
  session.ClearTimeline();
  return 0;
}
