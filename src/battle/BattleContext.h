#pragma once
// The battle-scope object: registries shared by the battle subsystems, the
// source of the last hit, the per-team alive counts and the planar world.
// Main thread only. The helpers of higher layers (player control, gameplay,
// physics objects, the planar world) are made through factories those layers
// install at start-up, so this layer never names them.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "battle/BattleNotice.h"
#include "battle/commands/Properties.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/context/BattleObjects.h"
#include "battle/context/ContextEvent.h"
#include "battle/context/ContextTables.h"
#include "battle/context/BattleParticipant.h"
#include "battle/context/ContextCommand.h"
#include "battle/context/HudReports.h"
#include "battle/context/MarkedObjects.h"
#include "battle/context/IdRegistry.h"
#include "core/IdIndexMap.h"
#include "core/SnapshotDictionary.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityId.h"
#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/battle/runtime/IBattleMessage.h"
#include "render/ObservableValue.h"

namespace kestrel {
class StepSequence;
}

namespace kestrel::battle {

class CharacterSpawnInfo;
class TriggerZoneSet;

/// What the context asks of a character in its registry.
class IBattleCharacter {
 public:
  virtual ~IBattleCharacter() = default;
  virtual uint64_t GetPackedId() const = 0;
  virtual int GetTeamId() const = 0;
  virtual bool IsDead() const = 0;
  /// The network id of the character's player.
  virtual int GetCharacterId() const { return 0; }
  virtual engine::Vector3 GetPosition() const { return {}; }
  /// The point the character's screen marker stands at and is tested on screen by.
  virtual engine::Vector3 GetMarkerPoint() const { return GetPosition(); }
  virtual engine::Quaternion GetRotation() const { return engine::Quaternion::identity(); }
  virtual bool HasCurrentItem() const { return false; }
  /// The equipment id of the item in hand (meaningful while HasCurrentItem).
  virtual int32_t GetCurrentEquipmentId() const { return 0; }
  /// The character config id of its spawn record.
  virtual int32_t GetSpawnConfigId() const { return 0; }
  /// The record it was made from; null for characters not made from one.
  virtual const CharacterSpawnInfo* GetSpawnInfo() const { return nullptr; }
  virtual void SetItemsEnabled(bool enabled) { (void)enabled; }
  /// Forgets its agent (the agent's player left).
  virtual void ClearAgent() {}
  /// Whether the object (by its most derived address) is the character or something its removal frees.
  virtual bool OwnsObject(const void* object) const { return object && object == dynamic_cast<const void*>(this); }
  virtual bool HasPhaseItem() const { return false; }
  /// The state value the battle's notices follow.
  virtual int32_t GetStateValue() const { return 0; }
  /// Going down or down.
  virtual bool IsBlocked() const { return false; }
  /// The scene item the character is linked to; null for none.
  virtual ISceneItem* GetLinkedItem() const { return nullptr; }
  /// The viewing prop its camera looks through; null for none.
  virtual IViewingProp* GetCameraAnchorProp() const { return nullptr; }
  /// The two dying durations its death handling set (seconds; 0 before a death).
  virtual std::pair<float, float> GetDyingDurations() const { return {0.0f, 0.0f}; }

  // ---- what the received battle events ask of a character ----
  /// The camera's device id, and the scene item it holds for the device modes.
  virtual int32_t GetSpecialModeId() const { return 0; }
  virtual ecs::PackedId GetSpecialModeData() const { return {}; }
  /// The character view's fire presentation.
  virtual void PresentFire(int fireMode) { (void)fireMode; }
  virtual void SetEquipmentDisplay(bool on) { (void)on; }
  virtual bool IsViewInFirstMode() const { return true; }
  virtual bool IsFireSuppressed() const { return false; }
  /// The recent-fire mark, until the session time given.
  virtual void SetRecentFireMark(float endTime) { (void)endTime; }
  /// A hit shown: part, the ray when the message had both ends, two positions.
  virtual void ShowHit(int32_t part, const std::optional<std::pair<engine::Vector3, engine::Vector3>>& ray,
                       engine::Vector3 first, engine::Vector3 second) {
    (void)part, (void)ray, (void)first, (void)second;
  }
  virtual void ShowBlast(engine::Vector3 centre, engine::Vector3 position) { (void)centre, (void)position; }
  virtual void ShowHitEffect(int32_t p, int32_t q, int32_t kind, engine::Vector3 position) {
    (void)p, (void)q, (void)kind, (void)position;
  }
  /// Places the item with the extra equipment; false without one.
  virtual bool PlaceWithExtraEquipment(ISceneItem* item, engine::Vector3 position, engine::Quaternion rotation) {
    (void)item, (void)position, (void)rotation;
    return false;
  }
  /// The extra equipment's use effect (with 1) and the end of its use.
  virtual void FinishExtraEquipmentUse() {}
  /// The second aim rotation (the portrait's facing).
  virtual engine::Quaternion GetSecondAimRotation() const { return GetRotation(); }
  /// The renderers' capture state on or off.
  virtual void SetCaptureState(bool on) { (void)on; }

