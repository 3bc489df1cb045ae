// A recorded stream of 20 players' object notices at 10 a second (one second,
// 200 messages) read by the catalogue's direct readers and routed into pooled
// received-message commands of a live battle, beside the same stream with a
// fresh command made and destroyed per message.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/ReceivedCommands.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/runtime/NetWriter.h"
#include "net/lobby/ConnectionHolder.h"
#include "world/GameMain.h"
#include "support/BattleModeRow.h"

namespace {

using namespace kestrel;
using Bytes = std::vector<uint8_t>;

// Times how an object notice gets from encoded bytes to an executed command. RecordedStream
// encodes the bodies once, and Read decodes one body into a fresh message in both benchmarks.
// Route hands that message to the client, on which the router was installed; the baseline builds,
// runs and destroys its own command instead. Both keep a Battle alive, whose constructor starts
// the battle through the GameMain singleton.
constexpr int kPlayers = 20;
constexpr int kRelaysPerPlayer = 10;

// Each entry is one message's body; all are object notices of an owned object (kind 9).
std::vector<Bytes> RecordedStream() {
  std::vector<Bytes> stream;
  for (int relay = 0; relay < kRelaysPerPlayer; ++relay) {
    for (int player = 0; player < kPlayers; ++player) {
      net::BattleMessage363 m;
      m.Data.Field1.SetValue(player);
      // The kind sits from bit 54 up and the object's number below it: player 3, relay 2 gives
      // 302. The numbers stay distinct as long as there are at most 100 relays per player.
      m.Data.ObjectId = net::NetU64((uint64_t{9} << 54) | uint64_t(player * 100 + relay));
      m.Data.Field6.Field2.X = float(relay);
      std::unique_ptr<net::NetWriter> w = net::NetWriter::Get();
      m.Write(*w);
      // Copies the bytes out before the writer goes back to the pool for reuse.
      stream.push_back(w->CopyBytes());
      net::NetWriter::Release(std::move(w));
    }
  }
  return stream;
}

struct Battle {
  // The start data is set before StartBattle, and the session is fetched after it, then made live
  // before the client receives it.
  Battle() : player(std::make_shared<engine::ManualClock>()) {
    engine::Debug::SetLogEnabled(false);
    kestrel::testing::PrepareBattleMode();
    auto data = std::make_shared<world::BattleStartData>();
    data->info.Field3.SetValue(3);
    world::GameMain::GetInstance().SetStartData(data);
    world::GameMain::GetInstance().StartBattle();
    session = world::GameMain::GetInstance().GetSession();
    session->SetState(battle::BattleSession::kLive);
    battle::routing::BattleRouter::Install(client);
    client.SetSession(session);
  }
  // Detaches the client first, so it does not keep a pointer to the session once the battle has
  // ended.
  ~Battle() {
    client.SetSession(nullptr);
    world::GameMain::GetInstance().EndBattle();
    world::GameMain::GetInstance().SetStartData(nullptr);
    config::ConfigTables::Clear();
  }
  engine::Player player;
  BattleSessionInfo info;
  battle::BattleClient client{nullptr, &info};
  battle::BattleSession* session = nullptr;
};

// Returns null when the body cannot be decoded; otherwise the caller owns the message.
std::unique_ptr<net::IBattleMessage> Read(const net::BattleMessageInfo& type, const Bytes& body) {
  std::unique_ptr<net::IBattleMessage> m = type.create();
  net::DirectReader reader(body);
  if (!m->ReadDirect(reader)) return nullptr;
  return m;
}

void Route(benchmark::State& state) {
  Battle battle;
  const std::vector<Bytes> stream = RecordedStream();
  const net::BattleMessageInfo& type = *net::FindBattleMessage(net::BattleMessage363::MessageId);
  for (auto _ : state) {
    for (const Bytes& body : stream) battle.client.Dispatch(Read(type, body));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
  state.counters["pooled"] = double(battle::routing::OwnedObjectCommand::PooledCount());
}
BENCHMARK(Route);

// The baseline: the same decoding, a command made for each message, run and destroyed.
void Route_Baseline(benchmark::State& state) {
  Battle battle;
  const std::vector<Bytes> stream = RecordedStream();
  const net::BattleMessageInfo& type = *net::FindBattleMessage(net::BattleMessage363::MessageId);
  for (auto _ : state) {
    for (const Bytes& body : stream) {
      std::unique_ptr<net::IBattleMessage> m = Read(type, body);
      // The unchecked cast holds because type was looked up by this message's own id. release
      // passes the ownership on, so the message has a single owner throughout.
      auto typed = std::unique_ptr<net::BattleMessage363>(static_cast<net::BattleMessage363*>(m.release()));
      auto command = std::make_unique<battle::routing::OwnedObjectCommand>();
      command->Init(std::move(typed));
      // Called directly, so the client's dispatch is not part of the baseline's time.
      command->Execute();
      benchmark::DoNotOptimize(command.get());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(Route_Baseline);

}  // namespace
