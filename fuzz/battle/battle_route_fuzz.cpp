// Arbitrary battle streams through the decoder and the router into a fixture
// battle: each message is two pick bytes (a server message type of the
// catalogue, little-endian: one byte cannot name all of them), a length byte
// and that many body bytes; what reads is handed to
// the battle client with its routes, whose battle is live, replaying or gone
// by the input's first byte. Nothing may crash, leak a command or read out of
// bounds; the queued commands are released after each input.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/DelayedCall.h"
#include "battle/routing/BattleRouter.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/lobby/ConnectionHolder.h"
#include "world/GameMain.h"
#include "support/BattleModeRow.h"

namespace {

using namespace kestrel;

struct Fixture {
  Fixture() : player(std::make_shared<engine::ManualClock>()) {
    engine::Debug::SetLogEnabled(false);
    kestrel::testing::PrepareBattleMode();
    battle::routing::BattleRouter::Install(client);
    for (const net::BattleMessageInfo& info : net::BattleMessageTypes()) {
      if (info.direction != net::BattleDirection::ClientToServer) types.push_back(&info);
    }
  }
  engine::Player player;
  BattleSessionInfo info;
  battle::BattleClient client{nullptr, &info};
  std::vector<const net::BattleMessageInfo*> types;
};

battle::BattleSession* StartBattle() {
  auto data = std::make_shared<world::BattleStartData>();
  data->info.Field3.SetValue(3);
  world::GameMain::GetInstance().SetStartData(data);
  world::GameMain::GetInstance().StartBattle();
  return world::GameMain::GetInstance().GetSession();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  battle::BattleSession* session = mode % 3 == 0 ? nullptr : StartBattle();
  if (session && mode % 3 == 2) session->SetState(battle::BattleSession::kReplaying);
  fixture.client.SetSession(session);

  size_t at = 1;
  while (at + 3 <= size) {
    const size_t pick = data[at] | static_cast<size_t>(data[at + 1]) << 8;
    const net::BattleMessageInfo& type = *fixture.types[pick % fixture.types.size()];
    const size_t length = data[at + 2];
    at += 3;
    const size_t take = length < size - at ? length : size - at;
    const std::vector<uint8_t> body(data + at, data + at + take);  // exact size: any overread is caught
    at += take;
    std::unique_ptr<net::IBattleMessage> message = type.create();
    net::DirectReader reader(body);
    if (!message->ReadDirect(reader)) continue;
    fixture.client.Dispatch(std::move(message));
  }

  fixture.client.SetSession(nullptr);
  battle::DelayedCall::Clear();
  world::GameMain::GetInstance().EndBattle();
  world::GameMain::GetInstance().SetStartData(nullptr);
  return 0;
}