  // ---- what the received player commands ask of a character ----
  /// The character's int-value event, raised when it has subscribers.
  virtual void RaiseValueEvent(int32_t value) { (void)value; }
  /// The two item ids the character shows.
  virtual std::pair<int32_t, int32_t> GetDisplayItems() const { return {0, 0}; }
  /// Shows two item ids, with the value and the position the message gave.
  virtual void SetDisplayItems(std::pair<int32_t, int32_t> items, std::optional<uint32_t> value,
                               std::optional<engine::Vector3> position) {
    (void)items, (void)value, (void)position;
  }
  /// The use count of the character's item of a 16-bit id; null when it holds none.
  virtual IProperty<prop::SetItemCount>* GetItemCounter(uint16_t itemId) {
    (void)itemId;
    return nullptr;
  }
  /// The item of an item-use config row gets the count; a missing row or item is logged.
  virtual void TryUseItemConfig(int32_t configId, int32_t count) { (void)configId, (void)count; }
  /// The attribute board: the value of a key (the default without one), and a write of it.
  virtual float GetAttribute(int32_t key, float defaultValue) const {
    (void)key;
    return defaultValue;
  }
  virtual void SetAttribute(int32_t key, float value) { (void)key, (void)value; }
  /// Motion states 42 to 46 and 48.
  virtual bool IsInStateGroupB() const { return false; }
  /// The flag the server sets on a character (its view reads it when it becomes the followed view).
  virtual bool GetServerFlag() const { return false; }
  virtual void SetServerFlag(bool flag) { (void)flag; }
  /// The float the server sets on a character, through the command facade; null for none.
  virtual IProperty<prop::SetFloatB>* GetServerFloatTarget() { return nullptr; }
};

class ParticipantInfo;
class BattleSession;

class IBattleAgent;

/// The battle's source: kind 1 a character (with its player index), kind 2 another object (index 0); 255 is no player.
class SourceRecord {
 public:
  static constexpr uint8_t kNoPlayer = 255;

  int GetKind() const { return kind_; }
  SourceRecord& SetKind(int kind) { kind_ = kind; return *this; }
  uint8_t GetPlayerIndex() const { return playerIndex_; }
  SourceRecord& SetPlayerIndex(uint8_t index) { playerIndex_ = index; return *this; }
  const std::any& GetSource() const { return source_; }
  SourceRecord& SetSource(std::any source) { source_ = std::move(source); return *this; }
  bool GetFlag() const { return flag_; }
  SourceRecord& SetFlag(bool flag) { flag_ = flag; return *this; }

 private:
  int kind_ = 0;
  uint8_t playerIndex_ = kNoPlayer;
  std::any source_;
  bool flag_ = false;
};

/// Alive counts of the local team and the other side; AliveCountsChanged hears only real changes.
class AliveCountHolder {
 public:
  AliveCountHolder();
  AliveCountHolder(const AliveCountHolder&) = delete;
  AliveCountHolder& operator=(const AliveCountHolder&) = delete;

  render::ObservableValue<render::IntPair>& GetCounts() { return counts_; }
  const render::IntPair& Get() const { return counts_.Get(); }
  void Set(int own, int enemy) { counts_.Set({own, enemy}); }

  ContextEvent<int, int> AliveCountsChanged;

 private:
  render::ObservableValue<render::IntPair> counts_;
};

/// What the battle camera follows: kind 0 nothing, 1 a character view (its
/// player's network id), 2 a device view, 3 a prop view (their packed ids).
struct CameraTargetRecord {
  uint8_t kind = 0;
  int32_t characterId = 0;
  ecs::PackedId packedId;
  bool remote = false;
};

/// Three calls of a battle-scoped service made by the context: at set-up,
/// at every tick and at teardown.
class IBattleLifecycle {
 public:
  virtual ~IBattleLifecycle() = default;
  virtual void OnBattleBegin() {}
  virtual void OnBattleTick() {}
  virtual void OnBattleEnd() {}
};

/// Keyed helpers of one battle that are disposed together at its teardown.
class DisposableTable {
 public:
  /// A key already present is replaced (its old helper is not disposed).
  void Add(int key, std::function<void()> dispose) { entries_[key] = std::move(dispose); }
  bool Contains(int key) const { return entries_.count(key) != 0; }
  /// Disposes every helper in key order and forgets them.
  void DisposeAll();
  size_t Count() const { return entries_.size(); }

 private:
  std::map<int, std::function<void()>> entries_;
};

class IFocusTarget;

/// Handed to the main game module at battle start.
class BattleStartRecord {
 public:
  BattleStartRecord(int valueA, int valueB, std::shared_ptr<const void> startMessage)
      : valueA_(valueA), valueB_(valueB), startMessage_(std::move(startMessage)) {}
  int GetValueA() const { return valueA_; }
  int GetValueB() const { return valueB_; }
  const std::shared_ptr<const void>& GetStartMessage() const { return startMessage_; }

 private:
  int valueA_;
  int valueB_;
  std::shared_ptr<const void> startMessage_;
};

struct FlagPair {
  int32_t value = 0;
  bool first = true;
  bool second = true;
};

struct SmallMap {
  SmallMap() { map.reserve(10); }
  std::unordered_map<int, std::any> map;
};

/// The functions every context shares, made once per process.
class ContextFunctions {
 public:
  static const ContextFunctions& Get();
  std::function<int64_t(int64_t)> identity;
  std::function<int(const std::any&)> zero;
  static constexpr const char* kFirstLayout = "LayoutA";
  static constexpr const char* kSecondLayout = "LayoutB";
  /// Lays out a pooled item: mode 2 shows its first layout child and hides the second, any other the reverse.
  std::function<void(const engine::Ref<engine::Transform>& item)> layoutItem;

