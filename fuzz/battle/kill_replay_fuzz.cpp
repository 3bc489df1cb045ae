// Kills, battle ends and closes, replays and frames, and the received events
// (kills, blasts, hits, scene item and prop interactions, device requests and
// answers, objective sites) in any order on a live session with a local
// player, its proxy and three remote players, every operation's values read
// from the bytes. Nothing may crash; the state stays one of the six, a
// replay's end leaves the clock at the live time, and the local player id is
// 0 or the local player's own.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/modes/ObjectiveController.h"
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

// Aborts instead of using assert, so the checks also run in builds that define NDEBUG, and the
// fuzzer keeps the input as a crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Teams follow from the id's parity: 1 and 3 share team 1, 2 and 4 share team 0, so the local
// player has one teammate and two opponents. Nobody ever reports being dead.
struct Character final : IBattleCharacter {
  explicit Character(int id) : id(id) {}
  uint64_t GetPackedId() const override { return static_cast<uint64_t>(id); }
  int GetTeamId() const override { return id % 2; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
  std::pair<float, float> GetDyingDurations() const override { return {0.5f, 0.5f}; }
  int id;
};

// Borrows its character, so two agents can stand for the same one, as the local agent and its
// proxy do.
struct Agent final : IBattleAgent {
  explicit Agent(Character* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return character; }
  bool IsLive() const override { return live; }
  Character* character;
  bool live = true;
};

struct Item final : ISceneItem {
  explicit Item(uint64_t id) : id(id) {}
  ecs::PackedId GetId() const override { return id; }
  bool IsInteractable() const override { return interactable; }
  bool IsDestroyed() const override { return destroyed; }
  ecs::PackedId id;
  bool interactable = true, destroyed = false;
};

struct Camera final : IViewingProp {
  explicit Camera(int id) : id(id) {}
  int32_t GetPropId() const override { return id; }
  bool IsDestroyed() const override { return destroyed; }
  int id;
  bool destroyed = false;
};

// Past the end each read gives 0, so an operation begun on the last byte still completes, with
// zeros for its remaining values.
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
  // The context is handed raw pointers to these locals, so the battle has to be torn down before
  // the function returns.
  Character local(1), killer(2), third(3), fourth(4);
  Agent localAgent(&local), proxy(&local), killerAgent(&killer), thirdAgent(&third), fourthAgent(&fourth);
  // The context goes in first because the session is constructed from it.
  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  ActiveBattle::SetSession(std::make_unique<BattleSession>(ActiveBattle::GetContext()));
  BattleContext& context = *ActiveBattle::GetContext();
  BattleSession& session = *ActiveBattle::GetSession();
  BattleManager::Begin().SetSession(&session);
  DelayedCall::Init();
  context.SetLocalAgent(&localAgent);
  context.SetLocalProxy(&proxy);
  // Ids are drawn below as a byte modulo 6, so 0 and 5 name no character at all and exercise the
  // unknown-player paths.
  context.GetPlayers()[2] = &killerAgent;
  context.GetPlayers()[3] = &thirdAgent;
  context.GetPlayers()[4] = &fourthAgent;
  session.SetLocalPlayerId(1);
  session.SetState(BattleSession::kLive);
  // Stays empty for the whole run, so SelectNext is only tried with nothing to select.
  SpectateList list(std::vector<IViewingProp*>{});
  Item items[3]{Item(0x1000000010001ull), Item(0x2000000010002ull), Item(0x3000000010003ull)};
  for (Item& item : items) {
    context.RegisterSceneItem(&item);
    context.AddSelectableItem(&item);
  }
  Camera cameras[2]{Camera(1), Camera(2)};
  // Sites get ids 1 to 3, while the operations draw 0 to 4, so 0 and 4 match no site.
  ObjectiveController& objectives = *ObjectiveController::GetInstance();
  for (int i = 0; i < 3; ++i) {
    auto go = engine::GameObject::Create("site");
    auto site = go->AddComponent<ObjectiveSite>();
    site->SiteId = i + 1;
    site->Name = i == 0 ? "Hall" : i == 1 ? "Hall East" : "Roof";
    objectives.Sites.push_back(site);
  }
  objectives.Anchors.push_back(engine::GameObject::Create("anchor")->transform());

