// One battle frame as the main game runs it (the session's update, then the
// input reset) with the local player in it: the battle start with the sample
// loadout, the local agent with its item controllers, and the bot playing the
// default plan through the engine's input. Beside it, the same started battle
// without a local player (the session's frame alone). One iteration is one
// frame of 1/30 s; the run covers the plan's 30 s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "CharacterBenchWorld.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "battle/util/SessionScheduler.h"
#include "bot/BattleView.h"
#include "bot/Bot.h"
#include "bot/BotPlan.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "core/Log.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "presentation/CharacterViews.h"

namespace kestrel::character {
namespace {

constexpr int kFrames = 900;  // 30 s at 30 frames a second: the default plan
constexpr float kStep = 1.0f / 30;
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "StandHeight": 1.6, "AccelerationSettings": {"Acceleration": 10},
  "PhysicsQuerySettings": {"GroundLayers": 1}}})";

/// A started battle over a floor, its requests counted; with a local player, also the bot.
struct BattleFrameWorld {
  explicit BattleFrameWorld(bool withLocalPlayer) : player(clock), previousRoot(engine::Resources::Root()) {
    std::filesystem::create_directories(dir / "settings");
    std::ofstream(dir / "settings/BattleSettings.asset") << kSettings;
    engine::Resources::SetRoot(dir);
    Log::SetLevel(0);
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    ItemClasses::Clear();
    RegisterItemKinds();
    presentation::InstallCharacterViews();
    InstallCharacterHooks();
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels));
    floor = engine::GameObject::Create("Floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->transform()->SetLocalScale({100, 1, 100});
    floor->AddComponent<engine::BoxCollider>();
    engine::Physics::SyncTransforms();
    battle::BattleSession& session = Session();
    session.SetState(battle::BattleSession::kLive);
    session.GetClock().SetTime(now);
    session.GetTimeline().AdvanceTo(now);
    if (withLocalPlayer) {
      // As the program wires it: the agent reads the engine input the bot sets in the player's input step.
      LocalCharacterAgent::SetEditorKeyboardEnabled(true);
      player.SetInputSource([this] {
        if (bot) bot->Frame(bot::ObserveLocalCharacter(), kStep);
      });
      session.SetLocalPlayerId(1);
      session.CreateLocalCharacter(testing::CharacterBenchWorld::SpawnAt(1, 0, 0, 0));
      std::string error;
      std::optional<bot::BotPlan> plan = bot::LoadBotPlan(KESTREL_BOT_PLAN, error);
      if (plan) bot = std::make_unique<bot::Bot>(std::move(*plan), 1);
    }
    session.Start(now);
  }
  ~BattleFrameWorld() {
    LocalCharacterAgent::SetEditorKeyboardEnabled(false);
    engine::Input::Reset();
    Session().Release();
    net::NetworkManager::GetInstance().SetSender(nullptr);
    battle::InputState::GetInstance().ResetAll();
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
    engine::Object::DestroyImmediate(floor.get());
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot);
    std::filesystem::remove_all(dir);
    Character::SetViewMaker({});
    ItemClasses::Clear();
    config::ConfigTables::Clear();
  }
  static battle::BattleSession& Session() { return *battle::ActiveBattle::GetSession(); }

  void Frame() {
    clock->AdvanceSeconds(kStep);
    player.Tick();
    now += kStep;
    Session().GetClock().SetTime(now);
    Session().Update();
    battle::InputState::GetInstance().ResetFrame();
  }

  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player;
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kestrel_local_player_bench_" + std::to_string(::getpid()));
  std::filesystem::path previousRoot;
  testing::CountingChannels channels;
  engine::Ref<engine::GameObject> floor;
  std::unique_ptr<bot::Bot> bot;
  float now = 10;
};

void BattleFrameWithLocalPlayer(benchmark::State& state) {
  BattleFrameWorld world(true);
  if (!world.bot) {
    state.SkipWithError("the default bot plan did not load");
    return;
  }
  testing::FrameWindow<kFrames> w;
  for (auto _ : state) {
    w.Next();
    world.Frame();
  }
  benchmark::DoNotOptimize(world.channels.sent);
  state.counters["requests_per_frame"] =
      benchmark::Counter(static_cast<double>(world.channels.sent) / static_cast<double>(state.iterations()));
  state.counters["plan_steps"] = static_cast<double>(world.bot->Stats().stepsStarted);
  w.Report(state);
}
BENCHMARK(BattleFrameWithLocalPlayer)->Iterations(kFrames);

/// The baseline: the same started battle's frame with no local player in it.
void BattleFrameWithLocalPlayer_Baseline(benchmark::State& state) {
  BattleFrameWorld world(false);
  testing::FrameWindow<kFrames> w;
  for (auto _ : state) {
    w.Next();
    world.Frame();
  }
  benchmark::DoNotOptimize(world.channels.sent);
  w.Report(state);
}
BENCHMARK(BattleFrameWithLocalPlayer_Baseline)->Iterations(kFrames);

}  // namespace
}  // namespace kestrel::character
