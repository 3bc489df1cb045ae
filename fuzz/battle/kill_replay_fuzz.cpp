// Kills, battle ends and closes, replays and frames in any order on a live
// session with a local player, its proxy and three remote players, every
// operation's values read from the bytes. Nothing may crash; the state stays
// one of the six, a replay's end leaves the clock at the live time, and the
// local player id is 0 or the local player's own.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/SpectateList.h"
#include "battle/util/SessionScheduler.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Player.h"

namespace {

using namespace kestrel;
using namespace kestrel::battle;

void Check(bool ok) {
  if (!ok) std::abort();
}

struct Character final : IBattleCharacter {
  explicit Character(int id) : id(id) {}
  uint64_t GetPackedId() const override { return static_cast<uint64_t>(id); }
  int GetTeamId() const override { return id % 2; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
  std::pair<float, float> GetDyingDurations() const override { return {0.5f, 0.5f}; }
  int id;
};

struct Agent final : IBattleAgent {
  explicit Agent(Character* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return character; }
  bool IsLive() const override { return live; }
  Character* character;
  bool live = true;
};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Debug::SetLogEnabled(false);
  auto clock = std::make_shared<engine::ManualClock>();
  engine::Player player(clock);
  Character local(1), killer(2), third(3), fourth(4);
  Agent localAgent(&local), proxy(&local), killerAgent(&killer), thirdAgent(&third), fourthAgent(&fourth);
  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  ActiveBattle::SetSession(std::make_unique<BattleSession>(ActiveBattle::GetContext()));
  BattleContext& context = *ActiveBattle::GetContext();
  BattleSession& session = *ActiveBattle::GetSession();
  BattleManager::Begin().SetSession(&session);
  DelayedCall::Init();
  context.SetLocalAgent(&localAgent);
  context.SetLocalProxy(&proxy);
  context.GetPlayers()[2] = &killerAgent;
  context.GetPlayers()[3] = &thirdAgent;
  context.GetPlayers()[4] = &fourthAgent;
  session.SetLocalPlayerId(1);
  session.SetState(BattleSession::kLive);
  SpectateList list(std::vector<IViewingProp*>{});

  Reader in{data, size};
  for (int step = 0; step < 200 && in.More(); ++step) {
    switch (in.Byte() % 8) {
      case 0: {
        const uint8_t victim = in.Byte() % 6, by = in.Byte() % 6;
        session.PresentKill(victim, by, in.Byte(), in.Byte(), {});
        break;
      }
      case 1: {
        FinalKillRecord record;
        record.result = in.Byte() & 1;
        record.killerId = in.Byte() % 6;
        record.kind = in.Byte() % 4;
        if (in.Byte() & 1) {
          record.secondPlayerId = in.Byte() % 6;
          record.secondValue = in.Byte();
          record.secondPosition = engine::Vector3(1, 2, 3);
        }
        session.OnBattleFinished(record);
        break;
      }
      case 2: session.OnBattleClosed(static_cast<int8_t>(in.Byte())); break;
      case 3: {
        clock->AdvanceSeconds(in.Byte() / 16.0);
        session.TickClock();
        DelayedCall::Tick();
        session.Update();
        break;
      }
      case 4: session.FinishReplay(); break;
      case 5:
        session.EndReplay();
        if (session.GetState() == BattleSession::kLive) Check(session.GetNow() <= session.GetElapsed() + 1e-3f);
        break;
      case 6: (in.Byte() & 1 ? killerAgent : thirdAgent).live = !(in.Byte() & 1); break;
      default: (void)list.SelectNext(nullptr); break;
    }
    Check(session.GetState() >= 0 && session.GetState() <= 5);
    Check(session.GetLocalPlayerId() == 0 || session.GetLocalPlayerId() == 1);
  }
  session.Release();
  BattleManager::End();
  ActiveBattle::Clear();
  SessionScheduler::Reset();
  DelayedCall::Clear();
  return 0;
}
