// One character with four item views (an animated weapon view on its rifle,
// a stowing view beside it, a layered and an action-push view on its second
// item) through 10,000 frames at 60 fps: every fourth frame the character's
// action changes (the displayed rifle's action sounds post, each id hashed
// from its event name), every third frame the weapon fires a looping shot,
// then the engine runs the frame and the delayed calls due. Beside it, the
// same character and action changes with the views' posts replaced by the
// same sound rows posted with ids cached before the run. Both report
// nanoseconds and heap allocations per frame over the second half.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/audio/BattleAudio.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/util/SessionScheduler.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "character/core/WeaponItem.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/sound_tables.gen.h"
#include "core/Log.h"
#include "engine/AnimatorController.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "platform/SoundEngine.h"
#include "presentation/CharacterViews.h"
#include "presentation/items/ActionItemViews.h"
#include "presentation/items/LayeredAttachedView.h"
#include "presentation/items/StowingEquipmentView.h"
#include "presentation/items/WeaponViews.h"
#include "support/CountingAllocator.h"

namespace kestrel::presentation {
namespace {

// Run reports its allocation counter only when the loop ran exactly this many times, which the
// Iterations call on both benchmarks ensures.
constexpr int kFrames = 10000;
// The first 5,000 frames are left out of the allocation counter, so buffers that grow once and are
// then reused don't show up in the per-frame figure.
constexpr int kWarmFrames = kFrames / 2;
constexpr double kFrame = 1.0 / 60;
// Each id is held for four frames, so the list repeats every 24 frames. The baseline's cached
// lists run parallel to this array and are read with the same index.
constexpr uint8_t kActions[] = {16, 17, 12, 16, 3, 45};

// Holds the battle, character and animator controller for one benchmark run. Much of the setup
// goes through static calls and so is shared by the whole process; each benchmark builds its own
// World on the stack, and the destructor undoes that setup before another one is made.
struct World {
  World() : player(clock), root(std::filesystem::temp_directory_path() / "kestrel_item_views_bench") {
    std::filesystem::create_directories(root / "settings");
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the resource root points at its folder.
    std::ofstream(root / "settings/BattleSettings.asset")
        << R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";
    // Saved before the root is replaced, because the destructor has to put it back.
    previousRoot = engine::Resources::Root();
    engine::Resources::SetRoot(root);
    Log::SetLevel(0);
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    character::ItemClasses::Clear();
    character::RegisterItemKinds();
    InstallCharacterViews();
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    // The session is built from the context, so the context has to be set first; the manager is
    // then given the finished session.
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    battle::ActiveBattle::GetSession()->SetState(battle::BattleSession::kLive);
    battle::PlayerBattleRecord r;
    r.Field3.SetValue(1);
    r.Field8.SetValue(1);
    r.Field10.Field1.SetValue(1001);
    r.Field11.Field1.SetValue(1002);
    // Held as a member declared before the character, so it is destroyed after the character that
    // was created from it.
    spawn = battle::CharacterSpawnInfo::Create(r, {});
    c = character::Character::Create(*spawn, false);
    controller = engine::AnimatorController::Create("Item");
    using T = engine::AnimatorControllerParameterType;
    for (const char* n : {"ItemAction", "ActionId", "WeaponAction", "ItemEmpty"}) controller->AddParameter(n, T::Int);
    for (const char* n : {"PlaybackScale", "PlanarX", "AimWeight", "ActionSpeed"}) controller->AddParameter(n, T::Float);
    for (const char* n : {"ActionStart", "FireTrigger", "ActionTrigger"}) controller->AddParameter(n, T::Trigger);
    controller->AddParameter("InAction", T::Bool);
    // The index returned by AddLayer goes straight into AddState, which gives each of the four
    // layers a single Idle state.
    for (const char* n : {"Base", "MotionLayerA", "WeaponLayer1", "WeaponLayer2"}) controller->AddState(controller->AddLayer(n), "Idle");
  }
  // Teardown starts with the views, because they are bound to items that came from the character.
  // Waiting delayed calls are dropped after that, then the battle and the tables go. The resource
  // root is restored before the temporary folder is deleted.
  ~World() {
    for (auto& v : views) engine::Object::DestroyImmediate(engine::Ref<engine::Object>(v->gameObject().get()));
    c->Destroy();
    battle::DelayedCall::Clear();
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
    character::Character::SetViewMaker({});
    character::ItemClasses::Clear();
    config::ConfigTables::Clear();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot);
    std::filesystem::remove_all(root);
  }
  // Puts each view on its own object with its own Animator, while the controller is shared by all
  // of them. The Animator is added before the view, so it is already there when the view is added
  // and bound. The returned pointer does not own the view; the entry in views is what the
  // destructor uses to destroy it.
  template <class V>
  V* Add(character::Equipment* item) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("ItemView");
    go->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(
        engine::Ref<engine::RuntimeAnimatorController>(controller.get()));
    auto v = go->AddComponent<V>();
    v->Bind(item);
    views.push_back(v);
    return v.get();
  }
  // Picks the action from the frame number: frame 4 gives index 1, action 17, and frame 24 wraps
  // round to index 0, action 16. The start time is the frame number in seconds at 60 fps, so frame
  // 60 starts at 1.0.
  void SetAction(int frame) {
    battle::ActionRecord r;
    r.ActionId = kActions[(frame / 4) % std::size(kActions)];
    r.StartTime = static_cast<float>(frame * kFrame);
    r.Params = {1, 1};
    c->SetAction(r);
  }

