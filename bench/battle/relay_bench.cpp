// Twenty remote players' relays at 10 a second (poses, moves, action states,
// item actions: one second is 800 messages) run as received-message commands
// through a live session's timeline into agents that count the calls, beside
// the same work in plain code: each message stamped and kept in a record
// list, its agent found in the same player table, and the same interface
// calls and pose drift checks made. The messages are decoded once and
// borrowed by the commands, so a warm run allocates nothing per command.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/routing/RelayCommands.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/util/SessionScheduler.h"
#include "character/core/AgentInterfaces.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "support/CountingAllocator.h"
#include "support/QuietRemoteCharacter.h"

namespace {

using namespace kestrel;

// Compares the cost of sending relays through the session timeline with the cost of making the
// same agent calls by hand. Recorded builds the message lists once, and Battle sets up a live
// session in the global ActiveBattle with one counting agent per player id. RunThroughTimeline
// gives commands the messages' addresses, so the lists must stay unchanged while commands point
// into them. The baseline reads the same lists and player table but calls the agents itself. Both
// finish by summing the agents' counters, which keeps the calls' results in use.
constexpr int kPlayers = 20;
constexpr int kRelaysPerPlayer = 10;

// Has two bases because the player table holds IBattleAgent pointers while relays are applied
// through the remote interface; the baseline's dynamic_cast crosses from one to the other.
struct CountingAgent final : battle::IBattleAgent, character::testing::QuietRemoteCharacter {
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return nullptr; }
  void ApplyPoseReport(std::optional<float> x, std::optional<float>, std::optional<float>, std::optional<float>,
                       std::optional<float>, std::optional<float>) override {
    // Tests whether x is present, not its value: an x of 0, as in the first round of poses, still
    // adds 1.
    calls += x ? 1 : 2;
  }
  void ApplyMoveUpdate(int32_t mode, const net::NetPoseDelta&, engine::Vector3, engine::Vector3) override {
    calls += mode;
  }
  void ApplyActionState(uint8_t code, battle::FloatPair& values) override {
    calls += code + static_cast<long>(values.First);
  }
  void ApplyItemAction(uint16_t item, int32_t code) override { calls += item + code; }
  engine::Vector3 GetPosition() const override { return {}; }
  // Constantly pending, so in the baseline a pose near both positions calls
  // SetResyncPending(false) and a drifted one makes no call.
  bool IsResyncPending() const override { return true; }
  long calls = 0;
};

struct Stream {
  std::vector<net::BattleMessage2> poses;
  std::vector<net::BattleMessage26> moves;
  std::vector<net::BattleMessage194> actions;
  std::vector<net::BattleMessage192> items;
};

// Goes round by round through ids 1 to 20, the keys Battle puts in the player table. The vectors
// may move their elements while growing, which does no harm because addresses are taken only from
// the finished lists.
Stream Recorded() {
  Stream s;
  for (int relay = 0; relay < kRelaysPerPlayer; ++relay) {
    for (int player = 1; player <= kPlayers; ++player) {
      net::BattleMessage2 pose;
      pose.Data.PlayerId.SetValue(player);
      pose.Data.PoseComponents.Field1 = net::NetF32(float(relay));
      s.poses.push_back(pose);
      net::BattleMessage26 move;
      move.Data.PlayerId.SetValue(player);
      move.Data.Field2 = 1;
      s.moves.push_back(move);
      net::BattleMessage194 action;
      action.Data.Field1.SetValue(player);
      action.Data.Field2.SetValue(3);
      s.actions.push_back(action);
      net::BattleMessage192 item;
      item.Data.PlayerId.SetValue(player);
      item.Data.Field2.SetValue(7);
      s.items.push_back(item);
    }
  }
  return s;
}

struct Battle {
  // The session is built on the context fetched from ActiveBattle, so the context goes in first,
  // and the manager is given the session only once it exists.
  Battle() : player(std::make_shared<engine::ManualClock>()) {
    engine::Debug::SetLogEnabled(false);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    session = battle::ActiveBattle::GetSession();
    battle::BattleManager::Begin().SetSession(session);
    // Lies outside ids 1 to 20, so no recorded pose is taken for the local player's echo.
    session->SetLocalPlayerId(30);
    session->SetState(battle::BattleSession::kLive);
    session->GetClock().SetTime(10);
    // The table gets raw pointers into agents, so a Battle must not be copied or moved while in
    // use.
    for (int i = 0; i < kPlayers; ++i) battle::ActiveBattle::GetContext()->GetPlayers()[i + 1] = &agents[i];
  }
  // Runs before the members are destroyed, so ActiveBattle is cleared while the agents its player
  // table points to still exist.
  ~Battle() {
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
  }
  long Calls() const {
    long n = 0;
    for (const auto& a : agents) n += a.calls;
    return n;
  }
  engine::Player player;
  CountingAgent agents[kPlayers];
  battle::BattleSession* session = nullptr;
};

