#pragma once
// The agent of the local player's character: input drives it. This is its
// start-up, its mode value, its down entry and what its item controllers
// read of it: the controllers by slot, the held one, the pending switch and
// its deadline, the state driving a timed switch, the input phase; the input
// handling and the switching steps grow here.

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "battle/context/ChargeNotices.h"
#include "battle/context/ContextEvent.h"
#include "battle/ports/PanelStates.h"
#include "character/ObjectIdAllocator.h"
#include "character/RequestChannelSet.h"
#include "character/core/CharacterAgent.h"
#include "character/movement/MovementReports.h"
#include "character/movement/MovementWorld.h"
#include "ecs/PackedId.h"
#include "engine/Camera.h"
#include "settings/BattleSettings.h"

struct lua_State;

namespace kestrel::config {
class WeaponRow;
}

namespace kestrel::engine {
class CharacterController;
class Collider;
struct ControllerColliderHit;
}

namespace kestrel::character {

class ActionState;
class AgentOperation;
class BattleTimer;
class ILookCandidate;
class IOperationSource;
class MovementState;
class MovementStateMachine;
class SensorListener;
struct MovementStates;
class EquipmentController;
class TimedOperation;

/// What the item bindings ask of the agent's movement state (the movement
/// machine grows in the agent; without one nothing is refused).
class IMovementState {
 public:
  virtual ~IMovementState() = default;
  /// Whether the item state may follow this movement state.
  virtual bool AcceptsNext(const ActionState& next) const = 0;
  virtual bool AllowsAction(int32_t actionId) const = 0;
};

class LocalCharacterAgent : public CharacterAgent {
 public:
  static constexpr const char* kTypeName = "LocalCharacterAgent";
  /// The config id of the fixed item the character holds while down (fixed items are named by their equipment ids 3, 4, 5).
  static constexpr int32_t kDownItemConfigId = 4;

  /// Two controllers of a switch (the second may be none), and what runs once the switch is done.
  struct ControllerPair {
    EquipmentController* First = nullptr;
    EquipmentController* Second = nullptr;
    std::function<void()> Callback;
  };
  /// Where a switch takes the hands: from the previous item to the target;
  /// `Keep` leaves the item in use as it is.
  struct SwitchTarget {
    Equipment* Previous = nullptr;
    Equipment* Target = nullptr;
    bool Keep = false;
  };