  // Declared before the player, whose initializer takes it; members are built in declaration
  // order, so swapping the two would hand over an empty pointer.
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player;
  std::filesystem::path root, previousRoot;
  std::unique_ptr<battle::CharacterSpawnInfo> spawn;
  std::unique_ptr<character::Character> c;
  std::shared_ptr<engine::AnimatorController> controller;
  std::vector<engine::Ref<EquipmentView>> views;
};

// Drives both benchmarks through the same frame: the step first, then the clock, the player's tick
// and the delayed calls, so calls that fall due are judged against the time already advanced.
template <class Step>
void Run(benchmark::State& state, World& world, Step step) {
  int frame = 0;
  long warmStart = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    ++frame;
    // Frame 5,001 opens the second half. The count is read before its step runs, so that frame's
    // own allocations are included.
    if (frame == kWarmFrames + 1) warmStart = kestrel::testing::AllocationCount();
    step(frame);
    world.clock->AdvanceSeconds(kFrame);
    world.player.Tick();
    battle::DelayedCall::Tick();
    // Emptied in each frame on both sides, so recorded sounds can't pile up over the run and the
    // cost of clearing falls on both results.
    platform::SoundEngine::StandIn()->Clear();
  }
  // The divisor is a fixed 5,000 frames, so the figure would be wrong for a run of any other
  // length and is left out then.
  if (state.iterations() == kFrames)
    state.counters["allocs_per_frame_warm"] = benchmark::Counter(
        static_cast<double>(kestrel::testing::AllocationCount() - warmStart) / (kFrames - kWarmFrames));
}

void ItemViews(benchmark::State& state) {
  World world;
  // The cast gives null when the selected item is not a WeaponItem, and the check below then ends
  // the benchmark before its loop starts.
  auto* rifle = dynamic_cast<character::WeaponItem*>(world.c->GetSelectedEquipment());
  character::Equipment* second = world.c->GetLoadoutEquipment2();
  if (!rifle || !second) {
    state.SkipWithError("the sample character has no rifle and second item");
    return;
  }
  rifle->SetFireSounds({"Play_Loop_A", "Play_Loop_B", "Play_Tail_A", "Play_Tail_B", 0});
  // Kept for the shots fired in the step; it stays valid through the loop because World destroys
  // its views only in its destructor.
  auto* weapon = world.Add<AnimatedWeaponView>(rifle);
  world.Add<StowingEquipmentView>(rifle);
  world.Add<LayeredAttachedView>(second);
  world.Add<ActionIdAttachedView>(second);
  // Over 10,000 frames this makes 2,500 action changes and 3,333 shots. On frames divisible by 12
  // both happen, the action change first.
  Run(state, world, [&](int frame) {
    if (frame % 4 == 0) world.SetAction(frame);
    if (frame % 3 == 0) weapon->OnShot(WeaponView::kLoopShotKind, false);
  });
}
BENCHMARK(ItemViews)->Iterations(kFrames);

// Baseline: no item views; the displayed rifle's action rows posted with ids cached before the run.
void ItemViews_Baseline(benchmark::State& state) {
  World world;
  character::Equipment* rifle = world.c->GetSelectedEquipment();
  // One inner list per entry of kActions, in the same order. The list is added before the rows are
  // looked up, so an action without sounds keeps an empty list and the later indexes still line
  // up.
  std::vector<std::vector<std::pair<uint32_t, float>>> cached;
  for (uint8_t id : kActions) {
    std::vector<std::pair<uint32_t, float>>& posts = cached.emplace_back();
    if (const auto* rows = rifle->GetSoundSet().GetActionSounds(false, id)) {
      for (const config::ConfigRow80* row : *rows) {
        // A missing row or an empty name ends the list; rows after it are not cached even if they
        // are filled in.
        if (!row || row->GetColumn1().empty()) break;
        // The name is turned into an id here, before the timed loop, so the loop itself pays only
        // for posting.
        posts.emplace_back(platform::SoundIdFromName(row->GetColumn1()), row->GetColumn3());
      }
    }
  }
  engine::Ref<engine::GameObject> emitter = world.c->GetView()->GetItemRoot()->gameObject();
  Run(state, world, [&](int frame) {
    if (frame % 4 != 0) return;
    // The action change is made on this side too, so its cost is part of both results.
    world.SetAction(frame);
    for (const auto& [id, value] : cached[(frame / 4) % std::size(kActions)])
      battle::BattleAudio::PlayWithValue(id, emitter, value);
  });
}
BENCHMARK(ItemViews_Baseline)->Iterations(kFrames);

}  // namespace
}  // namespace kestrel::presentation
