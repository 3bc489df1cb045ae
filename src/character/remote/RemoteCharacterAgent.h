#pragma once
// The agent of every character but the local player's: received messages
// drive it. It keeps one remote item module per item slot (the first module
// made for a slot keeps it), the module of the item in use, one item timer
// its modules share, and the two battle times from which received poses may
// move and turn the character (a pose sequence of its own holds them back).
// Received item notices go to the modules through Dispatch. Main thread only.

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "battle/DelayedCall.h"
#include "character/core/BattleTimer.h"
#include "character/core/CharacterAgent.h"
#include "core/RingBuffer.h"
#include "ecs/PackedId.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::engine {
class CapsuleCollider;
}
namespace kestrel::battle {
class IItemObject;
}

namespace kestrel::character {

class IItemObjectSource;
class IPoseEntry;
class ITraversalAnchor;
class RemoteEquipmentModule;
class RemoteRecordModule;
struct OperationSlotDescription;

/// Where the camera sits when the local player watches the character: the
/// base part's two values, the view pose, an offset, the roll of the second
/// tilt value and the held item's two view answers.
struct CharacterViewRecord {
  int32_t ReactionIndex = 0;
  float ReactionTime = 0;
  engine::Vector3 Position;
  engine::Quaternion Rotation = engine::Quaternion::identity();
  engine::Vector3 Offset;
  engine::Quaternion Roll = engine::Quaternion::identity();
  engine::Ref<engine::Object> ItemViewA;
  engine::Ref<engine::Object> ItemViewB;
};

/// A full state of another character, decoded from the battle's snapshot
/// message: the pose always, the rest where the message carries it.
struct RemoteSnapshot {
  struct AnchorPart {
    int32_t AnchorId = 0;
    /// The raised point rather than the base point.
    bool Raised = false;
  };
  struct CountedItem {
    int32_t ConfigId = 0;
    int32_t Count = 0;
  };
  /// One entry of the item-state list: the item's config id and its state.
  struct ItemState {
    int32_t ConfigId = 0;
    int32_t Value = 0;
  };
  StateSnapshot Base;
  engine::Vector3 Position;
  engine::Vector3 Euler;
  std::optional<int32_t> PoseKind;
  std::optional<uint16_t> FirstItemId;
  std::optional<uint16_t> SecondItemId;
  std::optional<AnchorPart> Anchor;
  /// 0 alive, 1 downed, 2 dead.
  std::optional<int32_t> Life;
  std::optional<CountedItem> CountedA;
  std::optional<CountedItem> CountedB;
  /// Elements as decoded; each should hold an ItemState (another type is skipped).
  std::vector<std::any> ItemStates;
  bool Raised = false;
  IdPair DisplayPair;
};

/// One decoded item notice about another player (what the battle message
/// handlers hand the agent). Fields a kind does not use are ignored.
struct RemoteItemNotice {
  enum Kind : uint8_t {
    kRaised,       ///< Flag
    kUseStage,     ///< Slot, Value (the stage), optional Position and Euler
    kTarget,       ///< Slot
    kSignal,       ///< Slot, Value, Flag (the signal reaches the module only when set)
    kQuery,        ///< Slot, Value
    kEvent,        ///< Value (the active module)
    kWeaponEvent,  ///< Slot, Value (kind), Phase
    kBroadcast,
    kItemInUse,    ///< Slot
    kRopeDeploy,   ///< Slot, Mode, Position, Rotation
    kRopePlace,    ///< Slot, Index, Value (target id), Mode, Position, Rotation
    kRopeEnter,    ///< Slot, Index
    kRopeLeave,    ///< Slot, Index
    kRopeStage,    ///< Slot, Index, Value (the stage)
    kDevicePlaced, ///< Slot, Position, Rotation
    kDeviceStop,   ///< Slot
    kStationApproach,  ///< Slot, ObjectId
    kStationMount,     ///< Slot, ObjectId
    kStationLeave,     ///< Slot, ObjectId
    kStationUnlink,    ///< Slot
    kPlaceableAim,     ///< Slot, Flag (aiming), Position, Rotation
    kPlaceableDeploy,  ///< Slot, Position, Rotation
    kPlaceableRecall,  ///< Slot, ObjectId (the placed object; 0 or unknown: none)
    kKindCount
  };
  Kind NoticeKind = kBroadcast;
  uint16_t Slot = 0;
  int32_t Value = 0;
  int32_t Phase = 0;
  int32_t Mode = 0;
  int32_t Index = 0;
  bool Flag = false;
  uint64_t ObjectId = 0;
  std::optional<engine::Vector3> Position;
  std::optional<engine::Vector3> Euler;
  engine::Quaternion Rotation = engine::Quaternion::identity();
};

class RemoteCharacterAgent : public CharacterAgent, public IRemoteCharacter {
 public:
  // ---- the received relays (IRemoteCharacter): each goes into the agent's own operations ----
  /// Its position is the agent's own; the predicted one is where the last queued report leads.
  engine::Vector3 GetPosition() const override { return CharacterAgent::GetPosition(); }
  engine::Vector3 GetPredictedPosition() const override { return lastPosition_; }
  bool IsResyncPending() const override { return resyncPending_; }
  void SetResyncPending(bool pending) override { resyncPending_ = pending; }
  /// The character's held item changed (a relayed switch, the held-item report): that item's module is the
  /// one the character's actions reach from now on, as when its item in use changes.
  void OnItemSelected(uint16_t slotId) override { SelectHeldModule(slotId); }
  /// The pose report's last three values are the yaw, the pitch and the roll.
  void ApplyPoseReport(std::optional<float> x, std::optional<float> y, std::optional<float> z, std::optional<float> a,
                       std::optional<float> b, std::optional<float> c) override;
  /// The movement reports: the pair's first vector is the reported position (the aim stays the last
  /// recorded); each report becomes its queued pose entry.
  void ApplyMovement4(int32_t mode, engine::Vector3 first, engine::Vector3 second) override;
  void ApplyMovement6(engine::Vector3& first, engine::Vector3& second, engine::Vector3& extra) override;
  void ApplyMovement8(engine::Vector3& first, engine::Vector3& second, engine::Vector3& a, engine::Vector3& b,
                      engine::Vector3& c) override;
  void ApplyMovement10(uint32_t value, uint8_t byte, engine::Vector3 first, engine::Vector3 second, engine::Vector3 a,
                       engine::Vector3 b, float f, float g) override;
  void ApplyMovement12(int32_t mode, engine::Vector3 optionalVector, engine::Vector3 vector, float value) override;
  /// A reported motion state becomes the pose kind that takes it (an unknown state is logged and dropped).
  void ApplyMovement16(int32_t mode, engine::Vector3 first, engine::Vector3 second) override;
  void ApplyMovement14(int32_t mode, engine::Vector3 first, engine::Vector3 second, engine::Vector3 extra) override;
  void ApplyMovement18(engine::Vector3 first, engine::Vector3 second, engine::Vector3 a, engine::Vector3 b) override;
  void ApplyMovement30(uint32_t value, uint8_t byte) override;
  void SetByteState(uint8_t state) override;
  void ApplyByteValue(uint8_t value) override;
  void SetFlag(bool flag) override;
  void ApplyItemAction(uint16_t itemId, int32_t code) override;
  void ApplyPlacementValue(uint32_t value) override;
  void ApplyKeyLow32(uint32_t value) override;
  void AttachObject(battle::IWorldObject* object) override;
  void UndoPlacement(uint32_t value) override;
  void SetDisplayItems(IdPair pair, std::optional<uint32_t> value, std::optional<engine::Vector3> vector) override;
  void ApplyValueAndFlag(uint32_t value, bool flag) override;
  void ApplyValueWithFlag(uint32_t value, uint8_t flag) override;
  void ApplyItemPose(int32_t code, uint8_t slot, engine::Vector3 position, engine::Quaternion rotation) override;
  void ApplyItemLaunch(uint8_t b, uint8_t a, int32_t code, uint32_t value, engine::Vector3 position,
                       engine::Quaternion rotation) override;
  void ApplyIdBytes(uint8_t a, uint8_t b) override;
  void ApplyItemResult(uint8_t a, int32_t code, uint8_t b) override;
  /// A relayed strike: the held weapon's module hears it, and a hit shows its impact at the reported point.
  void ApplyShot(const net::NetVectorPairB& ray, const net::NetPose& pose, uint8_t a, uint8_t b) override;
  void ApplyIntValue(int32_t value) override;
  void ApplySignal() override;
  void ApplyIdParts(uint8_t a, uint8_t b) override;
  void ApplyIdValue(int32_t value, ecs::PackedId id) override;
  void ApplyValue(int32_t code) override;
  void ApplyStateFlag(bool flag) override;
  void ApplyActiveItem(uint16_t itemId) override;
  void ApplyItemSwitch(uint16_t itemId) override;
  void ApplyKindEightObject(battle::IWorldObject* object) override;
  void AttachKeyedObject(uint32_t value, battle::IItemObject* object) override;
  void ReleaseKeyedObject(ecs::PackedId id) override;
  battle::IItemObject* TakeObject(ecs::PackedId id, int32_t mode) override;
  void ApplyMoveUpdate(int32_t mode, const net::NetPoseDelta& delta, engine::Vector3 first,
                       engine::Vector3 second) override;
  void ApplyActionState(uint8_t code, battle::FloatPair& values) override;

