/*
 * Carries one battle from set-up to teardown and holds the registries, published lists and events
 * its subsystems share. The expected order is construction, Setup, Begin with the start message,
 * Tick once per update, then Teardown. Hooks, factories and builders live in process-wide slots,
 * so they outlast a single context and must be installed before the step that uses them.
 * Registries mostly store raw pointers to objects owned elsewhere: adding and removing changes the
 * lookup tables and usually raises an event. Published participants feed the alive counts, whose
 * changes lead to the on-screen hint.
 */
#include "battle/BattleContext.h"

#include <algorithm>
#include <exception>
#include <set>

#include "battle/BattleManager.h"
#include "battle/BattleNotice.h"
#include "battle/ParticipantInfo.h"
#include "battle/audio/BattleAudio.h"
#include "battle/buffs/BuffSet.h"
#include "battle/commands/OneOffCommands.h"
#include "battle/commands/ValueCommands.h"
#include "battle/context/LocalControlService.h"
#include "battle/context/SceneObjectKinds.h"
#include "battle/ports/Hints.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/EntryResolver.h"
#include "battle/util/ScreenSpace.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "core/ArrayPool.h"
#include "core/BattleSessionInfo.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "core/StepSequence.h"
#include "core/TypeName.h"
#include "ecs/ComponentTypes.h"
#include "ecs/EntityWorldHost.h"
#include "net/lobby/ConnectionHolder.h"
#include "render/mesh/MeshCopies.h"
#include "session/MaterialCache.h"
#include "settings/QualityEntityService.h"
#include "settings/RowOverrideCache.h"