  Reader in{data, size};
  // Each step consumes at least one byte, and the cap of 200 bounds the time a long input can
  // take.
  for (int step = 0; step < 200 && in.More(); ++step) {
    switch (in.Byte() % 16) {
      case 0: {
        const uint8_t victim = in.Byte() % 6, by = in.Byte() % 6;
        session.PresentKill(victim, by, in.Byte(), in.Byte(), {});
        break;
      }
      case 1: {
        // The second player's fields keep their defaults unless the fourth byte is odd. Bytes 1,
        // 2, 5, 0 give result 1, killer 2, kind 1 and no second player.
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
      // The cast lets negative values through: byte 255 arrives as -1.
      case 2: session.OnBattleClosed(static_cast<int8_t>(in.Byte())); break;
      case 3: {
        // One frame lasts 0 to 15.9375 s in steps of 1/16 s, so a frame in which no time passes is
        // covered too. Time moves before anything is ticked.
        clock->AdvanceSeconds(in.Byte() / 16.0);
        session.TickClock();
        DelayedCall::Tick();
        session.Update();
        break;
      }
      case 4: session.FinishReplay(); break;
      case 5:
        session.EndReplay();
        // Tested only when the session is back in the live state; the margin of 0.001 absorbs
        // float rounding.
        if (session.GetState() == BattleSession::kLive) Check(session.GetNow() <= session.GetElapsed() + 1e-3f);
        break;
      // Since C++17 the right side of an assignment is evaluated first: the first byte sets the
      // flag, the second picks the agent. Bytes 0, 1 make killerAgent live.
      case 6: (in.Byte() & 1 ? killerAgent : thirdAgent).live = !(in.Byte() & 1); break;
      case 7: (void)list.SelectNext(nullptr); break;
      case 8: {
        const uint8_t victim = in.Byte() % 6, by = in.Byte() % 6;
        (void)session.OnKill(victim, in.Byte(), in.Byte(), by, in.Byte(), 0, 0, {});
        break;
      }
      case 9: {
        BlastRecord blast;
        blast.ownerId = in.Byte() % 6;
        blast.targets.resize(in.Byte() % 5);
        // An absent id list and a present but empty one are different inputs. The list's length is
        // drawn apart from the number of targets, so the two need not agree.
        if (in.Byte() & 1) {
          blast.hitIds.emplace(in.Byte() % 5);
          for (uint8_t& id : *blast.hitIds) id = in.Byte() % 6;
        }
        session.OnBlast(blast);
        break;
      }
      case 10: {
        const int player = in.Byte() % 6;
        Item& item = items[in.Byte() % 3];
        // Redrawn on each visit, so a destroyed item can come back: byte 8 destroys it, a later 9
        // restores it.
        item.destroyed = in.Byte() % 4 == 0;
        (void)session.OnSceneItemInteraction(player, in.Byte() & 1 ? item.id : ecs::PackedId(9), in.Byte() % 6,
                                             in.Byte() & 1);
        break;
      }
      case 11: {
        const int player = in.Byte() % 6;
        try {
          (void)session.OnPropInteraction(player, &cameras[in.Byte() & 1], in.Byte() % 5, in.Byte() & 1);
        } catch (const std::invalid_argument&) {
          // A refusal by invalid_argument is accepted only in the created state; another exception
          // type escapes and ends the run.
          Check(session.GetState() == BattleSession::kCreated);
        }
        break;
      }
      case 12: {
        std::vector<HitRecord> hits(in.Byte() % 4);
        for (HitRecord& hit : hits) {
          hit.victimId = in.Byte() % 6;
          // The ray's ends are set independently, so a hit may carry both, one or neither.
          if (in.Byte() & 1) hit.rayStart = engine::Vector3();
          if (in.Byte() & 1) hit.rayEnd = engine::Vector3(0, 0, 1);
        }
        session.OnHits(in.Byte() % 6, hits);
        break;
      }
      case 13:
        // Drawn without regard to order, so an answer may come with no request before it.
        switch (in.Byte() % 3) {
          case 0: (void)session.RequestDeviceControl(); break;
          case 1: session.ReturnControl(); break;
          default: session.OnControlAnswer(in.Byte() % 6); break;
        }
        break;
      case 14: {
        // The list may be empty, repeat an id or name an unknown site, and the current site need
        // not be among the active ones.
        std::vector<uint32_t> ids(in.Byte() % 4);
        for (uint32_t& id : ids) id = in.Byte() % 5;
        objectives.SetActiveSites(ids);
        objectives.SetCurrentSite(in.Byte() % 5);
        break;
      }
      default: {
        objectives.OnSiteState(in.Byte() % 5, in.Byte(), in.Byte() & 1);
        if (in.Byte() & 1) objectives.ApplyServerState(in.Byte() % 7);
        Check(objectives.GetState() >= 0 && objectives.GetState() <= 6);
        break;
      }
    }
    // Checked after every operation, so an abort points at the step that broke the state.
    Check(session.GetState() >= 0 && session.GetState() <= 5);
    Check(session.GetLocalPlayerId() == 0 || session.GetLocalPlayerId() == 1);
  }
  for (auto& site : objectives.Sites) engine::Object::DestroyImmediate(site->gameObject().get());
  for (auto& anchor : objectives.Anchors) engine::Object::DestroyImmediate(anchor->gameObject().get());
  // Comes after both loops, since they walk lists that this object holds.
  engine::Object::DestroyImmediate(objectives.gameObject().get());
  // The session reference is valid only until ActiveBattle::Clear, so the release and the
  // manager's end come before it.
  session.Release();
  BattleManager::End();
  ActiveBattle::Clear();
  // The scheduler and delayed calls are static state, and one process runs many inputs, so
  // leftovers would reach the next one.
  SessionScheduler::Reset();
  DelayedCall::Clear();
  return 0;
}