  // ---- the item relays every agent takes (IAgentEquipment) ----
  /// A weapon state of the slot's item (its kind and phase) reaches the slot's module.
  void ApplyWeaponEvent(uint16_t slot, int32_t kind, int32_t phase) override;
  /// An item's report at a point: the use stage (the mode) with the first two vectors as position and angles.
  void ApplyItemVectors(uint16_t slot, int32_t mode, uint32_t extra, std::optional<engine::Vector3> a,
                        std::optional<engine::Vector3> b, std::optional<engine::Vector3> c,
                        std::optional<engine::Vector3> d) override;
  /// The slot's item set on an object: a station approaches it, or mounts it once the server took it;
  /// another module hears the object as its item's target.
  void ApplyItemTarget(uint16_t slot, ecs::PackedId object, bool taken) override;
  /// The held item let go of the object: a station leaves it; another module hears it as its target.
  void ApplyItemTargetId(ecs::PackedId object) override;

  // ---- the item target relay (227): the agent's own bookkeeping is the base's ----
  /// The item target's use shows as the timed-use action while it holds; it ends with the target.
  static constexpr uint8_t kTargetUseAction = 39;

  // ---- what the session's event routing asks of the agent ----
  /// A kill puts the character down (Die with the kind, the part and the position as the direction).
  void OnDeath(int32_t kind, int32_t part, int32_t a, int32_t b, engine::Vector3 position) override;
  /// Before a replay runs the kill again: the revival with what the kill took.
  void OnRevive(battle::ISceneItem* linkedObject, battle::IViewingProp* cameraAnchor,
                std::pair<uint16_t, uint16_t> itemPair, int32_t itemCount) override;
  /// The server's agent states: downed (from any downed form it stays), the second downed form, back to
  /// the main one, and up (crouching); another code is logged and ignored.
  void ApplyAgentState(int32_t code, int32_t value) override;
  /// The held weapon as the shot relays present it; null while the character holds no weapon.
  battle::IShotWeapon* GetShotWeapon() override;
  /// The full state the server sent (the answer to a resync request): applied, and the request settled.
  void ApplyFullState(const RemoteSnapshot& record);
  /// A relayed placement start reaches a placeable device's module as its deploy (the placement is the
  /// report's second position and angles); other modules take no notice here.
  void ApplyPlacement(uint32_t value, uint32_t optionalValue, engine::Vector3 firstPosition,
                      engine::Vector3 secondPosition, engine::Vector3 firstAngles, engine::Vector3 secondAngles,
                      std::optional<ecs::IdIndexPair> object) override;
  /// A placeable device's aim and recall reports as item notices (an unknown kind, or an aim without a
  /// placement, is logged and dropped).
  void ApplyPlaceableReport(uint16_t slot, int32_t kind, uint64_t objectId, std::optional<engine::Vector3> angles,
                            std::optional<engine::Vector3> position) override;
  static constexpr const char* kTypeName = "RemoteCharacterAgent";
  /// Seconds past now to which ClampPoseTimes lowers the pending pose times.
  static constexpr float kPoseResumeDelay = 0.15f;
  /// A queued entry falls due this long after it arrives (the two parts added in this order).
  static constexpr float kEntryDelayA = 0.125f;
  static constexpr float kEntryDelayB = 0.0625f;
  /// Pose kinds are 0 (none) to 29.
  static constexpr int32_t kPoseKindCount = 30;
  /// The kinds of a placeable device's report.
  static constexpr int32_t kPlaceableAiming = 1, kPlaceableAimEnded = 2, kPlaceableRecalled = 3;
  /// The item state codes of a sight switch relayed with an item id (192): to the second sight and back.
  static constexpr int32_t kSightOnCode = 101, kSightOffCode = 102;
  /// A device's three phases relayed with its item id (192): the deploy's and the operate's.
  static constexpr int32_t kDevicePhaseFirst = 701, kDevicePhaseLast = 703;
  static constexpr bool IsDevicePhase(int32_t code) { return code >= kDevicePhaseFirst && code <= kDevicePhaseLast; }
  /// The codes of 192 that are events of the active module rather than use stages.
  static constexpr bool IsItemEventCode(int32_t code) {
    return code == kSightOnCode || code == kSightOffCode || IsDevicePhase(code);
  }
  /// Whether the character at a point stands in a zone of a team other than `teamId`;
  /// installed at start-up by the battle's zones (false without a test).
  using TeamZoneTest = bool (*)(int32_t teamId, const engine::Vector3& point);
  static void SetTeamZoneTest(TeamZoneTest test);
  static TeamZoneTest GetTeamZoneTest();