 private:
  ContextFunctions();
};

class BattleContext {
 public:
  using HelperFactory = std::function<std::shared_ptr<void>()>;
  enum Helper { kLocalControl, kGameplay, kPhysicsObjects, kPhysicsObjectsB, kHelperCount };
  using Message = const net::IBattleMessage*;
  using ObjectRef = std::shared_ptr<void>;

  /// Installed by the layers that own the helpers and the planar world; a missing one gives none.
  static void SetHelperFactory(Helper which, HelperFactory factory);
  static void SetPlanarWorldBuilder(HelperFactory builder);
  /// The battle-scoped service the context calls at set-up, tick and teardown (none: no calls).
  static void SetLifecycle(std::shared_ptr<IBattleLifecycle> lifecycle);
  /// The teardown's calls into the application (load tracing off, the closing music event).
  static void SetTeardownHook(std::function<void()> hook);
  /// Where ForwardTeamEntries hands a received team-entry message.
  static void SetTeamEntryHook(std::function<void(Message)> hook);
  /// What the alive-count hint shows: (own, enemy); the default shows hint 64 with both as text.
  static void SetAliveHintHook(std::function<void(int own, int enemy)> hook);

  static constexpr int kAliveCountHint = 64;
  /// The alive-count hint's two children: the first shown for the second colour side, the other otherwise.
  static constexpr const char* kAliveHintChildren[2] = {"SideB", "SideA"};
  /// The battle-closed code of CloseBattleWithCode.
  static constexpr int kClosedCode = 4;

  BattleContext();
  /// The battle's end: every server override of config rows and settings ends with it.
  ~BattleContext();
  BattleContext(const BattleContext&) = delete;
  BattleContext& operator=(const BattleContext&) = delete;

  // ---- life cycle ----
  /// Prewarms the command pools, makes the camera target record and the alive
  /// counts, fills the id-index map from the two team lists (player id, index)
  /// and begins the lifecycle service.
  void Setup(const std::vector<std::pair<uint32_t, uint8_t>>& teamOne,
             const std::vector<std::pair<uint32_t, uint8_t>>& teamTwo);
  /// The battle's loading: overridden rows restored, alive counts seeded, the
  /// start header kept, the session's common steps and one step per player
  /// queued (the local player's own; players without a usable record are
  /// left out), the collision shapes built when the steps are done; then the
  /// steps run.
  void Begin(const net::BattleMessage1006Fields& start, ObjectRef header, StepSequence& sequence);
  /// Builds the level's collision shapes (none without a builder).
  void BuildCollisionShapes();
  static void SetCollisionShapeBuilder(HelperFactory builder);
  /// The (player id, participant index) pairs of a start message's list.
  static std::vector<std::pair<uint32_t, uint8_t>> TeamPairs(const net::NetArray<net::BattleData11>& list);
  /// Seeds the alive counts from the team sizes (own side first) and from then
  /// on shows the alive-count hint at every change.
  void SeedAliveCounts(int localTeam, int teamOneSize, int teamTwoSize);
  /// Once per session update: world objects, the entity world, buff owners, the lifecycle service.
  void Tick();
  void Teardown();

  // ---- scalar state ----
  engine::Ref<engine::GameObject> GetRootObject() const { return rootObject_; }
  void SetRootObject(engine::Ref<engine::GameObject> root) { rootObject_ = root; }
  /// The cached transform while it lives, else the root object's (then cached).
  engine::Ref<engine::Transform> GetRootTransform();
  int32_t GetAreaId() const { return areaId_; }
  void SetAreaId(int32_t id) { areaId_ = id; }
  IdIndexMap& GetIdIndexMap() { return idIndexMap_; }
  IBattleAgent* GetLocalAgent() const { return localAgent_; }
  /// The map area (ConfigTable53 key) the local player stands in; -1 outside every area.
  int32_t GetZoneId() const { return zoneId_; }
  void SetZoneId(int32_t id) { zoneId_ = id; }
  /// 0 normally; the battle controls react to 1, and non-zero values hold new markers back.
  int32_t GetStateValue() const { return stateValue_; }
  void SetStateValue(int32_t value) { stateValue_ = value; }
  /// The mode panels of side 1 and side 2 (none until a mode sets them; the context does not own them).
  IModePanel* GetObjectA() const { return modePanelA_; }
  IModePanel* GetObjectB() const { return modePanelB_; }
  void SetModePanels(IModePanel* sideOne, IModePanel* sideTwo) {
    modePanelA_ = sideOne;
    modePanelB_ = sideTwo;
  }
  /// The battle's participants for the heads-up markers (set once at battle start; not owned).
  std::vector<IBattleParticipant*>& GetListenerList() { return listenerList_; }
  /// The battle objects that carry an object marker (not owned; cleared at teardown).
  std::vector<IMarkerTarget*>& GetMarkedObjects() { return markedObjects_; }
  /// The zones that block sight and interaction lines (made with the context).
  TriggerZoneSet& GetTriggerRegistry() { return *triggerZones_; }
  /// Non-zero holds the placed-object markers back.
  int32_t IsObjectMarkingOff() const { return objectMarkingOff_; }
  void SetObjectMarkingOff(int32_t off) { objectMarkingOff_ = off; }
  /// The match stage (none before the first); SetStage stores it, then raises StageChanged (previous, new).
  std::optional<int32_t> GetStage() const { return stage_; }
  void SetStage(int32_t stage) {
    const std::optional<int32_t> previous = stage_;
    stage_ = stage;
    StageChanged.Raise(previous, stage_);
  }
  /// A received kill reaches the kill listeners unless the state value is non-zero.
  void ReportKill(const KillReport& report) const {
    if (stateValue_ == 0) KillReported.Raise(report);
  }
  const ObserverState& GetObserverState() const { return observerState_; }
  void SetObserverState(const ObserverState& state) { observerState_ = state; }
  /// Hands a command record to the context's command handling (CommandDispatched's handlers).
  void Dispatch(const ContextCommand& command) { CommandDispatched.Raise(command); }
  void SetLocalAgent(IBattleAgent* agent) { localAgent_ = agent; }
  IBattleAgent* GetLocalProxy() const { return localProxy_; }
  void SetLocalProxy(IBattleAgent* agent) { localProxy_ = agent; }
  /// The agents of the battle's players by character network id.
  std::map<int, IBattleAgent*>& GetPlayers() { return players_; }
  std::function<IFocusTarget*()>& GetFocusProvider() { return focusProvider_; }

