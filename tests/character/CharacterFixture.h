#pragma once
// A character's world for tests: the sample tables, the item kinds, the
// least view variants, battle settings written to a temp resource folder and
// a running battle (context, session in its created state, battle manager).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/util/SessionScheduler.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "config/SampleTables.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "presentation/CharacterViews.h"
#include "settings/RowOverrideCache.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::character::testing {

/// Lean times: in 0.25 / 0.5 / 0.2 (A, B, C), out 0.4, switch 0.3; smoothing 5, 5, 10; offset 0.5.
/// Ground probes hit layer 0; a fall accelerates at 8, lies down after 1 s (a rope drop 0.5 + 0.5 s), holds 2 s.
inline const char* kSettingsAsset = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "StandHeight": 1.6,
  "MoveSpeedSettings": {"Speeds": [3.0, 2.0, 1.0, 5.0, 1.5, 0.8, 0.5]},
  "PoseBlendSettings": {"Times": [0.25, 0.4, 0.3, 0.5, 0.4, 0.3, 0.2, 0.4, 0.3], "FollowRates": [5, 5, 10],
    "SideOffsetScale": 0.5},
  "PhysicsQuerySettings": {"GroundLayers": 1},
  "CharacterCore": {"Down": {"DownDuration": 1.0, "RopeDownTime": 0.5, "RopeExtraTime": 0.5, "HoldTime": 2.0,
    "ViewOffset": [0, 0.25, 0], "FallAcceleration": 8.0, "BodyProbeLength": 1.8}}}})";

class CharacterWorld : public ::testing::Test {
 protected:
  CharacterWorld() : previousRoot_(engine::Resources::Root()) {
    engine::Resources::SetRoot(dir_.path());
    dir_.Write("settings/BattleSettings.asset", kSettingsAsset);
    config::testing::LoadSampleTables();
    ItemClasses::Clear();
    RegisterItemKinds();
    presentation::InstallCharacterViews();
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
  }
  ~CharacterWorld() override {
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
    Character::SetViewMaker({});
    ItemClasses::Clear();
    config::ConfigTables::Clear();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
    settings::RowOverrideCache::RestoreAll();
  }

  battle::BattleSession& Session() { return *battle::ActiveBattle::GetSession(); }
  battle::BattleContext& Context() { return *battle::ActiveBattle::GetContext(); }

  /// Player `id` of character config 1 with loadouts (first, second) at `position`.
  static std::unique_ptr<battle::CharacterSpawnInfo> Spawn(uint8_t id, int32_t first = 1001, int32_t second = 1002,
                                                           std::vector<int32_t> entries = {},
                                                           engine::Vector3 position = {},
                                                           engine::Quaternion rotation = engine::Quaternion::identity(),
                                                           int configId = 1, int team = 0,
                                                           const std::vector<uint32_t>& cosmetics = {}) {
    battle::PlayerBattleRecord r;
    std::vector<net::NetU32> items;
    for (uint32_t id : cosmetics) {
      net::NetU32 v;
      v.SetValue(id);
      items.push_back(v);
    }
    r.Field9 = net::NetArray<net::NetU32>(items);
    r.Field5 = static_cast<decltype(r.Field5)>(team);
    r.Field3.SetValue(id);
    r.Field8.SetValue(configId);
    r.Field10.Field1.SetValue(first);
    r.Field11.Field1.SetValue(second);
    r.Field7.Position.X = position.x;
    r.Field7.Position.Y = position.y;
    r.Field7.Position.Z = position.z;
    r.Field7.Rotation.X = rotation.x;
    r.Field7.Rotation.Y = rotation.y;
    r.Field7.Rotation.Z = rotation.z;
    r.Field7.Rotation.W = rotation.w;
    kestrel::testing::LogCapture quiet;
    return battle::CharacterSpawnInfo::Create(r, std::move(entries));
  }

  /// The session live at battle time t (commands apply at once).
  void Live(float t) {
    Session().SetState(battle::BattleSession::kLive);
    Session().GetClock().SetTime(t);
    Session().GetTimeline().AdvanceTo(t);
  }

  /// Runs one engine frame `seconds` after the last (engine time runs on a manual clock).
  void AdvanceEngineTime(double seconds) {
    clock_->AdvanceSeconds(seconds);
    player_.Tick();
  }

  std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
  engine::Player player_{clock_};
  kestrel::testing::TempDir dir_;
  std::filesystem::path previousRoot_;
};

inline presentation::CharacterViewBase* ViewOf(const Character& c) {
  return dynamic_cast<presentation::CharacterViewBase*>(c.GetView());
}

/// A character world with the character layer's hooks installed and character 4 made.
class AgentWorld : public CharacterWorld {
 protected:
  using Kind = battle::CharacterHooks::AgentKind;
  void SetUp() override {
    before_ = battle::BattleSession::GetCharacterHooks();
    InstallCharacterHooks();
    spawn_ = Spawn(4);
    c_ = Character::Create(*spawn_, false);
    ASSERT_NE(c_, nullptr);
  }
  void TearDown() override {
    if (c_) c_->Destroy();
    battle::BattleSession::SetCharacterHooks(before_);
  }
  /// The hook's agent of the kind for the character, named `name`.
  battle::IBattleAgent* Make(Kind kind, const engine::Ref<engine::GameObject>& prefab = {},
                             const std::string& name = "Agent") {
    return battle::BattleSession::GetCharacterHooks().createAgent(kind, c_.get(), prefab, name);
  }

  battle::CharacterHooks before_;
  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<Character> c_;
};

}  // namespace kestrel::character::testing