template <class C, class M>
void Submit(battle::BattleSession& session, const std::vector<M>& messages) {
  for (const M& m : messages) session.SubmitRemote(C::Get()->Init(&m));
}

void RunThroughTimeline(Battle& battle, const Stream& stream) {
  using namespace battle::routing;
  Submit<RemotePoseCommand>(*battle.session, stream.poses);
  Submit<RemoteMoveCommand>(*battle.session, stream.moves);
  Submit<RemoteActionStateCommand>(*battle.session, stream.actions);
  Submit<RemoteItemActionCommand>(*battle.session, stream.items);
}

void Relays(benchmark::State& state) {
  Battle battle;
  const Stream stream = Recorded();
  RunThroughTimeline(battle, stream);  // warms the pools
  const long before = kestrel::testing::AllocationCount();
  long commands = 0;
  for (auto _ : state) {
    RunThroughTimeline(battle, stream);
    commands += long(stream.poses.size() * 4);
  }
  // Read before the counters are stored, as adding a named counter can itself allocate.
  const long allocations = kestrel::testing::AllocationCount() - before;
  state.SetItemsProcessed(commands);
  state.counters["allocations_per_command"] = double(allocations) / double(commands ? commands : 1);
  benchmark::DoNotOptimize(battle.Calls());
}
BENCHMARK(Relays);

// The baseline: per message a stamped record in a plain list (cleared when
// full, as a bounded history would drop its oldest), the agent looked up by id
// in the same player table and cast to the remote interface, the local echo
// skipped, then the calls the commands end in, with the pose's drift checks.
void Relays_Baseline(benchmark::State& state) {
  struct Record {
    float time;
    const void* message;
  };
  Battle battle;
  const Stream stream = Recorded();
  std::map<int, battle::IBattleAgent*>& players = battle::ActiveBattle::GetContext()->GetPlayers();
  const int local = battle.session->GetLocalPlayerId();
  std::vector<Record> records;
  records.reserve(4096);
  auto record = [&](const void* m) {
    // clear keeps the capacity, so push_back has room and the list is not reallocated in the loop.
    // With a capacity of 4096 and 800 records per iteration, the first clear comes during the
    // sixth iteration.
    if (records.size() == records.capacity()) records.clear();
    records.push_back({battle.session->GetClock().GetNow(), m});
  };
  auto remote = [&](int player) -> character::IRemoteCharacter* {
    const auto it = players.find(player);
    return it == players.end() ? nullptr : dynamic_cast<character::IRemoteCharacter*>(it->second);
  };
  auto drifted = [](float x, engine::Vector3 reference) {
    // y and z are taken from the reference, so only x counts. The limit is exclusive: against a
    // reference x of 0, 4 gives 16 and is within it, while 5 gives 25 and has drifted.
    return (engine::Vector3(x, reference.y, reference.z) - reference).sqrMagnitude() > 16.0f;
  };
  long commands = 0;
  for (auto _ : state) {
    for (const net::BattleMessage2& m : stream.poses) {
      record(&m);
      const int player = m.Data.PlayerId.value;
      if (player == local) continue;
      character::IRemoteCharacter* agent = remote(player);
      if (!agent) continue;
      const float x = m.Data.PoseComponents.Field1->value;
      // Read before the report is applied, since applying it may change the prediction.
      const engine::Vector3 predicted = agent->GetPredictedPosition();
      agent->ApplyPoseReport(x, {}, {}, {}, {}, {});
      // A pose must be near both the position and the earlier prediction to end a resync; being
      // far from either starts one. The flag is written only when it would change.
      if (!drifted(x, agent->GetPosition()) && !drifted(x, predicted)) {
        if (agent->IsResyncPending()) agent->SetResyncPending(false);
      } else if (!agent->IsResyncPending()) {
        agent->SetResyncPending(true);
      }
    }
    for (const net::BattleMessage26& m : stream.moves) {
      record(&m);
      if (character::IRemoteCharacter* agent = remote(m.Data.PlayerId.value))
        agent->ApplyMoveUpdate(m.Data.Field2, m.Data.Field4, {}, {});
    }
    for (const net::BattleMessage194& m : stream.actions) {
      record(&m);
      if (character::IRemoteCharacter* agent = remote(m.Data.Field1.value)) {
        battle::FloatPair values;
        values.Set(m.Data.Field3.value, m.Data.Field4.value);
        agent->ApplyActionState(static_cast<uint8_t>(m.Data.Field2.value & 0xFF), values);
      }
    }
    for (const net::BattleMessage192& m : stream.items) {
      record(&m);
      if (character::IRemoteCharacter* agent = remote(m.Data.PlayerId.value))
        agent->ApplyItemAction(m.Data.Field2.value, m.Data.Field3);
    }
    commands += long(stream.poses.size() * 4);
  }
  state.SetItemsProcessed(commands);
  benchmark::DoNotOptimize(battle.Calls());
}
BENCHMARK(Relays_Baseline);

}  // namespace