  bool IsBattleFinished() const { return finished_; }
  void SetBattleFinished(bool finished) { finished_ = finished; }
  /// Sets the finished flag and raises BattleFinished, once per battle.
  void FinishBattle();
  int32_t GetRoundFlag() const { return roundFlag_; }
  void SetRoundFlag(int32_t flag) { roundFlag_ = flag; }
  /// The battle's end or a player's leave: finished, round and replay view state back to their start.
  void ResetBattleState();
  /// The number of the last player who left the battle (0 before any).
  uint32_t GetLeftPlayer() const { return leftPlayer_; }
  void SetLeftPlayer(uint32_t number) { leftPlayer_ = number; }

  /// The battle's mode value: items pick their mode operation and the board vault path runs its line test when it is 1; none by default.
  std::optional<int32_t> GetOptionalInt() const { return optionalInt_; }
  void SetOptionalInt(std::optional<int32_t> value) { optionalInt_ = value; }
  std::optional<int32_t> GetPhase() const { return phase_; }
  /// Stores the phase without an event.
  void SetPhaseValue(std::optional<int32_t> phase) { phase_ = phase; }
  /// PhaseChanged (old, new) before storing; end time and duration from the
  /// milliseconds; then PhaseTimerChanged.
  void SetPhase(int32_t phase, uint32_t remainingMs, uint32_t durationMs);
  /// End time = session elapsed + seconds; nothing without a session.
  void SetPhaseEnd(float seconds);
  /// Seconds left against the session's Now (0 at least); the stored end time without a session.
  float GetRemainingTime() const;
  float GetPhaseEndTime() const { return phaseEnd_; }
  float GetPhaseDuration() const { return phaseDuration_; }
  void SetPhaseDuration(float seconds) { phaseDuration_ = seconds; }

  const ObjectRef& GetTeamOneState() const { return teamOneState_; }
  const ObjectRef& GetTeamTwoState() const { return teamTwoState_; }
  BattleSession* GetSession() const { return session_; }
  void SetSession(BattleSession* session) { session_ = session; }
  const ObjectRef& GetStartHeader() const { return startHeader_; }
  void SetStartHeader(ObjectRef header) { startHeader_ = std::move(header); }
  const ObjectRef& GetCollisionShapes() const { return collisionShapes_; }
  void SetCollisionShapes(ObjectRef shapes) { collisionShapes_ = std::move(shapes); }
  const std::string& GetServerAddress() const { return serverAddress_; }
  void SetServerAddress(std::string address) { serverAddress_ = std::move(address); }
  /// An int the battle's server side keeps for the main game.
  int32_t GetServerValue() const { return serverValue_; }
  void SetServerValue(int32_t value) { serverValue_ = value; }
  /// The state flag the prompt views ask through the main game.
  bool GetStateFlag() const { return stateFlag_; }
  void SetStateFlag(bool flag) { stateFlag_ = flag; }
  /// While set, the visibility culling shows no character target.
  bool GetStopFlag() const { return stopFlag_; }
  void SetStopFlag(bool flag) { stopFlag_ = flag; }
  DisposableTable& GetDisposableTable() { return disposables_; }
  TriggerTable& GetTriggerTable() { return triggerTable_; }
  ObjectTableA& GetObjectTableA() { return objectTableA_; }
  ObjectTableB& GetObjectTableB() { return objectTableB_; }
  int32_t GetReplayViewState() const { return replayViewState_; }
  void SetReplayViewState(int32_t state) { replayViewState_ = state; }
  bool IsObserving() const { return observing_ != 0; }
  void SetObserving(bool observing) { observing_ = observing ? 1 : 0; }
  /// Null before Setup and after Teardown.
  CameraTargetRecord* GetCameraTargetRecord() const { return cameraTarget_.get(); }
  void SetCameraTargetRecord(uint8_t kind, int32_t characterId, ecs::PackedId packedId, bool remote);
  /// Null before Setup and after Teardown.
  AliveCountHolder* GetAliveCounts() const { return aliveCounts_.get(); }