  LocalCharacterAgent();
  ~LocalCharacterAgent() override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new LocalCharacterAgent(*this));
  }

  /// The requesters asking the local character for something, per channel; promoted at the end of each tick.
  IRequestChannelSet& GetRequestChannels() { return channels_; }
  static constexpr int kActionChannel = 6;
  static constexpr int kRemoteViewChannel = 9;
  /// Adds (or removes) a requester of the action button (channel 6) or the remote-view button (channel 9).
  void SetChannelRequest(IChannelRequester* requester, bool on);
  void SetChannel9Request(IChannelRequester* requester, bool on);
  /// The frame: UpdateFrame, then LateTick (nothing while the update is suspended).
  void TickAgent() override;
  /// Input steps, the movement states, the agent operations, the action
  /// input (which resolves the request channels), then the reports.
  void UpdateFrame();
  /// The base frame, the operations' late step, the aim blend and the lean;
  /// then, unless focused elsewhere or on a planar traversal, gravity and the reports.
  void LateTick();
  /// The late step of every controller, after the frame's input and switches.
  void LateTickControllers();
  std::vector<std::string> DescribeControllers() const override;
  /// The frames whose update ran (not counting suspended or released ones).
  uint64_t GetFrameCount() const { return frames_; }

  bool HasDisablingEffect() const override;
  float GetDisablingEffectStart() const override;
  /// The weaker of the two screen conditions: the character is slowed (and not blocked).
  virtual bool HasSlowingEffect() const;
  uint16_t GetHeldItemSlot() const override;

  // ---- surroundings, hints and presentation (character/local_agent/LocalAgentSurroundings.cpp) ----
  /// Reference-counted hints: the first reference shows the hint, the last release hides it; ids of 0 or
  /// less are ignored, releasing an id not shown is logged and changes nothing.
  void ShowHintRef(int32_t id);
  void HideHintRef(int32_t id);
  int32_t GetHintRefCount(int32_t id) const;
  /// The hint an owner (a scene object) asks for; 0 releases the owner's hint.
  void SetOwnerHint(const void* owner, int32_t id);
  /// The context hint: the old one hidden, the new one shown, on change only (0 none).
  void SetContextHint(int32_t id);
  int32_t GetContextHint() const { return currentContextHint_; }
  /// Every frame: the context hint the character's buffs ask for (the first buff of their state-value list).
  void UpdateContextHint();
  static constexpr int32_t kDisabledActionHint = 11403;
  /// Under a disabling effect: shows its hint, reports the blocked action (142: the target, the action's item
  /// slot, kind 2) and answers true; else false and nothing is sent.
  bool TryReportDisabledAction(int32_t action, uint64_t target);
  /// Whether the character stands under cover: the installed query at the position raised by 0.1 (none
  /// installed: never), measured after every move while the test is on; false while it is off.
  using CoverQuery = std::function<bool(const engine::Vector3&)>;
  static void SetCoverQuery(CoverQuery query);
  void UpdateCoverTest();
  bool IsUnderCover() const { return coverTestEnabled_ && isUnderCover_; }
  /// Measures at once when switched on.
  void SetCoverTestEnabled(bool on);
  static constexpr float kCoverProbeRaise = 0.1f;
  /// The character's attribute is not 0.
  bool HasAttribute(int32_t id) const;
  // Small queries the interface and the item code read.
  float GetPitchMin() const { return lookLimits_.x; }
  float GetPitchMax() const { return lookLimits_.y; }
  bool IsNotBusy() const { return !IsHeldItemBusy(); }
  /// The planar move speed of the last ground move.
  float GetCharacterSpeed() const { return moveSpeed_; }
  /// The hint value the character's buffs ask for (the first of their state-value list; 0 none).
  int32_t GetBuffHintValue() const;
  bool IsAimFullyRaised() const { return GetAimBlend() >= 1; }
  static bool AlwaysTrue() { return true; }
  EquipmentController* HeldControllerQuery() const { return held_; }
  /// The frame's view flag step on its own: shown unless the held state hides it.
  void RefreshViewBoolParam() { SetViewBoolParam(!HeldHidesViewFlag()); }
  /// The display pair with the message's mode and extra position, handed whole to the character.
  void SetDisplayPairWithMode(int32_t first, int32_t second, std::optional<int32_t> mode,
                              std::optional<engine::Vector3> extra);
  /// The posture cue of the battle context (kind 2, command 8, notice 18, 1.5 s).
  void RaiseBattleCue() { PostPostureNotice(); }
  /// The controller the agent keeps for the item (none without one or for none).
  EquipmentController* GetSlotControllerFor(const Equipment* item) const;
  /// At start: the loadout items' controllers as the slot controllers; when the side of the body mode holds a
  /// stand-in item, its controller becomes the pending switch; then the hand mode from the held item.
  void CacheSlotControllers();
  /// Once, before the first frame: the loadout and fixed items without a controller get the one of
  /// their kind (a controller made for a slot before is kept), then the slot controllers are cached.
  void EnsureItemControllers();
  // ---- the trigger sensor and the ground (character/local_agent/LocalAgentSurroundings.cpp) ----
  /// What the sensor holds: the sensed collider or owning object, the component found for it.
  struct SensedEntry {
    engine::Ref<engine::Object> key;
    engine::Ref<engine::Component> component;
    const void* keyAddress = nullptr;
  };
  /// At set-up: the sensor host under the agent's transform is registered, given the eleven probe points
  /// (x = the movement settings' ProbeRadius) and its enter and leave events; nothing without a host.
  void SetUpSensor();
  /// First kind: the collider's scene-object view (operable ones broadcast as event 58, 64 on leave), the
  /// owning object's traversal anchor (none: logged, skipped) and obstacle; the listeners hear of the enter
  /// and of the leave alike (not of a collider already gone).
  void OnSensedEnter(engine::Collider& collider);
  void OnSensedLeave(engine::Collider& collider);
  /// Second kind: the owning object's scene-object view.
  void OnSensedEnterB(engine::Collider& collider);
  void OnSensedLeaveB(engine::Collider& collider);
  const std::vector<SensedEntry>& GetNearbyColliders() const { return nearbyColliders_; }
  const std::vector<SensedEntry>& GetNearbyObjectsA() const { return nearbyObjectsA_; }
  const std::vector<SensedEntry>& GetNearbyObjectsB() const { return nearbyObjectsB_; }
  const std::vector<SensedEntry>& GetNearbyObjectsC() const { return nearbyObjectsC_; }
  /// Every listener's late step, from the late update.
  void TickSensorListenersLate();
  /// The sensed traversal anchors that are still alive, in the order sensed.
  std::vector<const ITraversalAnchor*> GetSensedAnchors() const;
  static constexpr int32_t kOperableSensedEvent = 58;
  static constexpr int32_t kOperableLeftEvent = 64;
  /// The ground under the character: the surface kind while an override holds, and the default for a
  /// surface that names none.
  static constexpr int32_t kOverrideSurfaceKind = 31;
  static constexpr int32_t kDefaultSurfaceKind = 33;
  /// The tags of colliders that count as ground.
  static constexpr const char* kGroundTags[2] = {"Ground", "Floor"};
  /// The controller's hit report: a new ground collider below a moving character sets and sends its kind
  /// (only saved while an override holds).
  void OnControllerHit(const engine::ControllerColliderHit& hit);
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override { OnControllerHit(hit); }
  void EnterSurfaceOverride();
  void LeaveSurfaceOverride();
  bool IsSurfaceOverrideActive() const { return surfaceOverrideActive_; }
  int32_t GetSavedSurfaceKind() const { return savedSurfaceKind_; }
  const engine::Ref<engine::Collider>& GetLastGroundCollider() const { return lastGroundCollider_; }
  /// Whether the character stands in a zone of its own team (the installed zone test; never while blocked).
  bool IsInOwnTeamZone() const;
  using OwnTeamZoneTest = std::function<bool(int32_t teamId, const engine::Vector3& point)>;
  /// The battle's own-team zone test (character/local_agent/LocalAgentBattleHooks.cpp; installed at start-up).
  static void SetOwnTeamZoneTest(OwnTeamZoneTest test);
  static const OwnTeamZoneTest& GetOwnTeamZoneTest();
  /// The held state hides the view flag (no without a held state).
  bool HeldHidesViewFlag() const;
  /// Published only on change.
  void SetViewIntParam(int32_t value);
  void SetViewBoolParam(bool value);
  int32_t GetViewIntParam() const { return viewIntParam_; }
  bool GetViewBoolParam() const { return viewBoolParam_; }
  /// The presentation events of the agent: the int and bool view values, and the shot-on-target flag (false on target).
  battle::ContextEvent<int32_t> ViewIntChanged;
  battle::ContextEvent<bool> ViewBoolChanged;
  battle::ContextEvent<bool> ShotOnTargetChanged;
  /// The server placed the character's device at a registered anchor (its id).
  battle::ContextEvent<int32_t> AnchorPlacement;
  void OnShotOnTarget();
  void OnShotOffTarget();
  /// Item messages for an item: kinds 2 and 3 hand the item's controller input phase 23 (the second
  /// form: 1 and 4 do nothing, any other kind is logged and ignored).
  void ForwardToItem(uint16_t slotId, int32_t value, const std::any& object) override;
  void ForwardToItemB(uint16_t slotId, int32_t value, const std::any& object) override;
  /// An item message the item did not handle: logged, then input phase 23 to its controller.
  void OnItemEventFailed(uint16_t slotId, const std::string& data, bool handled);
  /// Input phase 24 to the held controller.
  void OnHeldItemEvent();
  /// The battle relays' item hooks (character/local_agent/LocalAgentBattleHooks.cpp): the weapon event is the
  /// first item event, the item vectors the second (their data an ItemEventVectors), the item target's answer
  /// the failed-event check (the object id as its data), the target id's answer the held-item event.
  void ApplyWeaponEvent(uint16_t slotId, int32_t kind, int32_t data) override;
  void ApplyItemVectors(uint16_t slotId, int32_t kind, uint32_t extra, std::optional<engine::Vector3> a,
                        std::optional<engine::Vector3> b, std::optional<engine::Vector3> c,
                        std::optional<engine::Vector3> d) override;
  void ApplyItemTarget(uint16_t slotId, ecs::PackedId object, bool handled) override;
  void ApplyItemTargetId(ecs::PackedId object) override;
  // ---- state snapshot (character/local_agent/LocalAgentSnapshot.cpp) ----
  /// The server's full state of the local character, as decoded from its message.
  struct Snapshot {
    struct ItemState {
      int32_t ConfigId = 0;
      int32_t Value = 0;
    };
    /// The anchor part: the character is on its current traversal anchor, at its second end point when set.
    struct AnchorPart {
      bool SecondEnd = false;
    };
    /// Without the lean, the hint and the view reset at the end.
    bool isPartial = false;
    engine::Vector3 position;
    engine::Vector3 euler;
    std::optional<int32_t> itemIdA, itemIdB;
    int32_t itemValueA = 0, itemValueB = 0;
    IdPair displayPair;
    std::optional<uint16_t> pairFirstItemId, pairSecondItemId;
    /// 0 alive, 1 nothing to do, 2 dead.
    uint8_t lifeState = 1;
    /// The movement-state kind, 0 to 29.
    uint8_t kind = 0;
    /// 1 upright, 2 left, 3 right.
    uint8_t lean = 1;
    /// The traversal and anchor-id parts the base applies.
    StateSnapshot base;
    std::optional<AnchorPart> anchor;
    /// Each should hold an ItemState; another type is logged and skipped.
    std::vector<std::any> itemStates;
  };
  static constexpr int32_t kSnapshotKinds = 30;
  static constexpr int32_t kSnapshotHint = 11200;
  /// Puts the character into the received state through the commander and the command facade: the pose, the
  /// movement state of the kind, the pair in the hands, the life state, the item values and states, the lean.
  /// A kind of 30 or more is logged and the snapshot dropped.
  void ApplyStateSnapshot(const Snapshot& snapshot);
  using CharacterAgent::ApplyStateSnapshot;
  /// A snapshot's life state 2 (dead): with true and a zero vector, after the life stage.
  battle::ContextEvent<bool, engine::Vector3> DeadStateApplied;
  // ---- charge timers and forwarding (character/local_agent/LocalAgentCharges.cpp) ----
  /// The server's notice of a charge: groups A (kind 0) and C (kind 1) for the
  /// character named first, B and D for the one named second.
  using ChargeNotice = battle::ChargeNotice;
  /// At set-up: OnChargeNotice hears the battle context's charge event (once; nothing outside a battle).
  void SubscribeChargeNotices();
  void UnsubscribeChargeNotices();
  /// The group's total and remaining time become milliseconds / 1000 + 0.1 s; a kind other than 0 and 1 is logged.
  void OnChargeNotice(const ChargeNotice& notice);
  /// Every counting group runs down; below 0 its count ends (the last remaining time stays).
  void TickChargeTimers();
  /// Group 0 to 3 (A to D): remaining / total (0 before any notice), and the count.
  float GetChargeRatio(int group) const;
  int32_t GetChargeCount(int group) const;
  float GetChargeRatioA() const { return GetChargeRatio(0); }
  float GetChargeRatioB() const { return GetChargeRatio(1); }
  float GetChargeRatioC() const { return GetChargeRatio(2); }
  float GetChargeRatioD() const { return GetChargeRatio(3); }
  int32_t GetChargeCountA() const { return GetChargeCount(0); }
  int32_t GetChargeCountB() const { return GetChargeCount(1); }
  int32_t GetChargeCountC() const { return GetChargeCount(2); }
  int32_t GetChargeCountD() const { return GetChargeCount(3); }
  /// The input phase to the controller of the item; an unknown item is logged.
  void ForwardInputPhase(uint16_t slotId, int32_t phase, const std::any& argument = {});
  /// The script calls: the loadout key of the slot, only when its controller exists and can be used now.
  void RequestSelectLoadout1();
  void RequestSelectLoadout2();
  /// Server notices for a counted item (the drone): ready, one more, the countdown (start, quiet); for a mode
  /// item: its spawn slot's stage. A controller of another class, or none, is logged and nothing changes.
  void ForwardItemReady(uint16_t slotId);
  /// The server's answer to an item's use, and the end of its use: to the item's controller, one whose use the
  /// server confirms (ItemUseController); false without a controller of the item, and one of another class is
  /// logged and changes nothing.
  bool ApplyItemUseResult(uint16_t itemId, bool accepted, bool announce) override;
  bool ConsumeItem(uint16_t itemId) override;
  /// The server released an object of the item: its controller hears of it when it listens for
  /// that; false (and logged) without a controller of the item.
  bool NotifyItemReleased(uint16_t slot) override;
  void ForwardItemCount(uint16_t slotId);
  void ForwardItemCharge(uint16_t slotId, bool start, int32_t quiet);
  void ForwardItemMode(int32_t first, int32_t second, uint16_t slotId);
  /// The session's three-value event for the local agent: the mode item's stage (`ForwardItemMode`).
  void SetAgentTarget(int32_t first, int32_t second, int32_t slotId) override;
  /// Window A (B when `second`) of the controller of the item row's (ConfigTable77) equipment slot: (session
  /// time + offset - duration, session time + offset); each missing step is logged and gives (0, 0).
  engine::Vector2 SetItemWindow(bool second, int32_t rowId, float duration, float offset);
  /// The battle messages' window calls.
  void SetItemWindowA(int32_t rowId, float duration, float offset) override {
    SetItemWindow(false, rowId, duration, offset);
  }
  void SetItemWindowB(int32_t rowId, float duration, float offset) override {
    SetItemWindow(true, rowId, duration, offset);
  }
  /// What a battle message tells the listeners about an item.
  battle::ContextEvent<int32_t> ItemNotice;
  void RaiseItemNotice(int32_t value) { ItemNotice.Raise(value); }
  /// The value to the current movement state.
  void ForwardToMoveState(int32_t value);
  /// Only in the planar traversal, which must allow the item switch.
  bool CanUseFromCurrentMoveState() const;
  /// Message 92: the object's id and the character's position.
  void SendObjectPosition(ecs::PackedId objectId);
  /// Attribute 15 (1 when unset) is 0.
  bool IsAttribute15Zero() const;
  /// The equipment row's slot id; 0 (logged) without a row.
  static int32_t GetItemSlotId(int32_t equipmentId);
  /// The team of the character's spawn (the character's own without one).
  int32_t GetTeamId() const;
  /// The controller set up beside the slots for the remote view.
  EquipmentController* GetAuxiliaryController() const { return auxiliaryController_; }
  void SetAuxiliaryController(EquipmentController* controller) { auxiliaryController_ = controller; }
  /// What equipment controller code keeps on the agent for its item (this class only stores it).
  const std::any& GetLinkedObjectRef() const { return linkedObject_; }
  void SetLinkedObjectRef(std::any object) { linkedObject_ = std::move(object); }
  // ---- listener slots and channels (character/local_agent/LocalAgentListeners.cpp) ----
  /// Sizes the listener slots to the character's entries (one slot per entry index), then the base: each
  /// entry introduces itself and its factory fills its slot.
  void NotifyAttached() override;
  size_t GetSensorListenerCount() const { return sensorListeners_.size(); }
  /// None for an empty slot or an index outside the slots.
  SensorListener* GetSensorListener(int32_t index) const;
  /// The agent keeps the listener in its slot; an index outside the slots is logged and the listener dropped (none returned).
  SensorListener* StoreListener(int32_t index, std::unique_ptr<SensorListener> listener);
  /// Channel `index` gets the requester only for the panel's indexes 0 to 4.
  void RegisterInChannel(int32_t index, IChannelRequester* requester);
  void AddChannelRequester(int32_t channel, IChannelRequester* requester) { channels_.Add(requester, channel); }
  void RemoveChannelRequester(int32_t channel, IChannelRequester* requester) { channels_.Remove(requester, channel); }
  IChannelRequester* GetChannelRequester(int32_t channel) const { return channels_.GetFirst(channel); }
  void SetChannelRequest7(IChannelRequester* requester, bool on) { SetOnChannel(7, requester, on); }
  void SetChannelRequest8(IChannelRequester* requester, bool on) { SetOnChannel(8, requester, on); }
  void SetChannelRequest9(IChannelRequester* requester, bool on) { SetChannel9Request(requester, on); }
  /// Every frame: each stored listener's tick, in slot order.
  void UpdateListeners();
  /// Every frame after the listeners: the held controller's update, the pending-switch check of the item in
  /// use's controller, then every controller's agent update (in registration order).
  void UpdateControllers();
  /// After a state snapshot is applied: every controller hears it (in registration order).
  void NotifySnapshotApplied();
  // The listener factories: each entry component of the character introduces itself (the visit of its kind)
  // and its listener fills the entry's slot. Chosen per kind: 0 auxiliary, 1 kind 9003, 2 extra item,
  // 3 passive, 4 mode, 5/7/8 slot A/B/E, 6 another item's.
  void VisitA(CharacterComponent& c) override { CreateAuxiliaryListener(c); }
  void VisitB(CharacterComponent& c) override { CreateListener9003(c); }
  void VisitC(CharacterComponent& c) override { CreateExtraItemListener(c); }
  void VisitD(CharacterComponent& c) override { CreatePassiveListener(c); }
  void VisitE(CharacterComponent& c) override { CreateModeListener(c); }
  void VisitF(CharacterComponent& c) override { CreateSlotListenerA(c); }
  void VisitG(CharacterComponent& c) override { CreateListenerF(c); }
  void VisitH(CharacterComponent& c) override { CreateSlotListenerB(c); }
  void VisitI(CharacterComponent& c) override { CreateSlotListenerE(c); }
  /// Each returns the stored listener (none when its slot or item is missing, logged).
  SensorListener* CreateExtraItemListener(const CharacterComponent& record);
  SensorListener* CreateSlotListenerA(const CharacterComponent& record) { return CreateSlotListener(record, 0); }
  SensorListener* CreateSlotListenerB(const CharacterComponent& record) { return CreateSlotListener(record, 1); }
  SensorListener* CreateSlotListenerE(const CharacterComponent& record) { return CreateSlotListener(record, 2); }
  SensorListener* CreateAuxiliaryListener(const CharacterComponent& record);
  SensorListener* CreateListenerF(const CharacterComponent& record);
  SensorListener* CreatePassiveListener(const CharacterComponent& record);
  SensorListener* CreateListener9003(const CharacterComponent& record);
  SensorListener* CreateModeListener(const CharacterComponent& record);
  /// A record's slot: its entry's index (-1 without an entry); its item: the one it keeps, else the
  /// character's item of its kind (entry items A and B, the extra item).
  static int32_t RecordIndex(const CharacterComponent& record);
  static Equipment* RecordItem(const CharacterComponent& record);
  /// The scene-item interaction (the base links phases 1 and 2, unlinks the linked one otherwise); phases 3
  /// and 4 with both flags also give the held controller input phase 17.
  void InteractWithItem(battle::ISceneItem* item, int state, bool release, bool linked) override {
    OnLinkedObjectPhase(item, state, release, linked);
  }
  void OnLinkedObjectPhase(battle::ISceneItem* item, int32_t phase, bool release, bool linked);
  /// The viewing-prop interaction (the base sets the camera anchor in phases 1 and 2, clears it otherwise when
  /// it is the current one); phase 3 with the flag also gives the held controller input phase 17.
  void InteractWithProp(battle::IViewingProp* prop, int state, int /*previous*/, bool release) override {
    OnCameraAnchorPhase(prop, state, release);
  }
  void OnCameraAnchorPhase(battle::IViewingProp* prop, int32_t phase, bool release);
  static constexpr int32_t kInteractionPhase = 17;
  /// The battle's local agent, when it is one of these.
  static LocalCharacterAgent* GetLocal();
  /// The calls the scripts make, under the class's name (the loadout keys of the battle's local agent).
  static void OpenScripts(lua_State* L);
  static constexpr int32_t kItemEventPhase = 23;
  static constexpr int32_t kHeldItemEventPhase = 24;
  // ---- movement reports: each fills its report and makes it the pending one ----
  MovementReports& GetReports() { return *reports_; }
  MovementReport* GetPendingReport() const { return reports_->GetPending(); }
  void QueueStateReport(int32_t code);
  void QueueClimbReport(const engine::Vector3& target);
  void QueueVaultReport(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2);
  void QueueRopeReport(const engine::Vector3& attachPoint, const engine::Vector3& throwPoint, float height, float yaw,
                       int32_t kind, int32_t groupId);
  void QueueRopeEntryReport(const engine::Vector3& a, const engine::Vector3& b, int32_t motion, float yaw);
  void QueueRopeExitReport(const engine::Vector3& point, int32_t motion);
  void QueueRopeFlipReport(int32_t motion);
  void QueueWindowEntryReport(int32_t ropeId, const engine::Vector3& point, const engine::Vector3& secondPoint,
                              int32_t motion);
  void QueueWindowEntryFinalReport(float duration, const engine::Vector3& start, const engine::Quaternion& a,
                                   const engine::Quaternion& b, const engine::Vector3& velocity, int32_t kind,
                                   const std::array<float, 4>& aim);
  void QueueIntPairReport(int32_t a, int32_t b);
  void QueuePointValueReport(const engine::Vector3& point, int32_t number, float value);
  void QueueIntReport(int32_t value);
  /// The pose report: at most one per 0.125 s of unscaled time, with only the
  /// position and look components that moved by 0.01 or more; false when nothing went.
  bool SendPoseReport();
  /// The pose report now, whatever the time since the last one.
  void ForcePoseReport();
  /// The last sent values from the character (y raised by 0.5, so the first report carries it).
  void ResetPoseBaseline();

  // ---- movement states (character/local_agent/LocalAgentMovement.cpp) ----
  /// Makes the machine and the 25 states once and enters standing with its report.
  void CreateMovementStates();
  /// None before CreateMovementStates.
  MovementStates* GetMovement() const { return movement_.get(); }
  MovementState* GetCurrentMovementState() const;
  /// The scene sources the movement states search (none set: nothing found).
  MovementWorld& GetMovementWorld() { return world_; }
  /// The frame's movement part: the state's agent tick, gravity, the
  /// controllers' update, the machine, the window-entry module.
  void UpdateMovementStates();
  /// Move mode, stance buttons by stance group (with space checks and tips),
  /// lean, flip, climb, the loadout keys, the request channels, the quiet-walk latch.
  void ProcessActionInput();
  /// Left ground and landed, from the character controller's grounded flag
  /// (without a controller, from SetGrounded).
  void GravityStep();
  bool IsGrounded() const;
  void SetGrounded(bool grounded) { grounded_ = grounded; }
  /// One frame of ground movement on the character controller: the planar
  /// speed accelerates toward the maximum (reset when the stick turns against
  /// the last velocity, capped at 30 for the motion), gravity while the held
  /// state lets the character fall, the 0.3 m step-down probe, the ground
  /// signals, then the position to the commander. Nothing while locked or without a controller.
  void UpdateMovement();
  /// The frame's maximum speed (0 without stick input).
  float GetLastMoveSpeed() const { return lastMoveSpeed_; }
  /// One frame of falling without planar input; the state hears the landing only on the frame of it.
  void ApplyGravity();
  /// Moves the controller by `delta` and pushes it out of the other characters; true when it may have moved.
  bool MoveWithCollision(engine::Vector3 delta);
  /// The horizontal push out of the other characters' capsules at `position`.
  void ComputeSeparationPush(engine::Vector3 position, bool& pushed, engine::Vector2& push) const;
  /// Two upright capsules with ends rounded by `r`, based at a and b: whether
  /// they are closer on the plane than allowed (limitSq for overlapping
  /// heights, less where only the rounded ends meet).
  static bool CapsulesOverlap(engine::Vector3 a, float aHeight, engine::Vector3 b, float bHeight, float r,
                              float limitSq, engine::Vector2& delta, float& distSq, float& allowedSq);
  /// The transform's position to the commander (nothing when the character is already there).
  void SyncPositionFromTransform();
  /// The character moved: the transform follows, unless the agent itself is setting the position.
  void OnCharacterPositionChanged();
  /// State maximum x the slow factor x the buff speed multiplier.
  float GetMaxMoveSpeed() const;
  /// 0 while the held item is busy, else the movement state's speed x the held item's factor.
  float GetStateMaxSpeed() const;
  /// 0.5 while the character's attribute 41 is set, else 1.
  float GetSlowFactor() const;
  float GetMoveSpeed() const { return moveSpeed_; }
  void SetMoveSpeed(float speed) { moveSpeed_ = speed; }
  engine::Vector3 GetLocalMoveVelocity() const { return localMoveVelocity_; }
  float GetFallSpeed() const { return fallSpeed_; }
  static constexpr float kMaxSpeedCap = 30;
  static constexpr float kGravity = 20;
  static constexpr float kStepDownProbe = 0.3f;
  /// The engine's character controller on the agent's object (none in a scene without one).
  engine::Ref<engine::CharacterController> GetController() const;
  /// The controller's capsule for the motion state: a sphere for the lying
  /// and turning states, the low height for the rope states, the crouch
  /// height, else the standing height.
  static float CapsuleHeightFor(int32_t motionState, float radius);
  /// The motion state changed from `previous`: the sprint and climb gates and the capsule.
  void OnMotionStateChanged(int32_t previous);
  /// The controller's height and centre for the current motion state.
  void ApplyCapsuleShape();
  float GetAfterSprintUntil() const { return afterState2Until_; }
  float GetSprintGateA() const { return inState2UntilA_; }
  float GetSprintGateB() const { return inState2UntilB_; }
  float GetClimbGateUntil() const { return climbGateUntil_; }
  void SetClimbTargetAvailableFlag(bool on) { climbTargetAvailable_ = on; }
  bool IsClimbTargetAvailable() const { return climbTargetAvailable_; }
  /// The first obstacle in reach that the held state lets the character climb
  /// (at most once per repeat interval after the last climb); both outputs cleared first.
  bool FindClimbTarget(IObstacle*& target, ObstacleInfo& result);
  /// The held state allows climbing and the repeat interval since the last climb has run out.
  bool CanSearchClimbTarget() const;
  /// On change: the climb-target event with the value; becoming available also runs the climb gate.
  void SetClimbTargetAvailable(bool available);
  /// While sprinting with a target in reach, climbing without the button waits the gate delay.
  void UpdateClimbGate();
  float GetCapsuleHeight() const override;
  /// Along the rope; off the rope it stands up and resets the look. In a
  /// traversal with a plane, the planar move instead.
  void UpdateRopeMovement();
  /// One frame sliding within the traversal's plane at the ground speed;
  /// leaving the plane signals the state once, drops the height offset and resets the look.
  void PlanarTraversalMove();
  /// The standing capsule at the anchor's end (upper for an approach from the top) is blocked.
  bool IsAnchorEndBlocked(const ITraversalAnchor& anchor, const void* collider) const;
  /// Move mode 1.
  bool IsWalking() const { return walking_; }

  // ---- input handling (character/local_agent/LocalAgentInput.cpp) ----
  /// The lean buttons as mode requests (with the toggle-mode switch), then the move lock.
  void ReadMoveInput();
  void ReadLeanAsModeRequests();
  /// Lock 2 stays only while sprinting with the mode flag; lock 1 runs (or
  /// sprints) forward, lock 2 walks quietly forward; the body override clears it.
  void ReadMoveLock();
  void ClearModeToggleOnRequest();
  /// Whether the lean buttons turn into mode requests (an application switch; off unless installed).
  static void SetLeanToggleModeSource(std::function<bool()> source);
  static bool IsLeanToggleMode();
  bool GetModeToggle() const { return modeToggle_; }
  /// Switching it on clears the quiet-walk latch.
  void SetModeToggle(bool on);
  bool GetQuietWalkLatch() const { return quietWalkLatch_; }
  void SetQuietWalkLatch(bool on) { quietWalkLatch_ = on; }
  int32_t GetLastMoveMode() const { return lastMoveMode_; }
  /// Frames the quiet-walk input (move mode 4) reached the movement state, and how often it changed the state.
  struct QuietWalkTally {
    int frames = 0;
    int stateChanges = 0;
  };
  static const QuietWalkTally& GetQuietWalkTally() { return quietWalkTally_; }
  /// The latch follows entering and leaving move mode 4.
  void SetLastMoveMode(int32_t mode);
  /// Input phase 2, or the mode flag with any phase but 3 unless walking quietly.
  bool WantsAim() const;
  /// The three lean requests to the lean state (left, else right, else upright).
  void ReadLeanKeys();
  /// The loadout keys: the first pressed is handled (none while the slot toggle keeps the body mode).
  void ReadSlotKeys();
  /// The desktop keyboard and mouse into the input record (or-ed into its flags, never cleared).
  void ReadEditorKeyboard();
  /// Whether the agent reads the keyboard itself each frame (desktop builds; off by default).
  static void SetEditorKeyboardEnabled(bool on);
  static bool IsEditorKeyboardEnabled();
  /// The climb step of the frame's input: a target in reach is climbed on the
  /// climb request, or without it while running past the gates.
  void ReadClimbInput();
  bool GetAllowSlotToggle() const { return allowSlotToggle_; }
  void SetAllowSlotToggle(bool on) { allowSlotToggle_ = on; }
  /// The lean the held state allows (upright when it forbids it, which also resets the lean state), applied on change.
  void ApplyLeanState();
  /// Submits the lean to the character and sends it to the server.
  virtual void ApplyLean(int32_t lean);
  /// The pending one-shot report, then the pose report.
  void FlushPendingReport();
  /// The motion state's report kind: 1, 3, 4, 5 as they are; 18, 19, 27, 28 give 7, 8, 9, 10; 20, 21, 29, 30 give 7; others 1.
  static int32_t MotionReportKind(int32_t motionState);
  void QueueMotionStateReport() { QueueStateReport(MotionReportKind(GetMotionState())); }
  /// While set the agent's frame does nothing.
  void SetUpdateSuspended(bool on) { updateSuspended_ = on; }
  bool IsUpdateSuspended() const { return updateSuspended_; }
  /// The held state's answers used by the input and stance code (yes without a held state).
  bool HeldAllowsLean() const;
  bool HeldAllowsCrouch() const;
  bool HeldAllowsSlotSwitch() const;

  // ---- look (character/local_agent/LocalAgentLook.cpp) ----
  /// The look assist's correction: the step toward the target, how much of
  /// it was applied, and the step angle beyond which input takes over.
  struct LookCorrection {
    engine::Vector2 stepDelta;
    engine::Vector2 appliedDelta;
    float stepAngle = 0;
  };
  LookCorrection& GetLookCorrection() { return lookCorrection_; }
  engine::Vector2 GetAimCorrection() const { return aimCorrection_; }
  void SetAimCorrection(engine::Vector2 v) { aimCorrection_ = v; }
  /// Whether to drop the part of the assist the input points against.
  static inline bool dropAssistWhenLookingAway = false;
  // ---- aim assist (character/local_agent/LocalAgentAimAssist.cpp) ----
  /// Classifies what the battle camera looks at (0 none, 1 other team, 2 own team) into the
  /// view's int parameter, then the look correction (every second frame).
  void UpdateInteractionTarget();
  /// Keeps, drops or searches the look target (every frame).
  void UpdateLookTarget();
  /// A shot: the acquisition time, a fresh search and the rotation it aims from.
  engine::Quaternion AcquireLookTarget();
  engine::Quaternion GetAimReferenceRotation() const;
  LookCorrection ComputeLookCorrection(const engine::Ref<engine::Camera>& camera);
  /// A strike's probe for aim points within the weapon's reach: the best one sets the aim correction;
  /// without one, whether the aim ray meets anything within the reach.
  bool ProbeAimAssist(const config::WeaponRow& row);
  /// (yaw, pitch) that turn the aim onto the point, over the correction scale.
  engine::Vector2 ComputeAimCorrection(engine::Vector3 point) const;
  /// Scores a candidate: with a point, its key's minor part from the point's squared distances to the aim
  /// ray and to the eye (the major part kept); without one, the largest key.
  void TestLookTarget(ILookCandidate& target, std::optional<engine::Vector3> point = std::nullopt) const;
  /// The look test's minor key part for a point: its weighted squared distances to the aim ray and the eye;
  /// the largest without a point or a character.
  int32_t LookTestMinor(std::optional<engine::Vector3> point) const;
  const engine::Ref<engine::Transform>& GetLookTarget() const { return lookTarget_; }
  void DropLookTarget() { lookTarget_ = nullptr; }
  /// No target (nor its tuning and correction), and the next frame may search at once.
  void ResetLookTarget() {
    lookTarget_ = nullptr;
    lookTuning_ = nullptr;
    lookCorrection_ = {};
    nextLookSearchTime_ = 0;
    lookAcquiredTime_ = 0;
  }
  /// The character the crosshair's last interaction search met (none when a zone hid it or it left the battle).
  Character* GetCurrentInteractable() const;
  /// The push of overlapping characters in this frame's move; none when nobody pushed.
  const std::optional<engine::Vector2>& GetPendingOverlap() const { return pendingOverlap_; }
  float GetNextLookSearchTime() const { return nextLookSearchTime_; }
  /// This frame's raw look delta (yaw, pitch) in degrees.
  engine::Vector2 GetLookInput() const;
  /// The look input with the assist: none while the held item is busy; any input clears the aim correction.
  engine::Vector2 ComputeLookDelta();
  /// The look delta applied in the last frame (zero when none was).
  engine::Vector2 GetAppliedLookInput() const { return lookInput_; }
  /// The general look: pitch within the limits, yaw free.
  void ApplyLook() { DriveLook(LookDriver::kFree); }
  /// Yaw within 90 degrees either side of the body.
  void ApplyLookInSector() { DriveLook(LookDriver::kLimited); }
  void ApplyLookInSectorB() { DriveLook(LookDriver::kLimitedAlt); }
  /// Yaw within 89 degrees of the body, turning only where the body has room.
  void ApplyLookWithRoomTest() { DriveLook(LookDriver::kClamped); }
  /// Raw input without assist, yaw within the settings' sector; the applied input is not recorded.
  void ApplyLookSettingsSector() { DriveLook(LookDriver::kAnchor); }
  /// The angle within halfRange degrees of the centre (on the circle; the nearer end when outside).
  static float ClampAngleAround(float angle, float centre, float halfRange);
  /// Room for the look probe turned by `yaw` degrees from the body.
  bool HasRoomAtYaw(float yaw) const;
  /// Minus the look pitch, -180 to 180 (up is positive).
  float GetUpwardPitch() const;
  /// What the camera takes of the local character each frame.
  struct CameraPose {
    engine::Vector3 position;
    engine::Quaternion rotation = engine::Quaternion::identity();
    engine::Quaternion viewRotation = engine::Quaternion::identity();
  };
  /// A pose provider that replaces the character's position and rotation while active.
  class IPoseSource {
   public:
    virtual ~IPoseSource() = default;
    virtual bool IsActive() const = 0;
    virtual void Fill(engine::Vector3& position, engine::Quaternion& rotation) const = 0;
  };
  void SetPoseSource(const IPoseSource* source) { poseSource_ = source; }
  /// The body rolled by the lean, the sway that follows the look input, the view rotation with the view roll.
  void FillPose(CameraPose& pose);
  /// The camera at the character's eye, looking along the view rotation of FillPose.
  void FillCameraPose(battle::CameraPose& pose) override;
  engine::Vector2 GetSwayOffset() const { return swayOffset_; }

  // ---- look drivers ----
  enum class LookDriver { kNone, kFree, kLimited, kLimitedAlt, kClamped, kAnchor };
  void UpdateLook() { DriveLook(LookDriver::kFree); }
  void UpdateLookLimited() { DriveLook(LookDriver::kLimited); }
  void UpdateLookLimitedAlt() { DriveLook(LookDriver::kLimitedAlt); }
  void UpdateLookClamped() { DriveLook(LookDriver::kClamped); }
  void UpdateLookAnchor() { DriveLook(LookDriver::kAnchor); }
  LookDriver GetLastLookDriver() const { return lastLook_; }
  int32_t GetLookUpdateCount() const { return lookUpdates_; }
  /// Downward looks the item in hand took itself (the pitch stayed).
  int32_t GetDownwardLooksTaken() const { return downwardLooksTaken_; }
  /// The default pitch limits, and the rotation and look targets to the character's rotation.
  void ResetLookLimits();
  void SetLookLimits(engine::Vector2 limits) { lookLimits_ = limits; }
  engine::Vector2 GetLookLimits() const { return lookLimits_; }

  // ---- space tests (capsules against the character layers; no while the held item is busy for stand and crouch) ----
  bool IsStandUpFree() const;
  bool IsCrouchFree() const;
  /// The space tests alone, busy hands or not: the item code asks for the stance its next state
  /// needs while its own busy state holds the hands.
  bool IsStandSpaceFree() const;
  bool IsCrouchSpaceFree() const;
  bool IsProneSpaceFree() const;
  bool IsProneAheadSpaceFree() const;
  void ShowStandBlockedTip();
  /// The stance requests: each checks the held item and the room, and shows the settings' tip when blocked.
  void RequestStand();
  /// Nothing at all (no tip) while the held item forbids crouching.
  void RequestCrouch();
  /// Lies down backward when the body fits behind, else forward, else the no-room tip; a forbidding item is named.
  void RequestProne();
  /// A tip text through the hints; the last id is kept.
  void ShowTip(int32_t textId, const std::vector<std::string>& args = {});
  int32_t GetLastTip() const { return lastTip_; }

  /// The held item's answers (yes without a held item).
  bool HeldItemAllowsProne() const;
  bool HeldItemAllowsSprint() const;
  bool HeldItemAllowsFlip() const;
  /// The held item allows sprinting, attribute 41 is 0 and sprinting is not blocked; kept in the control flags.
  bool EvaluateCanSprint();
  void SetSprintBlocked(bool on) { sprintBlocked_ = on; }

  // ---- what battle messages and the item code tell the movement state ----
  void SignalMoveStatePrimary(bool report);
  void SignalMoveStateSecondary(bool report);
  void SignalMoveStateIfIdle();
  void ForwardServerValue(int32_t value);
  /// The built-in item of config id 3 in hand, then the state hears it.
  void OnDownedEntry();
  /// The state hears it, then the hands go back to the slot item.
  void OnRevivedEntry();
  /// Killed: the character goes down (the session tears this agent down right after a live kill).
  void OnDeath(int32_t kind, int32_t part, int32_t a, int32_t b, engine::Vector3 position) override;
  /// Up again (a new round, or a replay putting back what a kill took); a pair of zeros is the
  /// character's own health.
  void OnRevive(battle::ISceneItem* linkedObject, battle::IViewingProp* cameraAnchor,
                std::pair<uint16_t, uint16_t> itemPair, int32_t itemCount) override;
  void OnSignalA();
  void OnSignalB();
  /// A state the server set on the local player's agent (downed, its two forms, revived); the value is unused.
  void ApplyAgentState(int32_t code, int32_t value) override;
  /// The overlap recovery follows the held item state; false also zeroes the two counters.
  void SyncOverlapRecovery(bool keepCounters);
  std::array<int32_t, 2>& OverlapCounters() { return overlapCounters_; }

  // ---- obstacles, anchors, rope ----
  /// Tells the obstacle, then climbs (info.climb) or vaults.
  void BeginObstacleUse(IObstacle* obstacle, const ObstacleInfo& info);
  void RouteToMoveStates(IObstacle* obstacle, const ObstacleInfo& info) { BeginObstacleUse(obstacle, info); }
  float GetLastObstacleTime() const { return lastObstacleTime_; }
  void SetLastObstacleTime(float t) { lastObstacleTime_ = t; }
  /// An anchor in reach sets the available flag; with the interact button it starts the climb.
  void CheckAnchorUse();
  void SetAnchorAvailable(bool on) { anchorAvailable_ = on; }
  bool IsAnchorAvailable() const { return anchorAvailable_; }
  /// 0 passed the top, 1 passed the bottom, 2 or 3 moved up or down, 4 no move.
  int32_t MoveOnAnchor(const ITraversalAnchor& anchor);
  /// An aborted rope throw walks back to where it began.
  void CancelRopeThrow(float elapsed, const engine::Vector3& start, const engine::Vector3& velocity);
  void EnterTrigger(IRopeTrigger* trigger);
  void ExitTrigger(IRopeTrigger* trigger);
  const std::vector<IRopeTrigger*>& GetRopeTriggers() const { return ropeTriggers_; }
  /// Moves the character through the three points of a vault; `done` at the end.
  void BeginVaultPath(const engine::Vector3& p0, const engine::Vector3& p1, const engine::Vector3& p2,
                      std::function<void()> done);
  /// The controller of the character's built-in item of the config id (3, 4 or 5); none without one.
  EquipmentController* GetBuiltInItemController(int32_t configId) const;
  /// A controller of the item's class, set up (both passes) and kept by the agent; none (logged) without a class.
  /// The controller the agent already files for the item is the one returned.
  EquipmentController* CreateController(Equipment& item);
  /// The controllers of the built-in items 3 (the body override), 4 and 5, in that order.
  void CreateBuiltInControllers();
  /// The agent's operation objects: run every frame (Update, then LateUpdate), told about triggers, released with it.
  AgentOperation* AddOperation(std::unique_ptr<AgentOperation> operation);
  const std::vector<std::unique_ptr<AgentOperation>>& GetAgentOperations() const { return agentOperations_; }
  /// The operation panel: a button shown in a panel slot (0-4; it replaces what the slot showed), read
  /// through GetOperation(slot); hiding takes it off only while the slot still shows it. Another slot is
  /// logged and shows nothing.
  void ShowOperation(int32_t slot, AgentOperation& operation);
  void HideOperation(int32_t slot, const AgentOperation& operation);
  static constexpr int32_t kLastPanelSlot = 4;

  int32_t GetMode() const { return mode_; }
  /// Raises ModeChanged only on a change.
  void SetMode(int32_t mode);
  battle::ContextEvent<> ModeChanged;

  /// Selects the character's fixed item of the config id (its equipment id); false, logged, when it has none.
  bool Equip(int32_t itemConfigId);
  /// The base down entry, then the fixed item of the down state in hand.
  void EnterDown(int32_t a, int32_t b, const engine::Vector3& direction) override;

  // ---- item controllers ----
  /// The agent keeps the controller for its life.
  EquipmentController* AdoptController(std::unique_ptr<EquipmentController> controller);
  /// Files a controller under its slot; false when the slot is taken.
  bool RegisterController(uint16_t slotId, EquipmentController* controller);
  EquipmentController* FindController(uint16_t slotId) const;
  /// In registration order.
  const std::vector<std::pair<uint16_t, EquipmentController*>>& GetEquipmentControllers() const {
    return controllers_;
  }
  EquipmentController* GetHeldController() const { return held_; }
  void SetHeldController(EquipmentController* controller) { held_ = controller; }
  /// The controller of the item in use; none without one.
  EquipmentController* GetActiveEquipmentController() const;
  /// The controller of the first item of the selected item's swap pair.
  EquipmentController* GetCurrentController() const;
  const std::optional<ControllerPair>& GetPendingSwitch() const { return pendingSwitch_; }
  void SetPendingSwitch(std::optional<ControllerPair> pair) { pendingSwitch_ = pair; }
  std::optional<float>& SwitchDeadline() { return switchDeadline_; }
  /// The state that began the timed item switch in progress; none without one.
  const ActionState* GetSwitchingState() const { return switchingState_; }
  void SetSwitchingState(const ActionState* state) { switchingState_ = state; }

  /// The held controller's current state's answers (false without one).
  bool HeldItemAllowsUse() const;
  /// Not while the held item is busy; else the held state's readiness rule.
  bool ActiveStateAllowsUse() const;
  /// The engine time from which the stowed rope may throw by itself (set when the character starts running).
  float GetAutoRopeTime() const { return autoRopeTime_; }
  void SetAutoRopeTime(float t) { autoRopeTime_ = t; }
  /// While set, the rope is never thrown by itself.
  bool GetRopeLock() const { return ropeLock_; }
  void SetRopeLock(bool on) { ropeLock_ = on; }
  bool IsHeldItemBusy() const;
  bool HeldItemCanStartAction() const;
  /// Whether the held item's current state allows using an item now (false without one).
  bool HeldItemCanUse() const;

  // ---- what the states and controllers tell the agent ----
  /// The character controller's overlap recovery, and the carried movement reset while busy.
  void ApplyStatePhysics(bool notBusy, bool overlapRecovery);
  bool GetOverlapRecovery() const { return overlapRecovery_; }
  engine::Vector2 GetCarriedMovement() const { return carriedMovement_; }
  void SetCarriedMovement(engine::Vector2 v) { carriedMovement_ = v; }
  /// The movement state follows the held state (the movement machine grows here).
  void RefreshMoveState() {}
  /// The last switch request with its arguments (kept for diagnostics and the tests of the callers).
  struct SwitchRequest {
    enum Kind { kSlotItem, kSlotItemThen, kBegin, kSequence, kItem, kItemThen };
    Kind RequestKind = kSlotItem;
    int32_t Mode = 0;
    /// BeginSwitch's completion; the callback of the other kinds.
    std::function<void()> Completion;
    ActionState* State = nullptr;
    Equipment* Item = nullptr;
    ItemPair Pair;
  };

  // ---- hands switching (character/local_agent/LocalAgentSwitching.cpp) ----
  /// The pairs (held item, item in use) of a switch: the character's pair when the target last changed, and the target.
  struct SwitchInfo {
    ItemPair Before;
    ItemPair Target;
    /// Counts the switch sequences begun: a step of an older one, running late, sees it moved on.
    uint32_t Sequence = 0;
  };
  SwitchInfo& GetSwitchInfo() { return switchInfo_; }
  const SwitchInfo& GetSwitchInfo() const { return switchInfo_; }
  /// At once, without switch states: the target is the item's swap pair (or the pair).
  void Equip(Equipment* item);
  void EquipPair(const ItemPair& pair);
  /// Into the primary state of the first item of the item's swap pair (mode 1), then SwitchToItem.
  void SwitchTo(Equipment* item, int32_t mode, std::function<void()> completion = {}, std::function<void()> second = {});
  /// The item's swap pair as the target, through the switch sequence.
  void SwitchToItem(Equipment* item, int32_t mode, std::function<void()> callback);
  void SwitchToThen(Equipment* item, int32_t mode, std::function<void()> callback);
  /// SwitchToItem with the slot controller's item.
  void SwitchToSlotEquipment(int32_t mode, std::function<void()> callback);
  /// Into the primary state of the slot item's swap pair; then the callback and SwitchToSlotEquipment(1).
  void SwitchToSlotEquipmentThen(int32_t mode, std::function<void()> callback) override;
  void StartSwitchSequence(ItemPair pair, int32_t mode, std::function<void()> callback);
  /// Into the state with the other item beside its item; `completion` runs when the switch is done (after the
  /// pair's ids are applied).
  void BeginSwitch(std::function<void()> completion, ActionState* state, Equipment* other, int32_t mode,
                   std::function<void()> second = {}, std::optional<float> start = std::nullopt);
  /// A switch into the state lasting at least the settings' minimum: the wait up to the minimum on the timer,
  /// then the switch beside its natural duration; `callback` runs once both have ended. Returns the total,
  /// 0 (logged) for a loadout stand-in item.
  float BeginTimedSwitch(BattleTimer*& timer, ActionState* state, std::function<void()> callback, int32_t mode = 1);
  /// The natural duration of a switch to the pair into the state (seconds).
  float GetSwitchDuration(const ItemPair& pair, ActionState& state) const;
  /// The held controller's ready state (slot C), mode 1; called when a pending switch may go on.
  void ResumePendingSwitch();
  /// The held item's id; without a second item also no item in use.
  void ApplyPairIds(const ItemPair& pair);
  /// Sets the target (the Before pair only when it changes), then the hand mode.
  void SetSwitchTarget(const ItemPair& pair);
  /// The hand mode and the slot toggle from the item (the pending item when there is one).
  void UpdateHandMode(Equipment* item);
  void UpdateHandModeFromHeld();
  /// The body mode command and its message, on change only.
  void SetHandMode(int32_t mode);
  const ActionState* GetTimedSwitchState() const { return switchingState_; }
  void SetTimedSwitchState(const ActionState* state) { switchingState_ = state; }
  /// The body item's controller under the body override, the second loadout item's in hand mode 2, else the first's.
  EquipmentController* GetSlotController() const;
  /// The controller of the first item of the slot item's swap pair.
  EquipmentController* GetSlotSwapController() const;
  /// The controller of the fixed item 5.
  EquipmentController* GetFixedItemController() const;
  /// The character set its held item: the held controller follows.
  void SetHeldControllerById(uint16_t id);
  /// After the held item changed: the old item put away (message 510 with the new one), event 54, the new one taken up.
  void OnHeldItemChanged(uint16_t previousId);
  /// Message 508 with the item in use (0 without one).
  void SendItemInUse();
  battle::ContextEvent<EquipmentController*> HeldControllerRemoved;
  battle::ContextEvent<EquipmentController*> HeldControllerAdded;
  /// What the presentation hears when an item comes into the hands.
  struct HeldItemPresentation {
    bool column8Zero = false;
    int32_t viewIntParam = 0;
    bool viewBoolParam = false;
    int32_t column8 = 0;
  };
  battle::ContextEvent<HeldItemPresentation> HeldItemPresented;
  void OnSelectingItem(uint16_t slotId) override;
  void OnItemSelected(uint16_t slotId) override;
  /// The tree's form of the target for the equip state: the previous and target held items, and whether the item
  /// in use stays (the target has a second item).
  const SwitchTarget& GetSwitchTarget() const { return switchTarget_; }
  void SetSwitchTarget(const SwitchTarget& target) { switchTarget_ = target; }
  void ApplySwitchTarget(const SwitchTarget& target);

  /// The character's aim weight, 0 to 1, blends toward on (1) or off (0) at 1
  /// per `seconds` (0: at once). The second value has no effect.
  void SetAimBlend(bool on, float second, float seconds);
  /// The character's aim weight (0 without a character).
  float GetAimBlend() const;
  bool IsAimBlendOn() const { return aimBlendOn_; }
  const std::optional<SwitchRequest>& GetLastSwitchRequest() const { return lastSwitch_; }
  int32_t GetLastSwitchMode() const { return lastSwitch_ ? lastSwitch_->Mode : 0; }
  int32_t GetSwitchRequestCount() const { return switchRequests_; }
  bool GetSwitchFlag() const { return switchFlag_; }
  void SetSwitchFlag(bool on) { switchFlag_ = on; }

  /// The movement state the item bindings ask: one set here, else the current movement state (none before it exists).
  const IMovementState* GetMovementState() const;
  void SetMovementState(const IMovementState* state) { movementState_ = state; }

  /// Runs (mode 7) or stops a timed operation; the operation runner grows here.
  void SetOperationRunning(TimedOperation& operation, bool start);
  bool IsOperationRunning(const TimedOperation& operation) const;

  /// The action progress display: on at 0 for a source, a value 0..1, off.
  void BeginActionProgress(const Equipment* source);
  void SetActionProgress(float value) { progress_ = value; }
  void EndActionProgress();
  bool IsActionProgressShown() const { return progressSource_ != nullptr; }
  const Equipment* GetActionProgressSource() const { return progressSource_; }
  float GetActionProgress() const { return progress_; }

  /// A packed id for an object the character makes: the kind, the character
  /// id as owner number, the next 16-bit counter value and the slot.
  ecs::PackedId NewObjectId(int32_t kind, int32_t slot);
  /// The next id's counter is `value` + 1.
  void SetObjectCounter(int32_t value) { ObjectIds().SetCounter(value); }
  /// Continues a pending switch through the held controller's secondary state; false without one.
  bool ContinuePendingSwitch();
  bool GetUseRequest() const { return useRequest_; }
  void SetUseRequest(bool on) { useRequest_ = on; }
  float GetInputBlockTime() const { return inputBlockTime_; }
  void SetInputBlockTime(float t) { inputBlockTime_ = t; }
  int32_t GetInputPhase() const { return inputPhase_; }
  void SetInputPhase(int32_t phase) { inputPhase_ = phase; }
  int32_t GetMotionState() const;

  // ---- what the touch controls read ----
  /// Set by the aim handling (the aim component grows here).
  bool IsAiming() const { return aiming_; }
  void SetAiming(bool on) { aiming_ = on; }
  /// 1 upright, 2 left, 3 right.
  int32_t GetLeanState() const { return leanState_; }
  void SetLeanState(int32_t state) { leanState_ = state; }
  /// The timed operation of the kind (none when the character has none).
  IOperationSource* GetOperation(int32_t kind) const;
  /// Files the operation of a kind (none removes it); the agent does not own it.
  void SetOperation(int32_t kind, IOperationSource* operation);
  /// The number (owner field) of the prop the character's planted charge holds on to; 0 for none.
  int32_t GetLinkedPropNumber() const { return linkedPropNumber_; }
  void SetLinkedPropNumber(int32_t number) { linkedPropNumber_ = number; }
  /// What the player may do now, as the movement and item code finds it each update.
  struct ControlFlags {
    bool canVault = false;
    bool canClimb = false;
    bool hasInteraction = false;
    bool canSprint = true;
    bool canProne = true;
    bool canCrouch = true;
    bool inSpecialAction = false;
    bool standUpBlocked = false;
  };
  ControlFlags& GetControlFlags() { return controlFlags_; }
  bool CanVault() const { return controlFlags_.canVault; }
  bool CanClimb() const { return controlFlags_.canClimb; }
  bool HasInteraction() const { return controlFlags_.hasInteraction; }
  bool CanSprint() const { return controlFlags_.canSprint; }
  bool CanProne() const { return controlFlags_.canProne; }
  bool CanCrouch() const { return controlFlags_.canCrouch; }
  bool IsInSpecialAction() const { return controlFlags_.inSpecialAction; }
  bool IsStandUpBlocked() const { return controlFlags_.standUpBlocked; }
  /// The held item's spread in degrees (0 without one).
  float GetSpreadAngle() const { return spreadAngle_; }
  void SetSpreadAngle(float degrees) { spreadAngle_ = degrees; }
  bool ShowsCrosshair() const { return true; }
  /// The aim state the crosshair panels follow.
  battle::PanelStateSource& GetAimComponent() { return aimComponent_; }
  /// The stance variant the stance icons follow; VariantChanged is raised only on a change.
  int32_t GetVariant() const { return variant_; }
  void SetVariant(int32_t variant);
  battle::ContextEvent<> VariantChanged;
  /// The running timed action's progress (BeginActionProgress) and its text.
  bool IsProgressActive() const { return IsActionProgressShown(); }
  float GetProgress() const { return progress_; }
  const std::string& GetProgressText() const { return progressText_; }
  void SetProgressText(std::string text) { progressText_ = std::move(text); }
  /// Three timed counters the control badges show: a count and elapsed / duration (0 to 1).
  struct TimedCounter {
    int32_t count = 0;
    float progress = 0;
  };
  int32_t GetCounterA() const { return counters_[0].count; }
  int32_t GetCounterB() const { return counters_[1].count; }
  int32_t GetCounterC() const { return counters_[2].count; }
  float GetCounterProgressA() const { return counters_[0].progress; }
  float GetCounterProgressB() const { return counters_[1].progress; }
  float GetCounterProgressC() const { return counters_[2].progress; }
  /// `which` 0, 1 or 2 (A, B, C); others are ignored.
  void SetCounter(int which, TimedCounter counter);
  /// The controllers of the weapon slots 1 and 2 (none until registered), and
  /// the hands' controller the slot highlight follows (the current one).
  EquipmentController* GetPrimarySlotController() const;
  EquipmentController* GetAlternateSlotController() const;
  void SetPrimarySlotController(EquipmentController* controller) { primarySlotController_ = controller; }
  void SetAlternateSlotController(EquipmentController* controller) { alternateSlotController_ = controller; }
  EquipmentController* GetHandController() const { return GetCurrentController(); }
  static constexpr uint16_t kPrimarySlot = 1;
  static constexpr uint16_t kAlternateSlot = 2;
  /// The weapon slot buttons' requests (input flags the item code reads).
  void RequestPrimarySlot();
  void RequestAlternateSlot();
  /// The item that started switching (class-wide; none when no switch runs): the mode panel button waits for it.
  static const Equipment* GetSwitchingItem() { return switchingItem_; }
  static void SetSwitchingItem(const Equipment* item) { switchingItem_ = item; }
  /// Tells the context the posture changed (command 8 of kind 2, for 1.5 s, notice 18).
  void PostPostureNotice();

  /// The agent became active: the state height of the current motion state, game event 31, the battle
  /// controls view (13) shown and views 20, 17 and 26 hidden.
  void OnActivated();
  /// The controls view hidden again.
  void OnDeactivated();
  static constexpr int kControlsView = 12;
  static constexpr int kActivatedEvent = 31;

  /// The held item's current state allows interacting now (false without one).
  bool HeldItemCanInteract() const;
  /// Scores a button's target for the channel order: the minor part of its key becomes the point's distance
  /// from the aim ray (then from the eye); without a point (or a character) it goes back to the largest.
  void TestLookTarget(ILookTargetRequester& request, std::optional<engine::Vector3> point) const;
  /// The operated gun took the hands: the current movement state takes the mounted-gun posture (the
  /// leave's stand request takes it out again).
  void NotifyMoveState();

 protected:
  LocalCharacterAgent(const LocalCharacterAgent& other);
  void OnEnable() override { OnActivated(); }
  void OnDisable() override { OnDeactivated(); }
  void OnReleasing() override;
  /// Makes the movement states.
  void OnReady() override;
  /// The base step, the hand mode from the character's body mode, the item-in-use subscription and the
  /// sensor; OnDetached undoes the subscriptions.
  void OnAttached() override;
  void OnDetached() override;
  /// The item in use changed: the hand mode follows the held item again.
  void OnActiveItemChanged();

 private:
  struct ChargeGroup {
    float total = 0;
    float remaining = 0;
    int32_t count = 0;
  };
  std::array<ChargeGroup, 4> charges_{};
  /// Adds (on) or removes the requester on the channel.
  void SetOnChannel(int channel, IChannelRequester* requester, bool on);
  SensorListener* CreateSlotListener(const CharacterComponent& record, int which);
  std::weak_ptr<battle::ChargeNotices> chargeNotices_;
  std::map<int32_t, int32_t> hintRefCounts_;
  std::map<const void*, int32_t> hintsByOwner_;
  int32_t currentContextHint_ = 0;
  bool coverTestEnabled_ = false;
  bool isUnderCover_ = false;
  EquipmentController* auxiliaryController_ = nullptr;
  std::any linkedObject_;
  static CoverQuery& CoverQueryRef();
  int32_t viewIntParam_ = 0;
  bool viewBoolParam_ = true;
  // The trigger sensor's tables and the lifetime watches of what it sensed.
  struct SensedWatch {
    const void* collider = nullptr;
    bool second = false;
    engine::Ref<engine::Component> notifier;
    int token = 0;
  };
  struct SensedOwner {
    const void* collider = nullptr;
    const void* owner = nullptr;
    bool second = false;
    engine::Ref<engine::Collider> ref;
  };
  void LeaveSensed(const void* collider, bool second);
  void NoteOwner(engine::Collider& collider, const void* owner, bool second);
  /// 0: the first kind changed, 1: a second-kind enter, 2: its leave.
  void TellSensorListeners(engine::Collider& collider, int what);
  std::vector<SensedOwner> sensedOwners_;
  void Watch(engine::Collider& collider, bool second);
  void DropWatch(const void* collider, bool second);
  void ReleaseSensor();
  std::vector<SensedEntry> nearbyColliders_, nearbyObjectsA_, nearbyObjectsB_, nearbyObjectsC_;
  std::vector<SensedWatch> sensedWatches_;
  engine::Ref<engine::Component> sensorHost_;
  int sensorTokens_[4] = {0, 0, 0, 0};
  engine::Ref<engine::Collider> lastGroundCollider_;
  int32_t savedSurfaceKind_ = 0;
  bool surfaceOverrideActive_ = false;
  bool itemInUseSubscribed_ = false;

  ObjectIdAllocator& ObjectIds();
  void RunSwitchSequence(std::function<void()> callback, int32_t mode);
  void RunSwitch(std::function<void()> completion, ActionState* state, Equipment* other, int32_t mode,
                 std::function<void()> second, std::optional<float> start);
  void PreparePendingSwitch(const ItemPair& pair);
  void QueueSecondaryItem(std::function<void()> callback);
  void SwitchMainItem(Equipment* item, int32_t mode, std::function<void()> callback);
  void SwitchBothItems(const ItemPair& pair, std::function<void()> callback);
  void ApplyEquip(const ItemPair& target);
  /// The controller of the item and its current state; a missing one is logged and ends the switch.
  EquipmentController* ControllerOf(const Equipment* item) const;
  ActionState* CurrentStateOf(EquipmentController* controller) const;
  int recordDepth_ = 0;
  /// The one set, else the controller of loadout item `which` (1 or 2), else the one filed under the slot.
  EquipmentController* LoadoutController(EquipmentController* set, int which, uint16_t fallbackSlot) const;
  SwitchInfo switchInfo_;
  uint16_t heldId_ = 0;
  uint16_t heldIdBeforeChange_ = 0;
  EquipmentController* primarySlotController_ = nullptr;
  EquipmentController* alternateSlotController_ = nullptr;
  void RecordSwitch(SwitchRequest::Kind kind, int32_t mode, std::function<void()> completion,
                    ActionState* state = nullptr, Equipment* item = nullptr, ItemPair pair = {});

  void DriveLook(LookDriver driver);
  void UnsubscribeCharacter();
  /// The speed steps shared by the ground and the planar move: reset on reversal, accelerate, cap.
  void StepPlanarSpeed(engine::Vector3 direction, float maxSpeed, float accel, float dt);
  /// The step-down probe, the ground signals and the position sync after a move.
  void FinishGroundMove(engine::CharacterController& controller, bool wasGrounded, bool moved,
                        bool everyGroundedFrame);
  /// Stops the movement timers (release).
  void ReleaseMovementStates();
  bool CapsuleFree(const engine::Vector3& a, const engine::Vector3& b) const;
  float BodyRadius() const;

  std::unique_ptr<MovementStates> movement_;
  MovementWorld world_;
  LookCorrection lookCorrection_;
  engine::Vector2 aimCorrection_{};
  void HoldLookTarget();
  void TrackLookTarget();
  void SearchLookTarget();
  void ReportAimBlend(bool on, float seconds);
  const settings::BattleSettings::AimAssistParameterGroup* lookTuning_ = nullptr;
  engine::Ref<engine::Transform> lookTarget_;
  std::optional<engine::Vector2> pendingOverlap_;
  Character* currentInteractable_ = nullptr;
  engine::Quaternion cachedAimRotation_ = engine::Quaternion::identity();
  float nextLookSearchTime_ = 0;
  float lookAcquiredTime_ = 0;
  engine::Vector2 lookInput_{};
  engine::Vector2 swayOffset_{};
  const IPoseSource* poseSource_ = nullptr;
  bool modeToggle_ = false;
  bool quietWalkLatch_ = false;
  int32_t lastMoveMode_ = 0;
  bool allowSlotToggle_ = true;
  bool updateSuspended_ = false;
  float moveSpeed_ = 0;
  engine::Vector3 localMoveVelocity_{};
  float fallSpeed_ = 0;
  bool applyingPosition_ = false;
  bool positionSubscribed_ = false;
  float afterState2Until_ = 0;
  float inState2UntilA_ = 0;
  float inState2UntilB_ = 0;
  float climbGateUntil_ = 0;
  bool climbTargetAvailable_ = false;
  bool grounded_ = true;
  bool wasGrounded_ = true;
  bool walking_ = false;
  float lastMoveSpeed_ = 0;
  LookDriver lastLook_ = LookDriver::kNone;
  int32_t lookUpdates_ = 0;
  int32_t downwardLooksTaken_ = 0;
  engine::Vector2 lookLimits_{-80, 80};
  int32_t lastTip_ = 0;
  bool sprintBlocked_ = false;
  std::array<int32_t, 2> overlapCounters_{};
  float lastObstacleTime_ = -1e9f;
  bool anchorAvailable_ = false;
  std::vector<IRopeTrigger*> ropeTriggers_;
  int32_t mode_ = 0;
  RequestChannelSet channels_;
  std::unique_ptr<MovementReports> reports_ = std::make_unique<MovementReports>();
  float lastPoseSendTime_ = 0;
  engine::Vector3 lastSentPosition_{};
  engine::Vector3 lastSentLook_{};
  std::vector<std::unique_ptr<EquipmentController>> owned_;
  std::vector<std::pair<uint16_t, EquipmentController*>> controllers_;
  EquipmentController* held_ = nullptr;
  std::optional<ControllerPair> pendingSwitch_;
  static QuietWalkTally quietWalkTally_;
  std::optional<float> switchDeadline_;
  const ActionState* switchingState_ = nullptr;
  bool overlapRecovery_ = true;
  engine::Vector2 carriedMovement_{};
  std::optional<SwitchRequest> lastSwitch_;
  int32_t switchRequests_ = 0;
  bool switchFlag_ = false;
  const IMovementState* movementState_ = nullptr;
  std::vector<const TimedOperation*> runningOperations_;
  const Equipment* progressSource_ = nullptr;
  float progress_ = 0;
  std::optional<ObjectIdAllocator> objectIds_;
  bool useRequest_ = false;
  float inputBlockTime_ = 0;
  int32_t inputPhase_ = 0;
  bool aiming_ = false;
  uint64_t frames_ = 0;
  bool itemControllersMade_ = false;
  int32_t leanState_ = 1;
  std::map<int32_t, IOperationSource*> operations_;
  // The panel's view of each shown button (character/local_agent/LocalAgentPanel.cpp).
  std::map<int32_t, std::shared_ptr<IOperationSource>> panel_;
  int32_t linkedPropNumber_ = 0;
  ControlFlags controlFlags_;
  float spreadAngle_ = 0;
  battle::PanelStateSource aimComponent_;
  int32_t variant_ = 0;
  static inline const Equipment* switchingItem_ = nullptr;
  std::string progressText_;
  std::array<TimedCounter, 3> counters_{};
  SwitchTarget switchTarget_;
  float autoRopeTime_ = 0;
  bool ropeLock_ = false;
  bool aimBlendOn_ = false;
  std::vector<std::unique_ptr<AgentOperation>> agentOperations_;
  std::vector<std::unique_ptr<SensorListener>> sensorListeners_;
};

}  // namespace kestrel::character
