// Relay, player state, character state, zone, prop, volume, variant, state
// event, direct and tuning messages decoded from arbitrary bytes and routed
// into a live battle with a local agent, two remote agents and a few scene
// objects, then taken back and replayed over the whole stretch. Each message is
// a pick byte (one of the relayed and state message types), a length byte and
// that many body bytes. Nothing may crash, read out of bounds or leak a
// command; the timeline is cleared after each input.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/routing/BattleRouter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/util/SessionScheduler.h"
#include "battle/context/ValueTargets.h"
#include "battle/context/ZoneObjects.h"
#include "character/core/AgentInterfaces.h"
#include "core/BattleSessionInfo.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "net/battle/messages/catalog.gen.h"
#include "settings/RowOverrideCache.h"
#include "support/QuietRemoteCharacter.h"

namespace {

using namespace kestrel;

struct Character final : battle::IBattleCharacter {
  explicit Character(int id) : id(id) {}
  uint64_t GetPackedId() const override { return static_cast<uint64_t>(id); }
  int GetTeamId() const override { return 1; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
  void SetDisplayItems(std::pair<int32_t, int32_t> items, std::optional<uint32_t>,
                       std::optional<engine::Vector3>) override {
    shown = items;
  }
  std::pair<int32_t, int32_t> GetDisplayItems() const override { return shown; }
  void SetAttribute(int32_t, float value) override { attribute = value; }
  int id;
  std::pair<int32_t, int32_t> shown{0, 0};
  float attribute = 0;
};

// The relays land on the quiet character: the target is the routing, not an agent.
struct Agent final : battle::IBattleAgent, character::testing::QuietRemoteCharacter,
                     character::testing::QuietAgentEquipment {
  explicit Agent(Character* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return character; }
  Character* character;
};

const uint32_t kIds[] = {2,   4,   6,   8,   10,  12,  14,  16,  18,  24,  28,  30,  32,  54,  64,  116, 156, 158,
                         161, 165, 196, 227, 236, 237, 381, 361, 365, 26,  192, 405, 194, 118, 509, 511, 461, 349,
                         168, 163, 401, 403, 412, 51,  140, 138, 20,  62,  61,  38,  530, 656, 681, 682, 680, 371,
                         367, 347, 113, 107, 87,  95,  91,  89,  141, 137, 655, 654, 661, 651, 386, 1196, 1015, 470, 471, 472, 473, 45,
                         // zones, props, volumes, variants, state events and target values
                         47, 44, 127, 454, 455, 48, 102, 114, 382, 376, 383, 109, 103, 52, 43, 110, 120, 112, 464, 378,
                         // handled at once
                         1111, 1109, 413, 414, 494, 379, 1012, 84, 492, 671, 1128, 610,
                         1101, 1129, 2047, 2048, 85, 612, 106, 1130, 1113,
                         // thrown and physics objects, scene items and keyed objects
                         437, 201, 432, 341, 176, 462, 180, 184, 439, 216, 183, 203, 434, 343, 181, 186, 356, 96,
                         93, 658, 346, 373,
                         // scene objects
                         690, 130, 129, 620, 363, 368, 72,
                         // tuning pushes
                         1000005, 1000014, 1000025, 1000027, 1000032, 1000050, 1000055, 1000017, 1000065};

/// Scene objects under the ids the messages are most likely to name (small numbers).
struct Zone final : battle::IZone {
  int32_t GetPropId() const override { return 1; }
  void Activate(const std::vector<int32_t>&, engine::Vector3) override {}
  void Deactivate(const std::vector<int32_t>&) override {}
  void SetFlag(bool) override {}
  float Get(battle::prop::SetFloatA) const override { return value; }
  void Set(battle::prop::SetFloatA, const float& v) override { value = v; }
  battle::PointRecord Get(battle::prop::SetRecord) const override { return {}; }
  void Set(battle::prop::SetRecord, const battle::PointRecord&) override {}
  uint32_t Get(battle::prop::SetStage) const override { return 0; }
  void Set(battle::prop::SetStage, const uint32_t&) override {}
  float value = 0;
};
struct StaticObject final : battle::ITriggerObject, battle::IValueTarget {
  int32_t GetPropId() const override { return 2; }
  void Trigger() override {}
  void SetValue(int32_t, float v) override { value = v; }
  float GetValue(int32_t) const override { return value; }
  float value = 0;
};

struct Fixture {
  Fixture()
      : player(std::make_shared<engine::ManualClock>()),
        local(4),
        remoteA(7),
        remoteB(9),
        localAgent(&local),
        agentA(&remoteA),
        agentB(&remoteB) {
    engine::Debug::SetLogEnabled(false);
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    session = battle::ActiveBattle::GetSession();
    battle::BattleManager::Begin().SetSession(session);
    battle::BattleContext& context = *battle::ActiveBattle::GetContext();
    context.SetLocalAgent(&localAgent);
    context.GetPlayers()[7] = &agentA;
    context.GetPlayers()[9] = &agentB;
    context.AddSceneProp(&zone);
    context.AddSceneProp(&trigger);
    battle::routing::BattleRouter::Install(client);
    client.SetSession(session);
  }
  Zone zone;
  StaticObject trigger;
  engine::Player player;
  Character local, remoteA, remoteB;
  Agent localAgent, agentA, agentB;
  BattleSessionInfo info;
  battle::BattleClient client{nullptr, &info};
  battle::BattleSession* session = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture f;
  battle::BattleSession& session = *f.session;
  session.SetLocalPlayerId(size > 0 && data[0] % 4 == 0 ? 0 : 4);
  session.SetState(battle::BattleSession::kLive);
  session.GetClock().SetTime(10);
  f.agentA.resync = f.agentB.resync = false;

  size_t at = 1;
  float now = 10;
  while (at + 2 <= size) {
    const uint32_t id = kIds[data[at] % (sizeof(kIds) / sizeof(kIds[0]))];
    const size_t length = data[at + 1];
    at += 2;
    const size_t take = length < size - at ? length : size - at;
    const std::vector<uint8_t> body(data + at, data + at + take);  // exact size: any overread is caught
    at += take;
    const net::BattleMessageInfo* type = net::FindBattleMessage(id);
    if (!type) continue;
    std::unique_ptr<net::IBattleMessage> message = type->create();
    net::DirectReader reader(body);
    if (!message->ReadDirect(reader)) continue;
    now += 0.05f;
    session.GetClock().SetTime(now);
    f.client.Dispatch(std::move(message));
  }

  // The whole stretch taken back newest first, then replayed.
  session.SetState(battle::BattleSession::kReplaying);
  session.GetTimeline().BeginReplay([&](battle::ITimelineCommand& c) { session.GetClock().SetTime(c.GetTime()); }, 9);
  session.GetClock().SetTime(now);
  session.GetTimeline().PlayReplayUntil(now);

  session.SetState(battle::BattleSession::kLive);
  session.ClearTimeline();
  battle::DelayedCall::Clear();
  battle::SessionScheduler::Reset();
  settings::RowOverrideCache::RestoreAll();
  return 0;
}