  /// Recounts the living published participants of both sides, leaving out
  /// the named player's character; a side with none leaves the previous counts.
  void UpdateAliveCounts(uint8_t playerNumber);
  /// Shows the alive-count hint unless a replay view is on screen.
  void ShowAliveCountHint(int own, int enemy);
  void ForwardTeamEntries(Message message);
  /// Raises BattleClosed with code 4 on the running battle's context.
  static void CloseBattleWithCode();
  /// Fills the pools of the battle's 27 busiest command types (19,504 objects); gives the count made.
  static int PrewarmCommandPools();
  static constexpr int kPrewarmedCommands = 19504;

  // ---- events (raisers below) ----
  ContextEvent<IBattleObject*> BuffOwnerAdded;
  ContextEvent<ecs::PackedId> BuffOwnerRemoved;
  ContextEvent<> BattleFinished;
  ContextEvent<std::optional<int32_t>, std::optional<int32_t>> PhaseChanged;
  ContextEvent<> PhaseTimerChanged;
  ContextEvent<> BattleStarted;
  ContextEvent<ObjectRef> TeamOneStatePublished;
  ContextEvent<ObjectRef> TeamTwoStatePublished;
  ContextEvent<Message> RelayedMessageA;
  ContextEvent<Message> RelayedMessageB;
  ContextEvent<std::any> RelayedMessageC;
  ContextEvent<int32_t, bool> SiteStateChanged;
  /// A line of the feed (the kill message handler's, a view's) and a second object from the raiser.
  ContextEvent<BattleNotice, std::any> FeedEntryAdded;
  /// A hint for the battle's hint presenter; handlers must not keep the record.
  ContextEvent<BattleHintRequest> NoticeRequested;
  /// A player (its index) to be named in the feed, with an object of the raiser.
  ContextEvent<int32_t, std::any> PlayerNoticed;
  /// The round's result code (1 team two, 2 team one, 3 even) while the battle ends.
  ContextEvent<int32_t> ResultReported;
  /// The revealed players of side two, of side one, and one revealed enemy.
  ContextEvent<RevealList> SideTwoRevealed;
  ContextEvent<RevealList> SideOneRevealed;
  ContextEvent<RevealReport> EnemyRevealed;
  /// A player acts on another.
  ContextEvent<TargetReport> TargetReported;
  ContextEvent<Message> RelayedMessageD;
  ContextEvent<Message> PlayerKilled;
  ContextEvent<IBattleCharacter*> CharacterCreated;
  ContextEvent<IBattleCharacter*, std::optional<engine::Vector3>> CharacterHit;
  ContextEvent<int32_t> HitIndicator;
  ContextEvent<int32_t, ecs::PackedId> ObjectDestroyed;
  ContextEvent<IBattleCharacter*, engine::Vector3> NearMiss;
  ContextEvent<Message, const std::vector<engine::Vector3>*> RemoteShots;
  ContextEvent<int32_t> BattleClosed;
  ContextEvent<IFocusTarget*, IFocusTarget*> FocusChanged;
  ContextEvent<IFocusTarget*> FocusEntered;
  ContextEvent<bool, int32_t, ObjectRef> KillerViewToggled;
  ContextEvent<bool, int32_t, std::function<engine::Vector3()>, float> ReplayPromptToggled;
  ContextEvent<bool, int32_t, int32_t> ReplayViewToggled;
  ContextEvent<ecs::PackedId, engine::Vector3> PhysicsObjectPlaced;
  ContextEvent<ecs::PackedId> PhysicsObjectRemoved;
  ContextEvent<> AgentFlagSet;
  ContextEvent<> AgentFlagCleared;
  ContextEvent<std::vector<int32_t>> ShotHits;
  ContextEvent<std::vector<std::shared_ptr<ParticipantInfo>>> ParticipantsPublished;
  ContextEvent<std::vector<ISceneItem*>> ItemsPublished;
  ContextEvent<std::vector<IScenePropKey*>> ObjectsPublished;
  ContextEvent<std::vector<std::pair<ecs::PackedId, ObjectRef>>> SitesPublished;
  ContextEvent<ObjectRef> SiteControllerPublished;
  ContextEvent<IItemObject*> ItemObjectAdded;
  ContextEvent<ecs::PackedId> ObjectDespawned;
  ContextEvent<ContextCommand> CommandDispatched;
  /// A message about two players (see PlayerActionReport).
  ContextEvent<PlayerActionReport> PlayerActionReported;
  /// An object of the local player placed with its lifetime in seconds, and removed.
  ContextEvent<ecs::PackedId, float> OwnObjectPlaced;
  ContextEvent<ecs::PackedId> OwnObjectRemoved;
  /// The local agent took its override body, and left it.
  ContextEvent<> OverrideModeEntered;
  ContextEvent<> OverrideModeLeft;
  ContextEvent<std::optional<int32_t>, std::optional<int32_t>> StageChanged;
  ContextEvent<KillReport> KillReported;
  /// The end of a battle: the player who ended it (name, character config id), and the end scene's intro.
  ContextEvent<std::string, int32_t> EndKillerShown;
  ContextEvent<> EndIntroStarted;