  RemoteCharacterAgent();
  ~RemoteCharacterAgent() override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new RemoteCharacterAgent(*this));
  }

  // ---- the module table ----
  /// Makes a module of class T for the item; the agent owns it. The module
  /// files itself under its item's slot unless the slot is taken.
  template <class T, class... Args>
  T* MakeModule(Equipment& item, Args&&... args) {
    auto module = std::make_unique<T>(*this, item, std::forward<Args>(args)...);
    T* raw = module.get();
    owned_.push_back(std::move(module));
    return raw;
  }
  /// Adopts a module made elsewhere (the item classes' remote makers).
  RemoteEquipmentModule* AdoptModule(std::unique_ptr<RemoteEquipmentModule> module);
  /// Files a module under a slot; false (nothing changes) when the slot has one.
  bool RegisterModule(uint16_t slot, RemoteEquipmentModule* module);
  RemoteEquipmentModule* FindModule(uint16_t slot) const;
  /// The slot's module as T; null for none or another class (logged).
  template <class T>
  T* FindModuleAs(uint16_t slot, const char* what) const {
    RemoteEquipmentModule* m = FindModule(slot);
    T* typed = dynamic_cast<T*>(m);
    if (!typed) LogWrongModule(slot, what, m != nullptr);
    return typed;
  }
  const std::vector<std::pair<uint16_t, RemoteEquipmentModule*>>& GetModules() const { return table_; }
  RemoteEquipmentModule* GetActiveModule() const { return activeModule_; }
  void SetActiveModule(RemoteEquipmentModule* module) { activeModule_ = module; }
  /// The module of the character's item in use; none when it holds none.
  RemoteEquipmentModule* GetActiveItemModule() const;
  /// The modules of the character's items: the two loadout items by their
  /// class, the extra and the two entry items plain. Then the active module
  /// hears the current action. Once per character.
  void BuildModules();
  /// A module for an item handed over later, by its class; a missing item is logged.
  RemoteEquipmentModule* BuildModuleFor(Equipment* item);
  /// The slot's module; one is built for an item the player holds beyond the loadout (an entry's
  /// placeable device) at its first report. Null when the player holds nothing there.
  RemoteEquipmentModule* ModuleForHandedItem(uint16_t slot);
  /// The loadout items' modules by their class.
  void CreateLoadoutModules();
  /// Plain modules for the extra, the two entry and the three fixed items; the
  /// third fixed item's is the body-override module.
  void CreateFixedModules();
  /// Plain modules for the extra item and the second entry item (none without the item).
  RemoteEquipmentModule* CreateModuleA();
  RemoteEquipmentModule* CreateModuleB();
  /// A record-driven module for the record's item; the slot's module when it already has one.
  RemoteEquipmentModule* CreateRecordModule(const OperationSlotDescription& record);
  /// The loadout modules for the loadout items, else the item's module by its
  /// class (its slot's module when it has one); none (logged) without an item.
  RemoteEquipmentModule* GetModuleForRecord(const OperationSlotDescription& record);
  RemoteEquipmentModule* GetModuleForRecordA(const OperationSlotDescription& r) { return GetModuleForRecord(r); }
  RemoteEquipmentModule* GetModuleForRecordB(const OperationSlotDescription& r) { return GetModuleForRecord(r); }
  RemoteEquipmentModule* GetModuleForRecordC(const OperationSlotDescription& r) { return GetModuleForRecord(r); }
  RemoteEquipmentModule* GetLoadoutModule1() const { return loadoutModule1_; }
  void SetLoadoutModule1(RemoteEquipmentModule* m) { loadoutModule1_ = m; }
  RemoteEquipmentModule* GetLoadoutModule2() const { return loadoutModule2_; }
  void SetLoadoutModule2(RemoteEquipmentModule* m) { loadoutModule2_ = m; }
  RemoteEquipmentModule* GetAuxiliaryModule() const { return auxiliaryModule_; }
  void SetAuxiliaryModule(RemoteEquipmentModule* m) { auxiliaryModule_ = m; }
  RemoteEquipmentModule* GetLinkedDeviceModule() const { return linkedDeviceModule_; }
  void SetLinkedDeviceModule(RemoteEquipmentModule* m) { linkedDeviceModule_ = m; }
  RemoteEquipmentModule* GetBodyOverrideModule() const { return bodyOverrideModule_; }
  /// A plain module for an item that has none yet, kept as the auxiliary module.
  RemoteEquipmentModule* CreateAuxiliaryModule(Equipment* item);
  /// The module under the id's low 16 bits; none for 0 or less.
  RemoteEquipmentModule* GetModuleById(int32_t id) const;
  /// The body-override module when the override is set; else the second
  /// loadout module in body mode 2 when it exists, else the first.
  RemoteEquipmentModule* GetBodyModule() const;
  /// The module under the id when it is a T; a module of another class is
  /// logged with the characters' config ids, an unregistered id answers null quietly.
  template <class T>
  T* GetModuleOfType(int32_t id) const {
    RemoteEquipmentModule* m = GetModuleById(id);
    if (!m) return nullptr;
    T* typed = dynamic_cast<T*>(m);
    if (!typed) LogModuleOfOtherType(id, m);
    return typed;
  }

  // ---- the shared item timer and the pose times ----
  BattleTimer*& ItemTimer() { return itemTimer_; }
  void StopItemTimer();
  /// Switches to the item's swap pair taking at least the battle's minimum
  /// switch time: the timer waits what the switch itself does not take, then
  /// the switch plays and its end equips the pair and runs `done`. Answers the
  /// whole time; 0 (logged) for an item the character lacks, one of a loadout
  /// kind or a pair the switch rules call inconsistent.
  float BeginTimedSwitch(Equipment* item, std::function<void()> done = {});
  /// The switch time of a target pair from the held and the active item; none
  /// (logged) for a pair the switch rules call inconsistent.
  std::optional<float> GetSwitchDuration(const ItemPair& pair) const;
  /// Plays the switch toward the pair (or runs `done` at once, or holsters);
  /// false (logged, nothing played) for an inconsistent pair.
  bool SwitchItemThen(std::function<void()> done, const ItemPair& pair, std::optional<float> start);
  /// Equips the pair with the draw, lower or no animation the held and active items call for.
  void EquipPairAnimated(const ItemPair& pair);
  void EquipAnimated(Equipment* item) { EquipPairAnimated(GetSwapPair(item)); }
  /// The swap pair of the body module's item, animated or directly.
  void EquipBodyDefault();
  void EquipBodyDefaultDirect();
  /// The item under the id's low byte (of loadout kind 0) switched to in the timed way.
  void EquipByConfigTimed(int32_t id);
  /// The held item command, then the second item (0 for none).
  void SetEquipmentPair(const ItemPair& pair);
  void EquipSwapPair(Equipment* item) { SetEquipmentPair(GetSwapPair(item)); }
  void EquipPair(Equipment* first, Equipment* second) { SetEquipmentPair({first, second}); }
  /// The second item first (0 for none), then the held item.
  void SetItemIdsDirect(const ItemPair& pair);
  /// The module of the slot becomes the current module (none for an unknown slot).
  void SelectHeldModule(uint16_t slot);
  /// The module of the held item, when it is another, is hidden and its item
  /// put away; the current module's item is shown.
  void ChangeHeldItem(uint16_t slot);
  void SetActiveItem(Equipment* item);
  /// Back to the item the last timed switch took the hands from (the body's default item when
  /// it left none, or when that item is gone).
  void RestoreItem();
  /// Lowers each pending pose time to now + 0.15 when it is later.
  void ClampPoseTimes();
  /// ClampPoseTimes, then motion state 1 unless the body override is set.
  void ResetMotion();
  /// Pose kind 0 and each chosen pose time to positive infinity.
  void SuspendPoseTimes(bool position, bool rotation);
  /// Resuming is ClampPoseTimes; else pose kind 0 and both times suspended.
  void SetFollow(bool resume);
  /// How often the players' relayed state events suspended and resumed following, over the process.
  struct FollowTally {
    int suspended = 0;
    int resumed = 0;
  };
  static const FollowTally& GetFollowTally();
  /// The relayed deploy requests that named an anchored object (kind 8) to the agents, over the
  /// process, and how many of those objects the world held.
  struct AnchoredTally {
    int named = 0;
    int found = 0;
  };
  static const AnchoredTally& GetAnchoredTally();
  float GetPositionTime() const { return positionTime_; }
  float GetRotationTime() const { return rotationTime_; }
  void SetPoseTimes(float position, float rotation) {
    positionTime_ = position;
    rotationTime_ = rotation;
  }
  int32_t GetPoseCounter() const { return poseCounter_; }
  void SetPoseKind(int32_t kind) { poseCounter_ = kind; }
  const engine::Vector3& GetLastPosition() const { return lastPosition_; }
  void SetLastPosition(const engine::Vector3& p) { lastPosition_ = p; }
  const engine::Vector3& GetLastEuler() const { return lastEuler_; }
  void SetLastEuler(const engine::Vector3& e) { lastEuler_ = e; }

  // ---- the delayed queue of received poses ----
  /// A pose report: each present value replaces one part of the last
  /// recorded position or aim angles (yaw the y, pitch the x, roll the z).
  void EnqueuePose(std::optional<float> x, std::optional<float> y, std::optional<float> z, std::optional<float> yaw,
                   std::optional<float> pitch, std::optional<float> roll);
  /// A pose report that also sets the pose kind when due; a kind outside 0 to 29 is logged and dropped.
  void EnqueuePoseKind(int32_t kind, const engine::Vector3& position, const engine::Vector3& aimEuler);
  /// A blend record with its pose kind (0 to 29; another kind is logged and dropped).
  void EnqueueBlendSet(int32_t kind, const net::NetPoseDelta& record, const engine::Vector3& position,
                       const engine::Vector3& aimEuler);
  /// The motion state a blend record of this kind takes; -1 for none (kind 0).
  static int32_t BlendSetMotionState(int32_t kind);
  /// A move to the destination on the agent's own schedule, when due.
  void EnqueueTimedMove(const engine::Vector3& position, const engine::Vector3& aimEuler,
                        const engine::Vector3& destination);
  void EnqueueLeap(const engine::Vector3& position, const engine::Vector3& aimEuler, const engine::Vector3& destination,
                   const engine::Vector3& second, const engine::Vector3& third);
  /// Eight floats: a point, three unused, the yaw, the parameter. A type outside 1 to 4 is logged and dropped.
  void EnqueueRopeThrow(uint32_t value, int32_t type, const engine::Vector3& position, const engine::Vector3& aimEuler,
                        const std::array<float, 8>& floats);
  /// No pose is recorded; a state other than 9, 10, 11 and 50 is logged and dropped.
  void EnqueueRopeGrab(int32_t state, const std::array<float, 6>& floats, float yaw);
  /// Following stops at once, not when the entry falls due; no pose is recorded.
  void EnqueueRopePosture(int32_t state, float pitch, float yaw, float roll);
  void EnqueueRopeLeave(int32_t state, const engine::Vector3& position, const engine::Vector3& aimEuler,
                        const engine::Vector3& destination);
  void EnqueueRopeWindow(const engine::Vector3& position, const engine::Vector3& aimEuler,
                         const engine::Vector3& destination, const engine::Vector3& finalPoint);
  /// Stamps the entry with its due time and queues it (the agent disposes of it).
  void Push(IPoseEntry* entry);
  /// Once a frame: due entries apply oldest first; the first one not yet due begins and waits.
  void ProcessQueue();
  /// The motion state of the current pose kind, following resumed soon first.
  void ApplyPoseKind();
  size_t PendingPoseCount() const { return static_cast<size_t>(entries_.GetCount()); }
  IPoseEntry* GetCurrentEntry() const { return currentEntry_; }

  // ---- actions (the queued ones run when their entry falls due) ----
  static bool IsRopeThrowType(int32_t type) { return type >= 1 && type <= 4; }
  static bool IsRopeGrabState(int32_t state) { return state == 9 || state == 10 || state == 11 || state == 50; }
  void ApplyTimedMove(const engine::Vector3& destination);
  void ApplyLeap(const engine::Vector3& destination, const engine::Vector3& second, const engine::Vector3& third);
  void ApplyRopeThrow(uint32_t value, int32_t type, const engine::Vector3& point, float yaw, float parameter);
  void ApplyRopeGrab(int32_t state, const std::array<float, 6>& floats, float yaw);
  void ApplyRopePosture(int32_t state, float pitch, float yaw, float roll);
  void ApplyRopeLeave(int32_t state, const engine::Vector3& destination);
  void ApplyRopeWindow(const engine::Vector3& destination, const engine::Vector3& finalPoint);
  void ApplyBlendSet(const net::NetPoseDelta& record);
  /// base × Euler(−clamp(−pitch), clamp(yaw, ±90), 0) of the angles relative to base (wrapped to ±180).
  static engine::Quaternion ClampRopeAim(const engine::Quaternion& base, float min, float max, float pitch, float yaw,
                                         float roll);
  /// The base death, then the collider off, the timers' callbacks detached, the
  /// item timer stopped and the fourth fixed item selected.
  void Die(int32_t killer, int32_t second, const engine::Vector3& direction);
  void Revive(IdPair displayPair, int32_t lifeStage, battle::ISceneItem* linkedObject,
              engine::Ref<engine::Component> cameraAnchor);
  /// Onto the character's traversal anchor: the hands switch to the fifth
  /// fixed item while the body moves to the anchor, then the climb in.
  void EnterAnchor(int32_t value, bool top);
  /// Off the anchor of the id; an id unknown to the battle skips the blends (logged).
  void ExitAnchor(int32_t anchorId, bool top);
  void EnterDowned();
  void LeaveDowned();
  void SetMotionState46();
  void SetMotionState47();
  void SetMotionState3();
  void ApplySnapshot(const RemoteSnapshot& record);
  void PlayItemAction(int32_t variant);
  void SetWeaponRaised(bool raised);
  void PlayAction(uint8_t actionId, float a, float b);
  /// Another player's target is shown on its character as the timed-use action.
  void OnItemTargetChanged() override;
  /// Only 1 to 3 pass.
  void SetIntValue(int32_t value);
  void SetItemSlot(uint16_t id);
  void SetActiveItemSlot(uint16_t id);
  /// State 1, then the body's default item.
  void ResetStateAndItem();
  /// The auxiliary module's item: action 16, then put away 1.27 s later.
  void UseAuxiliaryItem();
  /// Reported values passed on as the character's value commands.
  void SetValueE(int32_t value);
  void SetValueF(int32_t value);
  /// Action 16 with the item in use's two phase times summed and its phase rate.
  void PlayItemConfigAction();

  // ---- item reports ----
  /// A placement at (position, Euler degrees) with the two objects and the
  /// record's list; the module under the id's low byte hears of it (nothing without one).
  void PlaceItemObject(int32_t id, const std::vector<std::any>* list, std::any a, std::any b,
                       const engine::Vector3& position, const engine::Vector3& euler);
  /// The module of the object's owner slot (the packed id's low 16 bits) hears of the object.
  void AttachItemObject(ecs::PackedId objectId, const std::any& object);
  /// Only a value reaches the module under the id's low byte.
  void ItemObjectValue(int32_t id, const std::any& value);
  /// The module's item becomes the held item, then the module raises it.
  void RaiseItemObject(int32_t id);
  /// The item's module plays its switch-out toward the item itself.
  void SwitchOutItem(Equipment* item);
  /// The linked device module hears of (target, type); then the kind is cleared and following stops.
  void LinkedDeviceReport(int32_t target, int32_t type);
  /// The module under the id, when it is activatable, is activated.
  void ActivateItem(int32_t id);
  /// The record-driven module under the id: its item becomes the item in use, then action A.
  void ItemActionA(int32_t a, int32_t id, const std::array<float, 7>& values);
  /// Action B at the pose, the position less the mount point's centre turned by the rotation.
  void ItemActionB(int32_t id, int32_t b, int32_t c, int32_t d, const engine::Vector3& position,
                   const engine::Quaternion& rotation);
  void ItemActionC(int32_t a, int32_t id);
  void ItemActionD(int32_t a, int32_t id);
  void ItemActionE(int32_t a, int32_t b, int32_t id);
  /// The module under the id's low byte, when it hears item-object reports.
  void ItemObjectA(int32_t id);
  void ItemObjectB(int32_t id);
  /// The item of the module under the object's owner slot answers about the object (nothing without one).
  std::any ItemObjectQuery(const battle::IItemObject& object) const;
  std::any ItemObjectQuery2(const battle::IItemObject& object, int32_t value) const;

  // ---- body capsule ----
  /// The capsule by motion state: the crawl space's centre offset, the height by posture.
  void UpdateCapsule();
  float GetCapsuleHeight() const { return capsuleHeight_; }
  void SetCapsuleHeight(float h);
  float GetCapsuleCentreZ() const { return capsuleCentreZ_; }
  /// Touches the collider only when z differs from the stored value.
  void SetCapsuleCentreZ(float z);
  engine::CapsuleCollider* GetBodyCapsule() const { return capsule_; }
  void SetBodyCapsule(engine::CapsuleCollider* capsule) { capsule_ = capsule; }

  // ---- view ----
  /// Fills the record for a camera that watches this character.
  void GetViewPose(CharacterViewRecord& record);
  /// The battle camera watching this character sits where its view record says.
  void FillCameraPose(battle::CameraPose& pose) override;
  /// Eases the next view poses in from the record's pose over the settings' transition time.
  engine::Vector3 GetViewValue() const;
  int32_t GetCharacterInt() const;
  void SetCharacterInt(int32_t value);
  void SetDisplayPair(IdPair pair);
  /// The agent's transform to the character's position.
  void SyncTransform();
  /// The current motion state's height at once.
  void ReapplyStateHeight();

  // ---- queries ----
  /// False while blocked; else the battle's team-zone test for the character's team and position.
  bool IsInTeamZone() const;
  /// Whether the character's buffs hold an active blocking effect.
  bool HasBlockingBuff() const;
  /// Whether the character's attribute is not 0.
  bool HasAttribute(int32_t id) const;
  /// The item in use is a linked weapon in mode 1 and the character's weight is at least 1.
  bool IsAimingLinkedWeapon() const;
  /// False while blocked; else whether attribute 26 or 7 is set.
  bool HasSpecialVision() const;
  /// The active module hears the current action; nothing without one.
  void NotifyCurrentModule();

  // ---- received data ----
  /// Hands an item notice to the module it names (see RemoteItemNotice).
  void Dispatch(const RemoteItemNotice& notice);
  /// A received item effect: mode 2 on a selected item with an effect row
  /// (ConfigTable91) plays it at the pose through a submitted command.
  void OnItemEffect(int32_t mode, int32_t kind, const net::NetVector3& position, const net::NetQuaternion& rotation);

  /// Blends, timers, then the item timer and the pose commands that are due.
  void TickAgent() override;
  /// Switched on (the session shows the agent's object, or starts it while shown): the
  /// state height, the held item's module, and the item-in-use and motion-state reactions.
  void Enable();
  /// Switched off (the object hidden or going): the two reactions are removed.
  void Disable();
  bool IsEnabled() const { return enabled_; }
  void OnEnable() override { Enable(); }
  void OnDisable() override { Disable(); }

 protected:
  RemoteCharacterAgent(const RemoteCharacterAgent& other);
  void OnReady() override;
  void OnReleasing() override;

 private:
  void LogWrongModule(uint16_t slot, const char* what, bool found) const;
  void LogModuleOfOtherType(int32_t id, const RemoteEquipmentModule* module) const;
  void OnMotionStateChanged(const int32_t&) { UpdateCapsule(); }
  /// Clears the kind and suspends both follows.
  void HoldFollow() { SuspendPoseTimes(true, true); }
  void SetMotion(int32_t state);
  const ITraversalAnchor* FindAnchor(int32_t id) const;
  void OnActionChanged();
  void OnItemInUseChanged();
  RemoteEquipmentModule* ModuleForNotice(uint16_t slot, const char* what) const;
  RemoteRecordModule* RecordModule(int32_t id, const char* what) const;
  /// The slot's module, or a new plain one; none without the item.
  RemoteEquipmentModule* PlainModuleFor(Equipment* item);
  /// The item of the module under the object's owner slot, as an object source; none (logged) otherwise.
  const IItemObjectSource* ObjectSourceFor(const battle::IItemObject& object) const;

  std::vector<std::pair<uint16_t, RemoteEquipmentModule*>> table_;
  std::vector<std::unique_ptr<RemoteEquipmentModule>> owned_;
  RemoteEquipmentModule* activeModule_ = nullptr;
  Equipment* shownItem_ = nullptr;
  BattleTimer* itemTimer_ = nullptr;
  /// The item the last timed switch took the hands from, by slot; 0 for none.
  uint16_t switchedFromSlot_ = 0;
  void DisposeEntries();
  /// A kind of 0 to 29; another is logged as dropped.
  bool AcceptPoseKind(int32_t kind, const char* what) const;

  float positionTime_ = -1;
  float rotationTime_ = -1;
  engine::Vector3 lastPosition_;
  engine::Vector3 lastEuler_;
  int32_t poseCounter_ = 0;
  RingBuffer<IPoseEntry*> entries_;
  IPoseEntry* currentEntry_ = nullptr;
  bool built_ = false;
  bool subscribed_ = false;
  bool enabled_ = false;
  RemoteEquipmentModule* loadoutModule1_ = nullptr;
  RemoteEquipmentModule* loadoutModule2_ = nullptr;
  RemoteEquipmentModule* linkedDeviceModule_ = nullptr;
  RemoteEquipmentModule* auxiliaryModule_ = nullptr;
  RemoteEquipmentModule* bodyOverrideModule_ = nullptr;
  engine::CapsuleCollider* capsule_ = nullptr;
  float capsuleCentreZ_ = 0;
  float capsuleHeight_ = 0;
  /// The auxiliary item's put-away; cancelled when the agent goes.
  battle::DelayedCall::Handle auxiliaryHandle_;
  bool resyncPending_ = false;
  std::unique_ptr<battle::IShotWeapon> shotWeapon_;
};

}  // namespace kestrel::character

namespace kestrel::net {
struct CharacterStateData;
}

namespace kestrel::character {
/// Another player's full state as the battle's state record carries it (the local player's reading of
/// the same record: the pose, the kind, the hand pair, the life value, the counted items, the display
/// pair, the traversal and anchor parts, the item states).
RemoteSnapshot RemoteSnapshotFromState(const net::CharacterStateData& state);
/// What the battle's state message installs for other players: the remote agent applies the full state
/// and its resync request is settled; another agent is logged.
void ApplyRemoteCharacterState(battle::IBattleAgent& agent, const net::CharacterStateData& state);
}  // namespace kestrel::character