namespace kestrel::battle {

namespace {

// Combined with a player number to form the object id that UpdateAliveCounts compares with each
// participant's id.
constexpr uint32_t kCharacterKind = 10;
// The sound of the alive-count hint.
constexpr uint32_t kAliveHintSound = 1203;

// Function-local statics are built at first use, so a layer may install its factory during
// start-up without depending on the initialisation order of this translation unit. The setter and
// the constructor share the returned reference. The index is not checked here, so callers must
// keep it below kHelperCount.
BattleContext::HelperFactory& HelperFactorySlot(int which) {
  static BattleContext::HelperFactory factories[BattleContext::kHelperCount];
  return factories[which];
}

BattleContext::HelperFactory& PlanarBuilderSlot() {
  static BattleContext::HelperFactory builder;
  return builder;
}

std::shared_ptr<IBattleLifecycle>& LifecycleSlot() {
  static std::shared_ptr<IBattleLifecycle> lifecycle;
  return lifecycle;
}

std::function<void()>& TeardownHookSlot() {
  static std::function<void()> hook;
  return hook;
}

std::function<void(BattleContext::Message)>& TeamEntryHookSlot() {
  static std::function<void(BattleContext::Message)> hook;
  return hook;
}

// The session info is read inside the callback, when the view is handed over, not when the hint is
// requested. Colour side 2 picks child index 0; side 1, any other value or no session info picks
// index 1. Only the chosen child is switched on, the other is left as the view has it.
void ShowDefaultAliveHint(int own, int enemy) {
  battle::Hints::ShowWithArgs(BattleContext::kAliveCountHint, {std::to_string(own), std::to_string(enemy)},
                              battle::Hints::kRowDuration, [](const engine::Ref<engine::GameObject>& view) {
                                if (!view) return;
                                const BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
                                const char* name =
                                    BattleContext::kAliveHintChildren[info && info->GetColourSide() == 2 ? 0 : 1];
                                if (engine::Ref<engine::Transform> child = view->transform()->Find(name))
                                  child->gameObject()->SetActive(true);
                              });
}

// The slot starts with the default hint instead of an empty function, so the hint works without
// any layer installing a hook.
std::function<void(int, int)>& AliveHintHookSlot() {
  static std::function<void(int, int)> hook = &ShowDefaultAliveHint;
  return hook;
}

// The shared defaults every context starts with.
void NoFocusChange(IFocusTarget* const&, IFocusTarget* const&) {}
void NoFocusEntered(IFocusTarget* const&) {}
void NoFinish() {}
// One handler object serves the whole process. The constructor adds it to FocusChanged, and
// ClearEvents resets the event to this same handler, so a context returns to its starting
// subscription after teardown.
const ContextEvent<IFocusTarget*, IFocusTarget*>::HandlerType& NoFocusChangeHandler() {
  static const ContextEvent<IFocusTarget*, IFocusTarget*>::HandlerType handler(
      [](IFocusTarget* const& a, IFocusTarget* const& b) { NoFocusChange(a, b); });
  return handler;
}
const ContextEvent<IFocusTarget*>::HandlerType& NoFocusEnteredHandler() {
  static const ContextEvent<IFocusTarget*>::HandlerType handler([](IFocusTarget* const& a) { NoFocusEntered(a); });
  return handler;
}
const ContextEvent<>::HandlerType& NoFinishHandler() {
  static const ContextEvent<>::HandlerType handler([] { NoFinish(); });
  return handler;
}
// Stands in until a real focus provider is set, so code that calls the provider gets a null target
// instead of invoking an empty std::function, which would throw.
IFocusTarget* NoFocus() { return nullptr; }

// Files an object under its id: null and a doubled id are logged and refused;
// `beforeAdd` runs only for an object that is filed.
template <class V, class F>
bool AddChecked(SnapshotDictionary<ecs::PackedId, V*>& registry, V* object, const char* nullText, const char* what,
                F&& beforeAdd) {
  if (!object) {
    Log::Error(nullText);
    return false;
  }
  const ecs::PackedId id = object->GetId();
  if (registry.ContainsKey(id)) {
    Log::ErrorFormat("battle context: {0} {1} is registered already ({2})", what, id.ToString(),
                     TypeName(typeid(*object)));
    return false;
  }
  // The hook runs before the object is filed. For world objects this means OnAdded cannot yet find
  // its own object through FindWorldObject.
  beforeAdd(object);
  registry.Add(id, object);
  return true;
}

template <class V>
V* FindIn(const SnapshotDictionary<ecs::PackedId, V*>& registry, ecs::PackedId id) {
  V* found = nullptr;
  registry.TryGetValue(id, found);
  return found;
}

constexpr const char* kNoBattleObject = "battle context: no battle object to add";
void Nothing(const void*) {}


// No session info reads as mode 0, which callers treat like any mode other than 2.
int SessionMode() {
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info ? info->GetMode() : 0;
}

}  // namespace

// The handler captures this, which is why the holder must stay at one address; its copy operations
// are deleted for the same reason. It unpacks the observed pair, so listeners receive own and
// enemy as separate arguments.
AliveCountHolder::AliveCountHolder() {
  counts_.AddChanged([this](const render::IntPair& pair) { AliveCountsChanged.Raise(pair.x, pair.y); });
}

// Works on the swapped-out map, so iteration stays valid whatever a disposer does to the table. An
// entry filed during the pass lands in the fresh table and waits for the next DisposeAll. Keys 3
// and 1 are disposed as 1, then 3, and an empty function is skipped.
void DisposableTable::DisposeAll() {
  std::map<int, std::function<void()>> entries;
  entries.swap(entries_);  // a helper may file another while it is disposed
  for (auto& [key, dispose] : entries) {
    if (dispose) dispose();
  }
}

ContextFunctions::ContextFunctions() {
  identity = [](int64_t key) { return key; };
  zero = [](const std::any&) { return 0; };
  // Both layout children are looked up from the root of the item's hierarchy, not below the item
  // itself. In mode 2 the first is shown and the second hidden; in mode 1, or with no session, it
  // is the other way round. Both are set on each call, so a reused item does not keep the layout
  // of an earlier use.
  layoutItem = [](const engine::Ref<engine::Transform>& item) {
    if (!item) return;
    engine::Ref<engine::Transform> root = item->root();
    bool second = SessionMode() == 2;
    battle::ScreenSpace::SetShownByScale(root->Find(kFirstLayout), second);
    battle::ScreenSpace::SetShownByScale(root->Find(kSecondLayout), !second);
  };
}

const ContextFunctions& ContextFunctions::Get() {
  static const ContextFunctions functions;
  return functions;
}

// An index outside the enum's range, including kHelperCount itself, is ignored. A new factory
// affects only contexts constructed afterwards, because the constructor is what calls the
// factories. Passing an empty function uninstalls the helper.
void BattleContext::SetHelperFactory(Helper which, HelperFactory factory) {
  if (which < 0 || which >= kHelperCount) return;
  HelperFactorySlot(which) = std::move(factory);
}

void BattleContext::SetPlanarWorldBuilder(HelperFactory builder) { PlanarBuilderSlot() = std::move(builder); }
void BattleContext::SetLifecycle(std::shared_ptr<IBattleLifecycle> lifecycle) { LifecycleSlot() = std::move(lifecycle); }
void BattleContext::SetTeardownHook(std::function<void()> hook) { TeardownHookSlot() = std::move(hook); }
void BattleContext::SetTeamEntryHook(std::function<void(Message)> hook) { TeamEntryHookSlot() = std::move(hook); }
void BattleContext::SetAliveHintHook(std::function<void(int, int)> hook) {
  // An empty hook brings back the default hint, so the hint cannot be silenced by passing an empty
  // function; a hook that does nothing is needed for that.
  AliveHintHookSlot() = hook ? std::move(hook) : std::function<void(int, int)>(&ShowDefaultAliveHint);
}

// Wires the default handlers first and runs the helper factories last, so a factory is called once
// the context's own events are in place. Several handlers capture this, which fits the deleted
// copy operations. The alive-hint handler is only created here; SeedAliveCounts subscribes it.
BattleContext::BattleContext() : triggerZones_(std::make_unique<TriggerZoneSet>()) {
  interactions_.reserve(1024);
  ContextFunctions::Get();  // the shared functions exist before the first context uses them
  focusProvider_ = &NoFocus;
  BattleFinished.Add(NoFinishHandler());
  FocusChanged.Add(NoFocusChangeHandler());
  FocusEntered.Add(NoFocusEnteredHandler());
  aliveHintHandler_ = ContextEvent<int, int>::HandlerType([this](const int& own, const int& enemy) {
    ShowAliveCountHint(own, enemy);
  });
  // A command record handed to the context is a hint request for the heads-up's notice panel (the posture
  // notice of the crouch button, a side's mode panel): it names the notice kind and its values. The handler
  // stays for the context's life; the teardown's event clearing leaves it.
  CommandDispatched.Add(ContextEvent<ContextCommand>::HandlerType([this](const ContextCommand& command) {
    BattleHintRequest request;
    request.kind = command.kind;
    request.code = command.command;
    request.duration = command.value;
    request.flag = command.extra;
    RaiseNotice(request);
  }));
  for (int i = 0; i < kHelperCount; ++i) {
    // A slot without a factory leaves a null pointer, so users of GetHelper must be ready for
    // null.
    if (HelperFactorySlot(i)) helpers_[i] = HelperFactorySlot(i)();
  }
}

// ---- life cycle ----

int BattleContext::PrewarmCommandPools() {
  int made = 0;
  // Adds up the requested counts, not what the pools report. The 27 requests sum to 19,504, which
  // is also the value of kPrewarmedCommands, so a changed or added line here needs that constant
  // changed with it.
  auto warm = [&made](auto prewarm, int count) {
    prewarm(count);
    made += count;
  };
  // The command traffic of a battle, busiest first; the pools are filled again at every set-up.
  warm(&PlayActionCommand::Prewarm, 1024);
  warm(&SetItemIdCommand::Prewarm, 1024);
  warm(&SetMotionStateCommand::Prewarm, 2048);
  warm(&SetPositionTargetCommand::Prewarm, 2048);
  warm(&SetRotationTargetCommand::Prewarm, 2048);
  warm(&SetLookRotationTargetCommand::Prewarm, 2048);
  warm(&SetAimRotationCommand::Prewarm, 1024);
  warm(&SetHeightOffsetTargetCommand::Prewarm, 1024);
  warm(&SetFloatACommand::Prewarm, 1024);
  warm(&SetFlagBCommand::Prewarm, 1024);
  warm(&SetItemStateIntCommand::Prewarm, 1024);
  warm(&SetAmmoCountsCommand::Prewarm, 1024);
  warm(&SetIntBCommand::Prewarm, 16);
  warm(&SetIntCCommand::Prewarm, 16);
  warm(&SetIntDCommand::Prewarm, 16);
  warm(&SetValueACommand::Prewarm, 16);
  warm(&SetValueBCommand::Prewarm, 16);
  warm(&SetValueDCommand::Prewarm, 16);
  warm(&SetPairACommand::Prewarm, 16);
  warm(&SetStageCommand::Prewarm, 16);
  warm(&AddBuffCommand::Prewarm, 256);
  warm(&RemoveBuffCommand::Prewarm, 128);
  warm(&SpawnObjectCommand::Prewarm, 16);
  warm(&DespawnObjectCommand::Prewarm, 32);
  warm(&PlayEffectCommand::Prewarm, 512);
  warm(&EnterStateCommand::Prewarm, 1024);
  warm(&LeaveStateCommand::Prewarm, 1024);
  return made;
}

// The records and the id map are ready before the services begin, so OnBattleBegin can already
// read them from the context. A second Setup replaces the camera record and the count holder, and
// pointers taken from their getters before it then dangle.
void BattleContext::Setup(const std::vector<std::pair<uint32_t, uint8_t>>& teamOne,
                          const std::vector<std::pair<uint32_t, uint8_t>>& teamTwo) {
  PrewarmCommandPools();
  cameraTarget_ = std::make_unique<CameraTargetRecord>();
  aliveCounts_ = std::make_unique<AliveCountHolder>();
  idIndexMap_.Clear();
  for (const auto* team : {&teamOne, &teamTwo}) {
    for (const auto& [playerId, index] : *team) {
      // The catch sits inside the loop so that one refused entry, logged with its player and
      // index, does not keep the remaining players out of the map.
      try {
        idIndexMap_.Add(playerId, index);
      } catch (const std::exception& e) {
        Log::ErrorFormat("battle context: player {0} at index {1} skipped: {2}", playerId, int(index), e.what());
      }
    }
  }
  LocalControlService::Begin();
  settings::QualityEntityService::Begin();
  if (LifecycleSlot()) LifecycleSlot()->OnBattleBegin();
}

namespace {
BattleContext::HelperFactory& CollisionShapeBuilder() {
  static BattleContext::HelperFactory builder;
  return builder;
}
}  // namespace

void BattleContext::SetCollisionShapeBuilder(HelperFactory builder) { CollisionShapeBuilder() = std::move(builder); }

// Without a builder the shapes held so far are left as they are. Begin queues this call for the
// end of the loading sequence.
void BattleContext::BuildCollisionShapes() {
  if (CollisionShapeBuilder()) collisionShapes_ = CollisionShapeBuilder()();
}

std::vector<std::pair<uint32_t, uint8_t>> BattleContext::TeamPairs(const net::NetArray<net::BattleData11>& list) {
  std::vector<std::pair<uint32_t, uint8_t>> pairs;
  pairs.reserve(static_cast<size_t>(list.GetCount()));
  for (const net::BattleData11& entry : list) {
    // A missing player field becomes id 0, so the entry still appears in the result and the list
    // keeps its length. The index is narrowed to eight bits: 7 stays 7, while 256 would become 0.
    pairs.emplace_back(entry.Field1 ? entry.Field1->Value() : 0u, static_cast<uint8_t>(entry.Field3.Value()));
  }
  return pairs;
}

// Queues the whole loading of a battle into the given sequence and then runs it. The context must
// outlive that sequence, because the completion callback holds this. If no session is set, it
// returns after the counts, start header and mode value have been stored, and no step is run from
// here.
void BattleContext::Begin(const net::BattleMessage1006Fields& start, ObjectRef header, StepSequence& sequence) {
  settings::RowOverrideCache::RestoreAll();
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  const int localTeam = info ? info->GetTeamId() : 0;
  SeedAliveCounts(localTeam, start.Field6.GetCount(), start.Field7.GetCount());
  startHeader_ = std::move(header);
  sequence.AddCompleted(Callback<>([this] { BuildCollisionShapes(); }));
  BattleSetupInfo setup;
  setup.keyA = static_cast<int32_t>(start.Field2.Value());
  setup.keyB = static_cast<int32_t>(start.Field3.Value());
  setup.keyC = static_cast<int32_t>(start.Field4.Value());
  if (start.Field5) setup.value = static_cast<int32_t>(start.Field5->Value());
  // The battle's mode value, absent when the start carries none; items and views read it here.
  SetOptionalInt(setup.value);
  setup.localTeam = localTeam;
  setup.flag = start.Field9.Value() != 0;
  if (!session_) {
    Log::Error("battle context: Begin without a session");
    return;
  }
  session_->LoadRows(setup, sequence);
  // Resolution covers both teams before any character is made, because the loop below asks
  // HasEntries and GetEntries for each id. The resolver's data is shared, so it is cleared only
  // after the last spawn record has been created.
  EntryResolver::Resolve(EntryResolver::TeamOf(start.Field6), EntryResolver::TeamOf(start.Field7),
                         session_->GetBattleModeRow());
  const uint32_t localPlayer = info ? info->GetPlayerId() : 0;
  // One set covers both teams, so an id already spawned from team one also blocks the same id in
  // team two.
  std::set<int32_t> spawned;
  for (int team = 1; team <= 2; ++team) {
    const auto& list = team == 1 ? start.Field6 : start.Field7;
    // With local team 2, team one's players are enemies and team two's are not. With no session
    // info the local team is 0, which gives the same result as 2 and agrees with the side
    // SeedAliveCounts picks.
    const bool enemy = team == 1 ? localTeam != 1 : localTeam == 1;
    for (const net::BattleData11& entry : list) {
      const int32_t id = static_cast<int32_t>(entry.Field3.Value());
      // Left out at resolution (logged there): no list, or a later player with a doubled id.
      if (!EntryResolver::HasEntries(id) || !spawned.insert(id).second) continue;
      // An entry without a player field can never be the local player. The local player is passed
      // on as not an enemy whatever the team comparison gave.
      const bool local = entry.Field1 && entry.Field1->Value() == localPlayer;
      auto spawn = CharacterSpawnInfo::Create(entry, local ? false : enemy, EntryResolver::GetEntries(id));
      if (!spawn) continue;
      if (local) session_->AddLocalCharacterStep(std::move(spawn), sequence);
      else session_->AddRemoteCharacterStep(std::move(spawn), sequence);
    }
  }
  EntryResolver::Clear();
  session_->RunSequence(sequence);
}

// On the first call the counts are set before the hint handler is subscribed, so the starting
// sizes do not pop up a hint. Removing the handler before adding it keeps a single subscription
// when the counts are seeded again. With local team 2 and sizes 5 and 4, own becomes 4 and enemy
// 5.
void BattleContext::SeedAliveCounts(int localTeam, int teamOneSize, int teamTwoSize) {
  if (!aliveCounts_) aliveCounts_ = std::make_unique<AliveCountHolder>();
  if (localTeam == 1) aliveCounts_->Set(teamOneSize, teamTwoSize);
  else aliveCounts_->Set(teamTwoSize, teamOneSize);
  aliveCounts_->AliveCountsChanged.Remove(aliveHintHandler_);
  aliveCounts_->AliveCountsChanged.Add(aliveHintHandler_);
}

// The lifecycle service is called last, so it sees world objects and buffs already advanced for
// this tick.
void BattleContext::Tick() {
  static const std::function<void(IWorldObject* const&)> tickObject = [](IWorldObject* const& o) {
    if (o) o->Tick();
  };
  worldObjects_.ForEach(tickObject);
  // The entity world runs earlier in the session's frame, before the agents tick.
  TickBuffOwners();
  if (LifecycleSlot()) LifecycleSlot()->OnBattleTick();
}

// Ends the battle's services, frees its objects and empties the shared pools, in an order where
// later steps rely on earlier ones. The application hook runs while registries and events are
// still intact; the lifecycle service hears the end after they are emptied, but can still read the
// local proxy, which is dropped last.
void BattleContext::Teardown() {
  settings::QualityEntityService::End();
  LocalControlService::End();
  if (TeardownHookSlot()) TeardownHookSlot()();
  session::MaterialCache::GetInstance().ReleaseAll();
  // Has to come before the entity world is cleared below, since it finds each game object through
  // the Transform component of a living entity.
  DestroyPartEntityObjects();
  ClearEvents();
  // Subscribers are gone by now, so an event from the ClearEvents list that a helper raises while
  // being disposed reaches none of the battle's former listeners.
  disposables_.DisposeAll();
  triggerTable_.Clear();
  objectTableA_.Clear();
  objectTableB_.Clear();
  modePanelA_ = modePanelB_ = nullptr;
  listenerList_.clear();
  markedObjects_.clear();
  objectMarkingOff_ = 0;
  stage_.reset();
  observerState_ = ObserverState();
  if (ecs::EntityWorldHost::HasInstance()) ecs::EntityWorldHost::Instance().Clear();
  ListPool::ClearAll();
  RecordPool::ClearAll();
  ArrayPool::ClearAll();
  idIndexMap_.Clear();
  SceneObjectKinds::ClearAll();
  render::MeshCopySet::DestroyAll();
  tracked_.clear();
  units_.clear();
  buffOwners_.Clear();
  // Dropping a replaced owner tick lets TickBuffOwners install the default again in the next
  // battle.
  ownerTick_ = nullptr;
  if (aliveCounts_) {
    // The handler is taken off before the holder is destroyed; SeedAliveCounts subscribes the same
    // handler object to the next holder.
    aliveCounts_->AliveCountsChanged.Remove(aliveHintHandler_);
    aliveCounts_.reset();
  }
  cameraTarget_.reset();
  if (LifecycleSlot()) LifecycleSlot()->OnBattleEnd();
  localProxy_ = nullptr;
}

// Entities that have already died, or that have no Transform, are passed over, but their keys are
// forgotten along with the rest.
void BattleContext::DestroyPartEntityObjects() {
  if (ecs::EntityWorldHost::HasInstance()) {
    for (const auto& [key, entity] : partEntities_) {
      if (!ecs::EntityWorldHost::IsAlive(entity)) continue;
      engine::Transform* t = ecs::EntityWorldHost::TryGetComponent<engine::Transform>(entity);
      engine::Ref<engine::GameObject> object = t ? t->gameObject() : engine::Ref<engine::GameObject>();
      if (object) engine::Object::Destroy(object);
    }
  }
  partEntities_.clear();
}

// Only the events named here lose their handlers. Others, such as PhaseChanged, ItemObjectAdded
// and ObjectDespawned, keep their subscribers through Teardown. A newly added event therefore has
// to be listed here if its handlers should end with the battle.
void BattleContext::ClearEvents() {
  BattleStarted.Clear();
  TeamOneStatePublished.Clear();
  TeamTwoStatePublished.Clear();
  RelayedMessageA.Clear();
  RelayedMessageB.Clear();
  SiteStateChanged.Clear();
  FeedEntryAdded.Clear();
  NoticeRequested.Clear();
  PlayerNoticed.Clear();
  ResultReported.Clear();
  SideTwoRevealed.Clear();
  SideOneRevealed.Clear();
  EnemyRevealed.Clear();
  TargetReported.Clear();
  RelayedMessageD.Clear();
  PlayerKilled.Clear();
  StageChanged.Clear();
  KillReported.Clear();
  CharacterHit.Clear();
  ObjectDestroyed.Clear();
  EndKillerShown.Clear();
  EndIntroStarted.Clear();
  NearMiss.Clear();
  RemoteShots.Clear();
  BattleClosed.Clear();
  ReplayPromptToggled.Clear();
  ReplayViewToggled.Clear();
  AgentFlagSet.Clear();
  AgentFlagCleared.Clear();
  ParticipantsPublished.Clear();
  ItemsPublished.Clear();
  ObjectsPublished.Clear();
  SitesPublished.Clear();
  FocusChanged.Reset(NoFocusChangeHandler());
}

// ---- scalar state ----

engine::Ref<engine::Transform> BattleContext::GetRootTransform() {
  if (rootTransform_) return rootTransform_;
  rootTransform_ = rootObject_ ? rootObject_->transform() : engine::Ref<engine::Transform>();
  return rootTransform_;
}

// The flag is set before the event, so a handler that calls FinishBattle again returns at once
// instead of recursing. ResetBattleState clears the flag and lets the event fire for another
// battle.
void BattleContext::FinishBattle() {
  if (finished_) return;
  finished_ = true;
  BattleFinished.Raise();
}

void BattleContext::ResetBattleState() {
  finished_ = false;
  roundFlag_ = 0;
  replayViewState_ = 0;
}

// PhaseChanged handlers still read the old phase and the old end time from the context and get the
// new phase only as an argument. PhaseTimerChanged comes last, when all new values are stored. A
// remaining time of 90500 ms becomes 90.5 seconds; the detour through double holds every 32-bit
// value exactly, so rounding happens only in the step to float.
void BattleContext::SetPhase(int32_t phase, uint32_t remainingMs, uint32_t durationMs) {
  if (!PhaseChanged.Empty()) PhaseChanged.Raise(phase_, phase);
  phase_ = phase;
  SetPhaseEnd(static_cast<float>(static_cast<double>(remainingMs)) / 1000.0f);
  phaseDuration_ = static_cast<float>(static_cast<double>(durationMs)) / 1000.0f;
  PhaseTimerChanged.Raise();
}

namespace {
// The time functions take the session from the battle manager, not from the pointer given to
// SetSession.
BattleSession* ManagerSession() {
  BattleManager* manager = BattleManager::GetInstance();
  return manager ? manager->GetSession() : nullptr;
}
}  // namespace

void BattleContext::SetPhaseEnd(float seconds) {
  if (BattleSession* session = ManagerSession()) phaseEnd_ = session->GetElapsed() + seconds;
}

// With a phase end of 150, a session time of 140 gives 10 seconds left, and 160 gives 0 rather
// than a negative number.
float BattleContext::GetRemainingTime() const {
  BattleSession* session = ManagerSession();
  if (!session) return phaseEnd_;
  return std::max(0.0f, phaseEnd_ - session->GetNow());
}

void BattleContext::SetCameraTargetRecord(uint8_t kind, int32_t characterId, ecs::PackedId packedId, bool remote) {
  // An existing record is overwritten in place, so a pointer from GetCameraTargetRecord stays
  // valid and sees the new target until Setup or Teardown replaces or frees the record.
  if (!cameraTarget_) cameraTarget_ = std::make_unique<CameraTargetRecord>();
  *cameraTarget_ = CameraTargetRecord{kind, characterId, packedId, remote};
}

void BattleContext::ShowAliveCountHint(int own, int enemy) {
  // Replay view state 1 suppresses the sound as well as the hint; other states suppress neither.
  if (replayViewState_ == 1) return;
  BattleAudio::PlayOnDefault(kAliveHintSound);
  if (AliveHintHookSlot()) AliveHintHookSlot()(own, enemy);
}

void BattleContext::ForwardTeamEntries(Message message) {
  if (TeamEntryHookSlot()) TeamEntryHookSlot()(message);
}

void BattleContext::CloseBattleWithCode() {
  // Static, so callers need no context of their own; without an active battle the call does
  // nothing.
  if (BattleContext* context = ActiveBattle::GetContext()) context->RaiseBattleClosed(kClosedCode);
}

// ---- publishing ----

void BattleContext::PublishTeamOneState(ObjectRef state) {
  teamOneState_ = std::move(state);
  TeamOneStatePublished.Raise(teamOneState_);
}

void BattleContext::PublishTeamTwoState(ObjectRef state) {
  teamTwoState_ = std::move(state);
  TeamTwoStatePublished.Raise(teamTwoState_);
}

void BattleContext::PublishParticipants(std::vector<std::shared_ptr<ParticipantInfo>> list) {
  participants_ = std::move(list);
  ParticipantsPublished.Raise(participants_);
}

void BattleContext::PublishItems(std::vector<ISceneItem*> list) {
  items_ = std::move(list);
  ItemsPublished.Raise(items_);
}

void BattleContext::PublishObjects(std::vector<IScenePropKey*> list) {
  objects_ = std::move(list);
  ObjectsPublished.Raise(objects_);
}

void BattleContext::PublishSites(std::vector<std::pair<ecs::PackedId, ObjectRef>> list) {
  sites_ = std::move(list);
  SitesPublished.Raise(sites_);
}

void BattleContext::PublishSiteController(ObjectRef source) {
  siteController_ = std::move(source);
  SiteControllerPublished.Raise(siteController_);
}

// ---- registries ----

void BattleContext::AddTrackedObject(ITrackedObject* object) {
  if (!object) {
    Log::Error("battle context: no tracked object to add");
    return;
  }
  const ecs::PackedId id = object->GetId();
  // emplace leaves an existing entry untouched, so a refused object changes nothing and raises no
  // event.
  if (!tracked_.emplace(id, object).second) {
    Log::ErrorFormat("battle context: tracked object {0} is registered already ({1})", id.ToString(),
                     TypeName(typeid(*object)));
    return;
  }
  TrackedObjectAdded.Raise(object);
}

bool BattleContext::RemoveTrackedObject(ecs::PackedId id) {
  if (tracked_.erase(id) == 0) return false;
  // Raised after the erase, so handlers get only the id and can no longer look the object up here.
  TrackedObjectRemoved.Raise(id);
  return true;
}

ITrackedObject* BattleContext::FindTrackedObject(ecs::PackedId id) const {
  auto it = tracked_.find(id);
  return it == tracked_.end() ? nullptr : it->second;
}

void BattleContext::AddBuffOwner(IBattleObject* owner) {
  if (AddChecked(buffOwners_, owner, kNoBattleObject, "buff owner", &Nothing)) BuffOwnerAdded.Raise(owner);
}

void BattleContext::RemoveBuffOwner(ecs::PackedId id) {
  if (!buffOwners_.Remove(id)) Log::ErrorFormat("battle context: no buff owner {0} to remove", id.ToString());
  BuffOwnerRemoved.Raise(id);
}

IBattleObject* BattleContext::FindBuffOwner(ecs::PackedId id) const { return FindIn(buffOwners_, id); }

// Empties the buff sets but keeps the owners registered; owners without a set are skipped.
void BattleContext::ClearAllBuffs() {
  buffOwners_.ForEach([](IBattleObject* const& owner) {
    if (BuffSet* set = owner ? owner->GetBuffSet() : nullptr) set->Clear();
  });
}

void BattleContext::TickBuffOwners() {
  // The default is filled in only when the slot is empty, so a function placed through
  // GetOwnerTick beforehand is kept.
  if (!ownerTick_) {
    ownerTick_ = [](IBattleObject* owner) {
      if (BuffSet* set = owner ? owner->GetBuffSet() : nullptr) set->Update();
    };
  }
  buffOwners_.ForEach([this](IBattleObject* const& owner) { ownerTick_(owner); });
}

void BattleContext::LogWrongType(int32_t id, const char* type) {
  Log::ErrorFormat("battle context: scene prop {0} is not a {1}", id, type);
}

void BattleContext::AddSceneProp(IScenePropKey* prop) {
  if (!prop) {
    Log::Error("battle context: no scene prop to add");
    return;
  }
  const int32_t id = prop->GetPropId();
  if (!sceneProps_.emplace(id, prop).second) {
    Log::ErrorConcat("battle context: a scene prop id is registered already: ",
                     TypeName(typeid(*prop)) + " with id " + std::to_string(id));
  }
}

void BattleContext::RemoveSceneProp(IScenePropKey* prop) {
  if (prop) sceneProps_.erase(prop->GetPropId());
}

void BattleContext::AddWorldObject(IWorldObject* object) {
  AddChecked(worldObjects_, object, "battle context: no world object to add", "world object",
             [](IWorldObject* o) { o->OnAdded(); });
}

// The despawn event and OnRemoved run while the object is still registered, so handlers can still
// find it by id. Item objects work the other way round: RemoveItemObject unregisters first. An
// unknown id raises nothing and returns null.
IWorldObject* BattleContext::RemoveWorldObject(ecs::PackedId id) {
  IWorldObject* object = nullptr;
  if (worldObjects_.TryGetValue(id, object)) {
    ObjectDespawned.Raise(id);
    if (object) {
      object->OnRemoved();
      object->Dispose();
    }
  }
  worldObjects_.Remove(id);
  return object;
}

IWorldObject* BattleContext::FindWorldObject(ecs::PackedId id) const { return FindIn(worldObjects_, id); }

void BattleContext::ForEachWorldObject(const std::function<void(IWorldObject*)>& action) {
  if (!action) return;
  worldObjects_.ForEach([&action](IWorldObject* const& o) { action(o); });
}

void BattleContext::AddInteraction(IInteraction* interaction) {
  if (!interaction) {
    Log::Error("battle context: no interaction to add");
    return;
  }
  // emplace drops a second interaction for the same target without a log line, unlike the other
  // registries.
  interactions_.emplace(interaction->GetTargetId(), interaction);
}

void BattleContext::RemoveInteraction(ecs::PackedId id) { interactions_.erase(id); }

void BattleContext::RemoveInteractionOf(IInteraction* interaction) {
  if (interaction) interactions_.erase(interaction->GetTargetId());
}

IInteraction* BattleContext::FindInteraction(ecs::PackedId id) const {
  auto it = interactions_.find(id);
  return it == interactions_.end() ? nullptr : it->second;
}

void BattleContext::AddItemObject(IItemObject* object) {
  if (AddChecked(itemObjects_, object, kNoBattleObject, "item object", &Nothing)) ItemObjectAdded.Raise(object);
}

void BattleContext::RemoveItemObject(ecs::PackedId id) {
  if (!itemObjects_.Remove(id)) Log::ErrorFormat("battle context: no item object {0} to remove", id.ToString());
  ObjectDespawned.Raise(id);
}

IItemObject* BattleContext::FindItemObject(ecs::PackedId id) const { return FindIn(itemObjects_, id); }

// The object leaves the registry and its despawn is announced before the source item gets it back,
// so handlers of that event run ahead of the hand-back. An object without a source item is only
// unregistered.
void BattleContext::ReleaseItemObject(IItemObject* object) {
  if (!object) {
    Log::Error("battle context: no item object to release");
    return;
  }
  RemoveItemObject(object->GetId());
  if (ISourceItem* source = object->GetSourceItem()) source->Release(object, 5);
}

void BattleContext::ReleaseAllItemObjects() {
  // Each release removes an entry from the dictionary being walked, so this depends on ForEach
  // tolerating removal during its walk.
  itemObjects_.ForEach([this](IItemObject* const& object) { ReleaseItemObject(object); });
}

// Keeps two structures in step: the sorted id list that gives the ring its order, and the map from
// id to item. Any change to one must be made to the other, or SelectItem would stop at ids it
// cannot resolve. A repeated id is ignored and the first item stays.
void BattleContext::AddSelectableItem(ISceneItem* item) {
  if (!item) {
    Log::Error("battle context: no scene item to add");
    return;
  }
  const ecs::PackedId id = item->GetId();
  if (std::find(selectableIds_.begin(), selectableIds_.end(), id) != selectableIds_.end()) return;
  selectableItems_[id] = item;
  selectableIds_.push_back(id);
  std::sort(selectableIds_.begin(), selectableIds_.end());
}

void BattleContext::RemoveSelectableItem(ISceneItem* item) {
  if (!item) return;
  const ecs::PackedId id = item->GetId();
  auto it = std::find(selectableIds_.begin(), selectableIds_.end(), id);
  if (it == selectableIds_.end()) return;
  selectableIds_.erase(it);
  selectableItems_.erase(id);
}

ISceneItem* BattleContext::FindSelectableItem(ecs::PackedId id) const {
  auto it = selectableItems_.find(id);
  return it == selectableItems_.end() ? nullptr : it->second;
}

void BattleContext::RegisterSceneItem(ISceneItem* item) {
  if (item) sceneItems_[item->GetId()] = item;
}

ISceneItem* BattleContext::FindSceneItem(ecs::PackedId id) const {
  auto it = sceneItems_.find(id);
  return it == sceneItems_.end() ? nullptr : it->second;
}

// Walks the sorted ids as a ring and returns the first item that is interactable and not
// destroyed. With ids 3, 5, 9 and current 9, a forward step starts at (2 + 1 + 3) % 3 = 0 and
// tries 3, 5, then 9 itself. A zero or unknown current id starts at the first entry going forward
// and at the last going back.
ecs::PackedId BattleContext::SelectItem(ecs::PackedId current, int step) const {
  const int c = static_cast<int>(selectableIds_.size());
  if (c == 0) return ecs::PackedId();
  // Only the sign counts, and 0 is taken as forward.
  step = step < 0 ? -1 : 1;
  int s = step > 0 ? 0 : c - 1;
  if (current != ecs::PackedId()) {
    auto it = std::find(selectableIds_.begin(), selectableIds_.end(), current);
    if (it != selectableIds_.end()) s = (static_cast<int>(it - selectableIds_.begin()) + step + c) % c;
  }
  int f = s;
  do {
    ISceneItem* item = FindSelectableItem(selectableIds_[f]);
    if (item && item->IsInteractable() && !item->IsDestroyed()) return selectableIds_[f];
    // Adding the count keeps the dividend from going negative, because % in C++ keeps the sign:
    // from index 0 backwards in a ring of 3 this gives 2, not -1. The loop ends on returning to
    // its start, so each id is tested at most once.
    f = (f + step + c) % c;
  } while (f != s);
  return ecs::PackedId();
}

// Restores the rows even when a battle ends without another Begin. It is defined here and not in
// the header because destroying the trigger zone pointer needs the complete TriggerZoneSet type,
// which the header only declares.
BattleContext::~BattleContext() { settings::RowOverrideCache::RestoreAll(); }

// Systems are stored without their type, so whoever calls GetSystem must cast the pointer back to
// the type it was filed under.
bool BattleContext::AddSystem(std::type_index type, std::shared_ptr<void> system) {
  if (!system) {
    Log::ErrorFormat("BattleContext: no system object for {0}", type.name());
    return false;
  }
  if (!systems_.emplace(type, std::move(system)).second) {
    Log::ErrorFormat("BattleContext: a system of {0} is registered already", type.name());
    return false;
  }
  return true;
}

bool BattleContext::RemoveSystem(std::type_index type) {
  // Drops only the context's share; a system still held elsewhere lives on.
  if (systems_.erase(type) == 0) {
    Log::ErrorFormat("BattleContext: no system of {0} to remove", type.name());
    return false;
  }
  return true;
}

std::shared_ptr<void> BattleContext::GetSystem(std::type_index type) const {
  auto it = systems_.find(type);
  return it == systems_.end() ? nullptr : it->second;
}

// Calling it again replaces the world held before; without a builder the current one stays.
void BattleContext::CreatePlanarWorld() {
  if (!PlanarBuilderSlot()) {
    Log::Error("battle context: no planar world builder installed");
    return;
  }
  planarWorld_ = PlanarBuilderSlot()();
}

void BattleContext::SetSource(int kind, uint8_t playerIndex, std::any source, bool flag) {
  sourceRecord_.SetKind(kind).SetPlayerIndex(playerIndex).SetSource(std::move(source)).SetFlag(flag);
}

// Recounts from the last published participant list. The named player is left out whether or not
// its entry is marked dead yet, so a death can be counted before that flag arrives. With three
// living allies and two living enemies, one of them named, the result is 3 and 1.
void BattleContext::UpdateAliveCounts(uint8_t playerNumber) {
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  if (info == nullptr) {
    Log::Error("battle context: alive counts without a session");
    return;
  }
  if (!aliveCounts_) return;
  const int localTeam = info->GetTeamId();
  const uint64_t excluded = PackedIdUtil::ComposeKindOwner(kCharacterKind, playerNumber);
  int own = 0;
  int other = 0;
  for (const auto& entry : participants_) {
    // A participant whose team differs from the local one counts for the other side, whatever its
    // team number is.
    if (!entry || entry->GetObjectId() == excluded || entry->IsDead()) continue;
    (entry->GetTeamId() == localTeam ? own : other) += 1;
  }
  // If the named player was a side's last one alive, that side comes to 0 and the earlier counts
  // stay, so no hint with a zero is shown from here.
  if (own == 0 || other == 0) return;
  aliveCounts_->Set(own, other);
}

ecs::EntityId BattleContext::FindPartEntity(const ecs::IdIndexPair& key) const {
  auto it = partEntities_.find(key);
  return it == partEntities_.end() ? ecs::EntityId{} : it->second;
}

// Only unregisters: neither the entity nor its game object is destroyed. The returned entity may
// already be dead, so callers need to check it before use.
ecs::EntityId BattleContext::RemovePartEntity(const ecs::IdIndexPair& key) {
  auto it = partEntities_.find(key);
  if (it == partEntities_.end()) return ecs::EntityId{};
  const ecs::EntityId entity = it->second;
  partEntities_.erase(it);
  if (!ecs::EntityWorldHost::IsAlive(entity)) return entity;
  ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
  if (world.HasComponent<ecs::IdIndexPair>(entity)) world.RemoveComponentValue<ecs::IdIndexPair>(entity);
  if (auto* children = world.TryGetComponent<ecs::EntityChildren>(entity)) {
    for (const ecs::EntityId& child : children->Items) {
      if (!world.IsAlive(child)) continue;
      bool exists = false;
      const ecs::IdIndexPair& pair = world.TryGetComponentValue<ecs::IdIndexPair>(child, exists);
      if (exists) {
        // The key is a reference handed out by the entity world, so it is used for the erase
        // before the component behind it is removed.
        partEntities_.erase(pair);
        world.RemoveComponentValue<ecs::IdIndexPair>(child);
      }
    }
  }
  return entity;
}

// The null and doubled-key checks come before anything is written to the entity world, so a
// refused call leaves no trace. The key is kept twice, as a component on the entity and in
// partEntities_, which lets RemovePartEntity find the children's keys from their entities.
void BattleContext::AddPartEntity(const ecs::IdIndexPair& key, const engine::Ref<ecs::EntityBehaviour>& behaviour) {
  ecs::EntityBehaviour* part = behaviour.get();
  if (!part) {
    Log::Error("battle context: no entity behaviour to register under " + key.ToString());
    return;
  }
  if (partEntities_.count(key) != 0) {
    Log::ErrorConcat("battle context: a part entity is already registered under ", key.ToString());
    return;
  }
  ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
  const ecs::EntityId entity = part->GetEntityRef();
  world.SetComponentValue(entity, key);
  partEntities_.emplace(key, entity);

  engine::Ref<engine::GameObject> object = part->gameObject();
  const std::vector<engine::Ref<ecs::EntityBehaviour>> parts =
      object ? object->GetComponentsInChildren<ecs::EntityBehaviour>(true) : std::vector<engine::Ref<ecs::EntityBehaviour>>();
  auto* children = world.TryGetComponent<ecs::EntityChildren>(entity);
  if (!children) {
    // A lone part gets no children component, so its absence simply means there are no further
    // parts.
    if (parts.size() < 2) return;
    children = world.AddComponent(entity, std::make_shared<ecs::EntityChildren>());
  }
  // The list is rebuilt from scratch, so children from an earlier registration of the same entity
  // do not pile up.
  children->Items.clear();
  children->Items.reserve(parts.size() - 1);
  for (size_t p = 0; p < parts.size(); ++p) {
    ecs::EntityBehaviour* other = parts[p].get();
    if (!other || other == part) continue;
    const ecs::EntityId childEntity = other->GetEntityRef();
    // The index follows the position in the component list, not the number of children filed. With
    // key (7, 1) and the part itself at position 0, the next two become (7, 2) and (7, 3); if the
    // first of them is skipped, the other still gets (7, 3).
    const ecs::IdIndexPair childKey(key.id, static_cast<int32_t>(p) + 1);
    if (!world.IsAlive(childEntity)) {
      // A part under an object that never woke has no entity yet.
      Log::ErrorConcat("battle context: a part without an entity is left out of ", childKey.ToString());
      continue;
    }
    children->Items.push_back(childEntity);
    world.SetComponentValue(childEntity, childKey);
    if (!partEntities_.emplace(childKey, childEntity).second) {
      Log::ErrorConcat("battle context: a part entity is already registered under ", childKey.ToString());
    }
  }
}

}  // namespace kestrel::battle