  void AddPhaseChangedListener(const ContextEvent<std::optional<int32_t>, std::optional<int32_t>>::HandlerType& h) {
    PhaseChanged.Add(h);
  }
  void RemovePhaseChangedListener(const ContextEvent<std::optional<int32_t>, std::optional<int32_t>>::HandlerType& h) {
    PhaseChanged.Remove(h);
  }
  void AddStageChanged(const ContextEvent<std::optional<int32_t>, std::optional<int32_t>>::HandlerType& h) {
    StageChanged.Add(h);
  }
  void RemoveStageChanged(const ContextEvent<std::optional<int32_t>, std::optional<int32_t>>::HandlerType& h) {
    StageChanged.Remove(h);
  }
  void AddKillListener(const ContextEvent<KillReport>::HandlerType& h) { KillReported.Add(h); }
  void RemoveKillListener(const ContextEvent<KillReport>::HandlerType& h) { KillReported.Remove(h); }
  void AddPhaseTimerListener(const ContextEvent<>::HandlerType& h) { PhaseTimerChanged.Add(h); }
  void RemovePhaseTimerListener(const ContextEvent<>::HandlerType& h) { PhaseTimerChanged.Remove(h); }

  void RaiseBattleStarted() { BattleStarted.Raise(); }
  void PublishTeamOneState(ObjectRef state);
  void PublishTeamTwoState(ObjectRef state);
  void RaiseRelayedMessageA(Message m) { RelayedMessageA.Raise(m); }
  void RaiseRelayedMessageB(Message m) { RelayedMessageB.Raise(m); }
  void RaiseRelayedMessageC(const std::any& body) { RelayedMessageC.Raise(body); }
  void RaiseSiteStateChanged(int32_t kind, bool quiet) { SiteStateChanged.Raise(kind, quiet); }
  void RaiseFeedEntry(const BattleNotice& entry, const std::any& second = {}) { FeedEntryAdded.Raise(entry, second); }
  void RaiseNotice(const BattleHintRequest& request) { NoticeRequested.Raise(request); }
  void RaisePlayerNotice(int32_t playerIndex, const std::any& object) { PlayerNoticed.Raise(playerIndex, object); }
  void RaiseResult(int32_t resultCode) { ResultReported.Raise(resultCode); }
  void RaiseSideTwoRevealed(const RevealList& list) { SideTwoRevealed.Raise(list); }
  void RaiseSideOneRevealed(const RevealList& list) { SideOneRevealed.Raise(list); }
  void RaiseEnemyRevealed(const RevealReport& report) { EnemyRevealed.Raise(report); }
  void RaiseTargetReport(const TargetReport& report) { TargetReported.Raise(report); }
  void RaiseRelayedMessageD(Message m) { RelayedMessageD.Raise(m); }
  void RaisePlayerKilled(Message m) { PlayerKilled.Raise(m); }
  void RaiseCharacterCreated(IBattleCharacter* c) { CharacterCreated.Raise(c); }
  void RaiseCharacterHit(IBattleCharacter* c, std::optional<engine::Vector3> point) { CharacterHit.Raise(c, point); }
  void RaiseHitIndicator(int32_t value) { HitIndicator.Raise(value); }
  void RaiseObjectDestroyed(int32_t kind, ecs::PackedId id) { ObjectDestroyed.Raise(kind, id); }
  void RaiseNearMiss(IBattleCharacter* c, engine::Vector3 position) { NearMiss.Raise(c, position); }
  void RaiseRemoteShots(Message m, const std::vector<engine::Vector3>* points) { RemoteShots.Raise(m, points); }
  void RaiseBattleClosed(int32_t code) { BattleClosed.Raise(code); }
  void RaiseFocusChanged(IFocusTarget* previous, IFocusTarget* current) { FocusChanged.Raise(previous, current); }
  void RaiseFocusEntered(IFocusTarget* current) { FocusEntered.Raise(current); }
  void ToggleKillerView(bool show, int32_t playerId, ObjectRef target) { KillerViewToggled.Raise(show, playerId, target); }
  void ToggleReplayPrompt(bool show, int32_t playerId, std::function<engine::Vector3()> callback, float seconds) {
    ReplayPromptToggled.Raise(show, playerId, callback, seconds);
  }
  void ToggleReplayView(bool show, int32_t playerId, int32_t kind) { ReplayViewToggled.Raise(show, playerId, kind); }
  void RaisePhysicsObjectPlaced(ecs::PackedId id, engine::Vector3 v) { PhysicsObjectPlaced.Raise(id, v); }
  void RaisePhysicsObjectRemoved(ecs::PackedId id) { PhysicsObjectRemoved.Raise(id); }
  void RaiseAgentFlagSet() { AgentFlagSet.Raise(); }
  void RaiseAgentFlagCleared() { AgentFlagCleared.Raise(); }
  void RaiseShotHits(const std::vector<int32_t>& ids) { ShotHits.Raise(ids); }
  void PublishParticipants(std::vector<std::shared_ptr<ParticipantInfo>> list);
  void PublishItems(std::vector<ISceneItem*> list);
  void PublishObjects(std::vector<IScenePropKey*> list);
  void PublishSites(std::vector<std::pair<ecs::PackedId, ObjectRef>> list);
  void PublishSiteController(ObjectRef source);
  const std::vector<std::shared_ptr<ParticipantInfo>>& GetPublishedParticipants() const { return participants_; }
  const std::vector<ISceneItem*>& GetPublishedItems() const { return items_; }
  const std::vector<IScenePropKey*>& GetPublishedObjects() const { return objects_; }
  const std::vector<std::pair<ecs::PackedId, ObjectRef>>& GetPublishedSites() const { return sites_; }
  const ObjectRef& GetSiteController() const { return siteController_; }

