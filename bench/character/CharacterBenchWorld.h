#pragma once
// What the character benchmarks share: battle settings written to a temp
// resource folder (without a file every read tries to load one), the small
// character tables, the item kinds, the least views, and spawn records of
// character 1 with loadouts 1001 and 1002 at (i, y, 0).

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/InputState.h"
#include "battle/util/SessionScheduler.h"
#include "character/SmallCharacterTables.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "net/channels/IMessageChannelSet.h"
#include "net/lobby/NetworkManager.h"
#include "presentation/CharacterViews.h"
#include "support/CountingAllocator.h"

#include <benchmark/benchmark.h>

namespace kestrel::character::testing {

/// The allocations counted over the run, per iteration, as the "allocs_per_frame" counter.
inline void ReportAllocationsPerFrame(benchmark::State& state, long allocations) {
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

/// A run of `frames` frames: the frame count and the allocation counts at the
/// start and at the warm half (the second half of the run).
template <int kFrames>
struct FrameWindow {
  static constexpr int kWarmFrames = kFrames / 2;
  int frame = 0;
  long before = kestrel::testing::AllocationCount();
  long warmStart = before;
  void Next() {
    if (++frame == kWarmFrames + 1) warmStart = kestrel::testing::AllocationCount();
  }
  void Report(benchmark::State& state) const {
    const long now = kestrel::testing::AllocationCount();
    ReportAllocationsPerFrame(state, now - before);
    if (state.iterations() == kFrames)
      state.counters["allocs_per_frame_warm"] =
          benchmark::Counter(static_cast<double>(now - warmStart) / static_cast<double>(kFrames - kWarmFrames));
  }
};

/// A battle channel set that counts what is sent and keeps nothing.
class CountingChannels final : public net::IMessageChannelSet {
 public:
  bool IsChannelConnected(int) const override { return true; }
  int NextSerial() override { return 0; }
  void Connect(int, const std::string&, int, net::IBattleHandlerObject*) override {}
  void Connect(int, net::IBattleHandlerObject*) override {}
  void RegisterHandlers(int, Callback<>, Callback<int>, Callback<>, Callback<>) override {}
  void EnableHeartbeat(int, bool) override {}
  void CloseChannel(int) override {}
  void RemoveHandlers(int) override {}
  void Send(int, const net::IBattleMessage&) override { ++sent; }
  long sent = 0;
};

struct CharacterBenchWorld {
  /// `clock` drives the player (null: the steady clock).
  CharacterBenchWorld(const char* settings, int characters, float y = 0, std::shared_ptr<engine::IClock> clock = nullptr)
      : player(std::move(clock)), previousRoot(engine::Resources::Root()) {
    std::filesystem::create_directories(dir / "settings");
    std::ofstream(dir / "settings/BattleSettings.asset") << settings;
    engine::Resources::SetRoot(dir);
    Log::SetLevel(0);
    InstallSmallCharacterTables();
    ItemClasses::Clear();
    RegisterItemKinds();
    presentation::InstallCharacterViews();
    for (int i = 0; i < characters; ++i)
      spawns.push_back(SpawnAt(static_cast<uint8_t>(i + 1), static_cast<float>(i), y, 0));
  }
  /// Character `id` with loadouts 1001 and 1002 at (x, y, z).
  static std::unique_ptr<battle::CharacterSpawnInfo> SpawnAt(uint8_t id, float x, float y, float z) {
    battle::PlayerBattleRecord r;
    r.Field3.SetValue(id);
    r.Field8.SetValue(1);
    r.Field10.Field1.SetValue(1001);
    r.Field11.Field1.SetValue(1002);
    r.Field7.Position.X = x;
    r.Field7.Position.Y = y;
    r.Field7.Position.Z = z;
    return battle::CharacterSpawnInfo::Create(r, {});
  }
  ~CharacterBenchWorld() {
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot);
    std::filesystem::remove_all(dir);
    Character::SetViewMaker({});
    ItemClasses::Clear();
    config::ConfigTables::Clear();
  }
  engine::Player player;
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kestrel_character_bench_" + std::to_string(::getpid()));
  std::filesystem::path previousRoot;
  std::vector<std::unique_ptr<battle::CharacterSpawnInfo>> spawns;
};

/// One local character with its agent in a created battle session (commands
/// run at once and are not recorded, so the timeline does not grow); its
/// requests go to counting channels.
struct LocalAgentBenchWorld : CharacterBenchWorld {
  explicit LocalAgentBenchWorld(const char* settings, std::shared_ptr<engine::IClock> clock = nullptr)
      : CharacterBenchWorld(settings, 1, 0, std::move(clock)) {
    InstallCharacterHooks();
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    character = Character::Create(*spawns[0], true);
    agent = dynamic_cast<LocalCharacterAgent*>(battle::BattleSession::GetCharacterHooks().createAgent(
        battle::CharacterHooks::AgentKind::kLocal, character.get(), {}, "LocalAgent"));
    agent->Initialise();
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels));
  }
  ~LocalAgentBenchWorld() {
    net::NetworkManager::GetInstance().SetSender(nullptr);
    battle::InputState::GetInstance().ResetAll();
    agent->Release();
    character->Destroy();
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
  }
  CountingChannels channels;
  std::unique_ptr<Character> character;
  LocalCharacterAgent* agent = nullptr;
};

}  // namespace kestrel::character::testing