  // ---- registries ----
  /// Scene objects by their own id (see IdRegistry).
  IdRegistryA& GetIdRegistryA() { return idRegistryA_; }
  IdRegistryB& GetIdRegistryB() { return idRegistryB_; }
  /// Null and a doubled id are logged; the first object of an id stays. TrackedObjectAdded follows a new
  /// entry, TrackedObjectRemoved a removed one.
  void AddTrackedObject(ITrackedObject* object);
  bool RemoveTrackedObject(ecs::PackedId id);
  ContextEvent<ITrackedObject*> TrackedObjectAdded;
  ContextEvent<ecs::PackedId> TrackedObjectRemoved;
  ITrackedObject* FindTrackedObject(ecs::PackedId id) const;
  const std::unordered_map<ecs::PackedId, ITrackedObject*>& GetTrackedObjects() const { return tracked_; }

  /// Raises BuffOwnerAdded on a successful add; null and doubled ids are logged.
  void AddBuffOwner(IBattleObject* owner);
  /// Raises BuffOwnerRemoved in every case; an unknown id is logged.
  void RemoveBuffOwner(ecs::PackedId id);
  IBattleObject* FindBuffOwner(ecs::PackedId id) const;
  void ClearAllBuffs();
  /// Runs OwnerTick (BuffSet::Update unless replaced) for every buff owner.
  void TickBuffOwners();
  int BuffOwnerCount() const { return buffOwners_.GetCount(); }
  std::function<void(IBattleObject*)>& GetOwnerTick() { return ownerTick_; }

  /// Null is logged and ignored; a doubled prop id is logged and the first prop stays.
  void AddSceneProp(IScenePropKey* prop);
  /// Removes whatever prop is filed under this prop's id; null does nothing.
  void RemoveSceneProp(IScenePropKey* prop);
  /// The prop filed under the id when it is a T, else null.
  template <class T>
  T* GetSceneProp(int32_t id) const {
    auto it = sceneProps_.find(id);
    return it == sceneProps_.end() ? nullptr : dynamic_cast<T*>(it->second);
  }
  /// As GetSceneProp, but a prop of another type is logged.
  template <class T>
  T* GetObject(int32_t id) const {
    auto it = sceneProps_.find(id);
    if (it == sceneProps_.end()) return nullptr;
    T* typed = dynamic_cast<T*>(it->second);
    if (!typed) LogWrongType(id, typeid(T).name());
    return typed;
  }
  /// The props that are of type T, read from the table when walked.
  template <class T>
  std::vector<T*> GetAll() const {
    std::vector<T*> all;
    for (const auto& [id, prop] : sceneProps_) {
      if (T* typed = dynamic_cast<T*>(prop)) all.push_back(typed);
    }
    return all;
  }

  /// Calls OnAdded, then files the object; null and doubled ids are logged (the first stays, no OnAdded).
  void AddWorldObject(IWorldObject* object);
  /// A registered id: ObjectDespawned, OnRemoved, Dispose; returns the removed object (null when absent).
  IWorldObject* RemoveWorldObject(ecs::PackedId id);
  IWorldObject* FindWorldObject(ecs::PackedId id) const;
  void ForEachWorldObject(const std::function<void(IWorldObject*)>& action);
  int WorldObjectCount() const { return worldObjects_.GetCount(); }

  /// Files the entity of the behaviour under the key and the entities of the
  /// other entity behaviours below its object under (id, 2), (id, 3), ... as
  /// its children. A doubled key is logged and nothing changes.
  void AddPartEntity(const ecs::IdIndexPair& key, const engine::Ref<ecs::EntityBehaviour>& behaviour);
  /// Removes the key and those of its children; the invalid entity when absent.
  ecs::EntityId RemovePartEntity(const ecs::IdIndexPair& key);
  /// The entity of the key, or the invalid entity.
  ecs::EntityId FindPartEntity(const ecs::IdIndexPair& key) const;
  const std::map<ecs::IdIndexPair, ecs::EntityId>& GetPartEntities() const { return partEntities_; }

  /// The first interaction of a target stays; null is logged and ignored.
  void AddInteraction(IInteraction* interaction);
  void RemoveInteraction(ecs::PackedId id);
  /// Removes whatever interaction is filed under this one's target; null does nothing.
  void RemoveInteractionOf(IInteraction* interaction);
  IInteraction* FindInteraction(ecs::PackedId id) const;

  /// Raises ItemObjectAdded on a successful add; null and doubled ids are logged.
  void AddItemObject(IItemObject* object);
  /// Raises ObjectDespawned in every case; an unknown id is logged.
  void RemoveItemObject(ecs::PackedId id);
  IItemObject* FindItemObject(ecs::PackedId id) const;
  /// Removes the object and gives it back to its source item (reason 5).
  void ReleaseItemObject(IItemObject* object);
  void ReleaseAllItemObjects();
  int ItemObjectCount() const { return itemObjects_.GetCount(); }

  /// The selectable ring, ordered by id. Null is logged and ignored.
  void AddSelectableItem(ISceneItem* item);
  void RemoveSelectableItem(ISceneItem* item);
  /// The next usable item's id from the current one in steps of +1 or -1 (the
  /// current item last); the zero id when none is usable.
  ecs::PackedId SelectItem(ecs::PackedId current, int step) const;
  ecs::PackedId SelectNextItem(ecs::PackedId current) const { return SelectItem(current, 1); }
  ecs::PackedId SelectPreviousItem(ecs::PackedId current) const { return SelectItem(current, -1); }
  const std::vector<ecs::PackedId>& GetSelectableIds() const { return selectableIds_; }
  ISceneItem* FindSelectableItem(ecs::PackedId id) const;

  /// The scene items of the battle by their packed id (the items that
  /// characters link to); registering an id again replaces its item, null is ignored.
  void RegisterSceneItem(ISceneItem* item);
  void UnregisterSceneItem(ecs::PackedId id) { sceneItems_.erase(id); }
  ISceneItem* FindSceneItem(ecs::PackedId id) const;
  const std::unordered_map<ecs::PackedId, ISceneItem*>& GetSceneItems() const { return sceneItems_; }

  // ---- the helpers of higher layers ----
  void CreatePlanarWorld();
  const std::shared_ptr<void>& GetPlanarWorld() const { return planarWorld_; }
  const std::shared_ptr<void>& GetHelper(Helper which) const { return helpers_[which]; }

  void SetSource(int kind, uint8_t playerIndex, std::any source, bool flag);
  const SourceRecord& GetSourceRecord() const { return sourceRecord_; }

  /// Battle systems by type: a duplicate type or a null system is logged and refused.
  bool AddSystem(std::type_index type, std::shared_ptr<void> system);
  /// False, with an error line, when the type has no system.
  bool RemoveSystem(std::type_index type);
  std::shared_ptr<void> GetSystem(std::type_index type) const;

  /// The battle's controllable units, set at battle start (not owned).
  std::vector<IControllableUnit*>& GetUnits() { return units_; }

  int GetSelected() const { return selected_; }

 private:
  static void LogWrongType(int32_t id, const char* type);
  void DestroyPartEntityObjects();
  void ClearEvents();

  std::unordered_map<ecs::PackedId, ITrackedObject*> tracked_;
  SnapshotDictionary<ecs::PackedId, IBattleObject*> buffOwners_;
  std::function<void(IBattleObject*)> ownerTick_;
  engine::Ref<engine::Transform> rootTransform_;
  engine::Ref<engine::GameObject> rootObject_;
  int32_t areaId_ = 0;
  IdIndexMap idIndexMap_;
  std::function<IFocusTarget*()> focusProvider_;
  IBattleAgent* localAgent_ = nullptr;
  int32_t zoneId_ = -1;
  int32_t stateValue_ = 0;
  IModePanel* modePanelA_ = nullptr;
  IModePanel* modePanelB_ = nullptr;
  std::vector<IBattleParticipant*> listenerList_;
  std::vector<IMarkerTarget*> markedObjects_;
  std::unique_ptr<TriggerZoneSet> triggerZones_;
  int32_t objectMarkingOff_ = 0;
  std::optional<int32_t> stage_;
  ObserverState observerState_;
  IBattleAgent* localProxy_ = nullptr;
  std::map<int, IBattleAgent*> players_;
  bool finished_ = false;
  int32_t roundFlag_ = 0;
  uint32_t leftPlayer_ = 0;
  float phaseEnd_ = 0;
  float phaseDuration_ = 0;
  std::optional<int32_t> phase_;
  std::optional<int32_t> optionalInt_;
  std::unordered_map<int32_t, IScenePropKey*> sceneProps_;
  SnapshotDictionary<ecs::PackedId, IWorldObject*> worldObjects_{128};
  std::map<ecs::IdIndexPair, ecs::EntityId> partEntities_;
  ObjectRef teamOneState_;
  ObjectRef teamTwoState_;
  BattleSession* session_ = nullptr;
  ObjectRef startHeader_;
  ObjectRef collisionShapes_;
  std::string serverAddress_;
  int32_t serverValue_ = 0;
  bool stateFlag_ = false;
  bool stopFlag_ = false;
  std::vector<std::shared_ptr<ParticipantInfo>> participants_;
  std::vector<ISceneItem*> items_;
  std::vector<IScenePropKey*> objects_;
  std::vector<std::pair<ecs::PackedId, ObjectRef>> sites_;
  ObjectRef siteController_;
  std::unordered_map<ecs::PackedId, IInteraction*> interactions_;
  SnapshotDictionary<ecs::PackedId, IItemObject*> itemObjects_{128};
  IdRegistryA idRegistryA_;
  IdRegistryB idRegistryB_;
  std::vector<ecs::PackedId> selectableIds_;
  std::unordered_map<ecs::PackedId, ISceneItem*> selectableItems_;
  std::unordered_map<ecs::PackedId, ISceneItem*> sceneItems_;
  DisposableTable disposables_;
  TriggerTable triggerTable_;
  ObjectTableA objectTableA_;
  ObjectTableB objectTableB_;
  int32_t replayViewState_ = 0;
  uint8_t observing_ = 0;
  std::unique_ptr<CameraTargetRecord> cameraTarget_;
  std::unique_ptr<AliveCountHolder> aliveCounts_;
  ContextEvent<int, int>::HandlerType aliveHintHandler_;

  int selected_ = -1;
  std::shared_ptr<void> helpers_[kHelperCount];
  std::shared_ptr<void> planarWorld_;
  SourceRecord sourceRecord_;
  std::map<std::type_index, std::shared_ptr<void>> systems_;
  std::vector<IControllableUnit*> units_;
};

}  // namespace kestrel::battle
