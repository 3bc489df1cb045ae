#pragma once
// The battle-logic model of one character: who it is (its spawn record and
// config rows), its pose, motion state, lean, items, component slots, blend
// records and the events through which other code follows its changes. It
// does not move itself and draws nothing: its agent drives it, recorded
// commands change it, and a view (ICharacterView) presents it. Made only by
// Create, torn down by Destroy. Setters store, tell the view, then raise
// their event. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "battle/BattleContext.h"
#include "core/Callback.h"
#include "battle/commands/Properties.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/context/ContextEvent.h"
#include "battle/context/SceneObjectControl.h"
#include "battle/context/ValueTargets.h"
#include "character/core/CharacterValues.h"
#include "character/core/MotionBody.h"
#include "ecs/EntityId.h"
#include "engine/Component.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::config {
class CharacterRow;
class CharacterSoundRow;
class MotionSpeedRow;
class SkinRow;
class SkinRowB;
}  // namespace kestrel::config

namespace kestrel::battle {
class BuffSet;
class ISceneItem;
class CharacterSpawnInfo;
class StatusBoard;
}  // namespace kestrel::battle

namespace kestrel::character {

class Character;
class Equipment;
class ISpawnedItemObject;
class ICharacterView;
using BoneRef = engine::Ref<engine::Transform>;
class CharacterComponent;
struct CharacterEntry;

/// What the character asks of the agent that owns it.
class ICharacterAgent : public ISessionObject {
 public:
  /// A selected item is about to be stored (the slot id).
  virtual void OnSelectingItem(uint16_t slotId) { (void)slotId; }
  /// After a facade change of the selected item (the slot id).
  virtual void OnItemSelected(uint16_t slotId) { (void)slotId; }
  /// After a submitted motion-state change, with the state that was left.
  virtual void OnMotionStateLeft(int32_t previous) { (void)previous; }
};

/// An object attached to a character and ticked with it (a component of the
/// listener entry's prefab instance).
class ICharacterListener {
 public:
  virtual ~ICharacterListener() = default;
  virtual void OnListenerAttached(Character* character) { (void)character; }
  virtual void OnListenerDetached() {}
  virtual void OnListenerTick() {}
};

/// A camera anchor that a character occupies (the world's scene prop links implement it).
class IAnchorOccupancy {
 public:
  virtual ~IAnchorOccupancy() = default;
  /// None while nobody occupies it.
  virtual Character* GetOccupant() const = 0;
};

/// A rope of the planar collision world (the world implements it): its end
/// points and the height of the rope point nearest a position.
class IRopeObject {
 public:
  virtual ~IRopeObject() = default;
  virtual engine::Vector3 GetEndA() const = 0;
  virtual engine::Vector3 GetEndB() const = 0;
  virtual float GetPointHeight(const engine::Vector3& position) const = 0;
};

/// A traversal anchor a character climbs at (the world's anchors implement it):
/// its facing, the base point (on and off at the bottom), the raised point
/// (the highest point climbed) and the exit point (standing after the top).
class ITraversalAnchor {
 public:
  virtual ~ITraversalAnchor() = default;
  virtual engine::Quaternion GetAnchorRotation() const = 0;
  /// Whether a character touching the collider gets on from the top.
  virtual bool IsEntryFromTop(const void* collider) const {
    (void)collider;
    return false;
  }
  virtual engine::Vector3 GetBasePoint() const { return {}; }
  virtual engine::Vector3 GetRaisedPoint() const { return {}; }
  virtual engine::Vector3 GetExitPoint() const { return {}; }
  virtual int32_t GetId() const { return 0; }
};

/// A plane by its normal and distance (dot(normal, p) + distance = 0 on it).
struct RopePlane {
  engine::Vector3 Normal;
  float Distance = 0;
};

/// The fall of a down sequence, computed once when it begins.
struct DownTrajectory {
  engine::Vector3 StartViewPoint;
  engine::Vector3 StartPosition;
  float InitialFallSpeed = 0;
  float FallTime = 0;
  float DownDuration = 0;
  float ExtraTime = 0;
  engine::Vector3 LandingPoint;
};

/// The motion state and the group it began in.
using MotionStateRecord = battle::MotionStateRecord;

template <class V>
struct BlendStore {
  float Start = 0;
  float Duration = 0;
  V From{};
  V To{};
};

/// The nine component kinds an entry can install (operation K makes kind K).
class IComponentHost {
 public:
  virtual ~IComponentHost() = default;
  virtual void AddComponentA(const CharacterEntry& entry) = 0;
  virtual void AddComponentB(const CharacterEntry& entry) = 0;
  virtual void AddComponentC(const CharacterEntry& entry) = 0;
  virtual void AddComponentD(const CharacterEntry& entry) = 0;
  virtual void AddComponentE(const CharacterEntry& entry) = 0;
  virtual void AddComponentF(const CharacterEntry& entry) = 0;
  virtual void AddComponentG(const CharacterEntry& entry) = 0;
  virtual void AddComponentH(const CharacterEntry& entry) = 0;
  virtual void AddComponentI(const CharacterEntry& entry) = 0;
};

#define KESTREL_CHARACTER_CHANNELS(X)                                        \
  X(LookRotation, engine::Quaternion, lookBlend_, lookActive_)               \
  X(LookRotationB, engine::Quaternion, lookBlendB_, lookActiveB_)            \
  X(HeightOffset, engine::Vector3, viewPointBlend_, viewPointActive_)        \
  X(HeightOffsetB, engine::Vector3, stateHeightBlend_, stateHeightActive_)   \
  X(AimRotation, engine::Quaternion, aimOffsetBlend_, aimOffsetActive_)      \
  X(AimRotationB, engine::Quaternion, aimRotationBlend_, aimRotationActive_) \
  X(Position, engine::Vector3, positionBlend_, positionActive_)              \
  X(PositionB, engine::Vector3, positionBlend_, positionActiveB_)            \
  X(Rotation, engine::Quaternion, rotationBlend_, rotationActive_)           \
  X(RotationB, engine::Quaternion, rotationBlend_, rotationActiveB_)         \
  X(Weight, float, weightBlend_, weightActive_)

// The "set value" property of each blend record: property tag, channel.
#define KESTREL_CHARACTER_TARGETS(X)                 \
  X(SetLookRotationTarget, LookRotation)           \
  X(SetLookRotationTargetB, LookRotationB)         \
  X(SetHeightOffsetTarget, HeightOffset)           \
  X(SetHeightOffsetTargetB, HeightOffsetB)         \
  X(SetAimRotation, AimRotation)                   \
  X(SetAimRotationB, AimRotationB)                 \
  X(SetPositionTarget, Position)                   \
  X(SetPositionTargetB, PositionB)                 \
  X(SetRotationTarget, Rotation)                   \
  X(SetRotationTargetB, RotationB)

#define KESTREL_CHANNEL_BASE(Name, Type, store, flag) , public battle::IBlendChannel<battle::channel::Name>
#define KESTREL_TARGET_BASE(Tag, Channel) , public battle::IProperty<battle::prop::Tag>

class Character : public ReactiveBody,
                  public battle::IBattleCharacter,
                  public battle::IBattleObject,
                  public battle::IMotionStateProperty,
                  public battle::IProperty<battle::prop::SetItemId>,
                  public battle::IProperty<battle::prop::SetActiveItemId>,
                  public battle::IProperty<battle::prop::SetBodyMode>,
                  public battle::IProperty<battle::prop::SetPairA>,
                  public battle::IProperty<battle::prop::PlayAction>,
                  public battle::IProperty<battle::prop::SetFlagB>,
                  public battle::IProperty<battle::prop::SetFlagC>,
                  public battle::IProperty<battle::prop::SetPairB>,
                  public battle::IProperty<battle::prop::SetVectorA>,
                  public battle::IProperty<battle::prop::SetRecoilOffset>,
                  public battle::IProperty<battle::prop::SetVectorB>,
                  public battle::IProperty<battle::prop::SetValueA>,
                  public battle::IProperty<battle::prop::SetValueB>,
                  public battle::IProperty<battle::prop::SetValueC>,
                  public battle::IProperty<battle::prop::SetValueD>,
                  public battle::IProperty<battle::prop::SetValueE>,
                  public battle::IProperty<battle::prop::SetValueF>,
                  public battle::IProperty<battle::prop::SetIntB>,
                  public battle::ICarrier,
                  public battle::IThrower,
                  public battle::IBlendFlagTarget,
                  public IComponentHost
                  KESTREL_CHARACTER_CHANNELS(KESTREL_CHANNEL_BASE)
                  KESTREL_CHARACTER_TARGETS(KESTREL_TARGET_BASE) {
 public:
  static constexpr int kFixedSlots = 5;
  static constexpr float kLeanStep = 0.02f;
  static constexpr float kConstantValue = 30.0f;

  /// Makes a character from a spawn record: rows, items, view, marker,
  /// entries; registers it with the running battle's context. Null (logged,
  /// nothing registered) when the record lacks its character row, its speed
  /// row, a loadout record, a first loadout item or a known loadout kind.
  static std::unique_ptr<Character> Create(const battle::CharacterSpawnInfo& spawn, bool firstView);
  /// As above; the character keeps the record.
  static std::unique_ptr<Character> Create(std::unique_ptr<battle::CharacterSpawnInfo> spawn, bool firstView);

  /// How a view variant is made (the presentation installs it): the first
  /// variant when `first`, else the second; null when none can be made.
  using ViewMaker = std::function<engine::Ref<engine::Component>(Character& character, bool first)>;
  static void SetViewMaker(ViewMaker maker);
  /// Assembles the skin parts of the variant into the view's object; the maker calls it before the view
  /// reads its bones, hit zones and materials from the object.
  void DressView(const engine::Ref<engine::GameObject>& instance, bool first) const {
    if (first) DressFirstView(instance);
    else DressSecondView(instance);
  }
  /// Around a still-frame capture of this character (true before the render,
  /// false after); installed by the presentation layer, nothing without it.
  using CaptureStateHook = std::function<void(Character& character, bool on)>;
  static void SetCaptureStateHook(CaptureStateHook hook);
  void SetCaptureState(bool on) override;

  /// A character without a spawn record: no rows, no entities; for items and
  /// controllers made apart from a battle.
  Character();
  /// The constructor Create runs; the record must carry its character row.
  explicit Character(const battle::CharacterSpawnInfo& spawn);
  ~Character() override;
  Character(const Character&) = delete;
  Character& operator=(const Character&) = delete;

  // ---- battle body ----
  /// The owner's frame notice, exposure, life timer, view tick, lean, fade, listener.
  void Update() override;
  /// Live or catching up: measures and submits the velocities. Otherwise, while
  /// up: extrapolates an unmoved pose with the last velocities. Then the view.
  void SyncPose() override;
  /// Releases items and components, drops the view, leaves the battle
  /// context and destroys the three entities; a second call repeats only
  /// the context removal.
  void Destroy() override;

  // ---- identity and rows ----
  const battle::CharacterSpawnInfo* GetSpawnInfo() const override { return spawn_; }
  const config::CharacterRow* GetCharacterRow() const { return characterRow_; }
  const config::SkinRow* GetSkinRow() const { return skinRow_; }
  const config::SkinRowB* GetSkinRowB() const { return skinRowB_; }
  const config::CharacterSoundRow* GetSoundRow() const { return soundRow_; }
  void SetSoundRow(const config::CharacterSoundRow* row) { soundRow_ = row; }
  ecs::EntityId GetEntityId() const { return entity_; }
  ecs::EntityId GetSecondaryEntity() const { return secondaryEntity_; }
  ecs::EntityId GetEmitterEntity() const { return emitterEntity_; }
  /// The objects the follow components of the emitter and the secondary
  /// entity keep in step with the character; none until their system makes them.
  engine::Ref<engine::GameObject> GetEmitterObject() const;
  engine::Ref<engine::GameObject> GetSecondaryObject() const;
  ecs::PackedId GetObjectId() const;
  battle::BuffSet& GetBuffSetRef() { return *buffSet_; }
  battle::StatusBoard& GetAttributes() { return *attributes_; }
  const battle::StatusBoard& GetAttributes() const { return *attributes_; }
  float GetConstantValue() const { return constantValue_; }
  ICharacterAgent* GetAgent() const;
  void SetAgent(ICharacterAgent* agent) { SetOwner(agent); }

  // ---- the battle's interfaces ----
  uint64_t GetPackedId() const override;
  int GetTeamId() const override;
  /// The team the character's objects take: its spawn's, else its own.
  int32_t GetObjectTeam() const;
  bool IsDead() const override { return blockedState_ >= 2; }
  int GetCharacterId() const override;
  engine::Vector3 GetPosition() const override;
  /// The markers stand at the view's marker point.
  engine::Vector3 GetMarkerPoint() const override { return GetViewMarkerPoint(); }
  engine::Quaternion GetRotation() const override;
  bool HasCurrentItem() const override { return selected_ != nullptr; }
  int32_t GetCurrentEquipmentId() const override;
  int32_t GetSpawnConfigId() const override;
  /// The spawn placement's switch: SetActive.
  void SetItemsEnabled(bool enabled) override { SetActive(enabled); }
  /// The agent's player left: the character has no owner any more.
  void ClearAgent() override { SetOwner(nullptr); }
  /// Itself, its items and its components: what Destroy frees.
  bool OwnsObject(const void* object) const override;
  ecs::PackedId GetId() const override { return GetObjectId(); }
  battle::BuffSet* GetBuffSet() override { return buffSet_.get(); }
  /// The timed effects' sounds are posted on the character's emitter object.
  engine::Ref<engine::GameObject> GetGameObject() const override { return GetEmitterObject(); }
  /// Buff effects are placed at and parented to the same object, so they follow the character.
  engine::Ref<engine::Transform> GetTransform() const override;
  using MotionBody::GetPosition;
  using MotionBody::GetRotation;

  // ---- pose ----
  void SetPositionKeepViewPoint(const engine::Vector3& p);
  void SetPositionMoveViewPoint(const engine::Vector3& p);
  void SetRotationKeepViewPoint(const engine::Quaternion& q);
  void SetRotationMoveViewPoint(const engine::Quaternion& q);
  void SetViewPoint(const engine::Vector3& v);
  void SetStateHeight(const engine::Vector3& h);
  /// Turns the look frame and keeps the aim (the offset absorbs the change).
  void SetLookRotation(const engine::Quaternion& l);
  /// Turns the look frame and the aim with it.
  void SetLookRotationKeepOffset(const engine::Quaternion& l);
  void SetAimRotation(const engine::Quaternion& a);
  void SetAimOffset(const engine::Quaternion& o);
  void SetLookInput(float yaw, float pitch);
  void SetAimAngles(const engine::Vector3& e);
  /// A NaN x is logged; the value is stored anyway.
  void SetVelocity(float x, float y, float z);

  engine::Vector3 GetLeanedViewPoint() const;
  engine::Vector3 GetAimDirection() const;
  engine::Vector3& GetViewPointRef() { return viewPoint_; }
  engine::Vector3& GetStateHeightRef() { return stateHeight_; }
  engine::Quaternion& GetAimRotationRef() { return aimRotation_; }
  engine::Vector3& GetAimAnglesRef() { return aimAngles_; }
  const engine::Vector3& GetViewPoint() const { return viewPoint_; }
  const engine::Vector3& GetStateHeight() const { return stateHeight_; }
  const engine::Quaternion& GetAimRotationValue() const { return aimRotation_; }
  const engine::Vector3& GetAimAngles() const { return aimAngles_; }
  engine::Quaternion GetAimRotationA() const { return aimOffset_; }
  engine::Quaternion GetLookRotation() const { return lookRotation_; }
  engine::Quaternion GetViewRotation() const { return viewYawRotation_; }
  engine::Vector3 GetRotationAngles() const { return rotationAngles_; }
  engine::Vector3 GetAimOffsetAngles() const { return aimOffsetAngles_; }
  engine::Vector2 GetLookInput() const { return lookInput_; }
  engine::Quaternion GetInputRotation() const { return inputRotation_; }
  engine::Vector3 GetVelocity() const { return velocity_; }
  engine::Vector3 GetAngularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(const engine::Vector3& v) { angularVelocity_ = v; }
  void StoreLookRotation(const engine::Quaternion& q) { lookRotation_ = q; }
  void StoreViewYawRotation(const engine::Quaternion& q) { viewYawRotation_ = q; }
  void StoreAimOffsetAngles(const engine::Vector3& e) { aimOffsetAngles_ = e; }
  void StoreInputRotation(const engine::Quaternion& q) { inputRotation_ = q; }
  void StoreRotationAngles(const engine::Vector3& e) { rotationAngles_ = e; }
  void StoreVelocity(const engine::Vector3& v) { velocity_ = v; }
  engine::Vector3 GetViewEyePosition() const;
  engine::Quaternion GetViewEyeRotation() const;

  float GetWeight() const { return weight_; }
  /// Raises WeightChanged with the new value on a change.
  void SetWeight(float w);

  // ---- lean ----
  /// Runs the 0.02 s steps due with this frame's time.
  void UpdateLean();
  void UpdateLean(float deltaTime);
  /// Jumps to the requested side at once; the lean values stay.
  void ResetLean();
  int32_t GetRequestedLeanSide() const { return requestedLeanSide_; }
  /// Raises LeanSideChanged on a change.
  void SetRequestedLeanSide(int32_t side);
  int32_t GetLeanSide() const { return leanSide_; }
  float GetLeanAmount() const { return leanAmount_; }
  void SetLeanAmount(float x);
  float GetLeanBlendA() const { return leanBlendA_; }
  float GetLeanBlendB() const { return leanBlendB_; }
  float GetLeanTarget() const { return leanTarget_; }
  /// The values and rates of channels A, B and C.
  float GetLeanValue(int channel) const { return leanValue_[channel]; }
  float GetLeanRate(int channel) const { return leanRate_[channel]; }

  // ---- motion state ----
  int32_t GetMotionState() const { return motionState_.Id; }
  /// The state value the battle's notices follow (the motion state id).
  int32_t GetStateValue() const override { return motionState_.Id; }
  int32_t GetPreviousMotionGroup() const { return motionState_.FromGroup; }
  MotionStateRecord& GetMotionStateRef() { return motionState_; }
  /// The same id changes nothing; otherwise stores the record, takes the speeds
  /// of the new id, tells the view and raises MotionStateChanged (the id left).
  void SetMotionState(const MotionStateRecord& record);
  /// Asks for a motion state through the command facade.
  void RequestMotionState(int32_t id);
  /// The facade's after-call: the rope window of the state, then the agent.
  void OnMotionStateSubmitted(int32_t previous);
  static int32_t MapMotionState(int32_t id);
  bool IsInStateGroupA() const;
  bool IsInStateGroupB() const;
  /// The server's relay of the player's aim blend: the flag and its rate, +1 or -1 per the seconds
  /// given (infinite for 0, at once). False, nothing stored, when the flag is already so or the
  /// seconds are negative or not a number (logged).
  bool SetBlendFlag(bool flag, float seconds) override;
  bool GetBlendFlag() const { return blendFlag_; }
  float GetBlendRate() const { return blendRate_; }
  /// Blend flag changes the characters of this process took, for the run's summary.
  static int BlendFlagChanges();
  bool IsInState47() const { return motionState_.Id == 47; }
  float GetMoveSpeed() const { return moveSpeed_; }
  void SetMoveSpeed(float s) { moveSpeed_ = s; }
  float GetReferenceSpeed() const { return referenceSpeed_; }
  void SetReferenceSpeed(float s) { referenceSpeed_ = s; }
  /// The buff set's speed row when it has one, else the character's own.
  const config::MotionSpeedRow* GetMotionSpeedRow() const;

  // ---- rope window ----
  const TimeWindow& GetRopeWindowRef() const { return ropeWindow_; }
  void SetRopeWindow(const TimeWindow& window);
  bool IsInRopeWindow() const;
  void OpenRopeWindow(float delay);
  void CloseRopeWindow(float delay);
  void ApplyMotionStateRopeWindow();
  /// The rope window of an action id (7, 8, 9 and 43 open it at their hook time).
  void ApplyActionRopeWindow(int32_t actionId);

  // ---- items ----
  /// Registers under the slot; false (logged by the caller) when the slot is taken.
  bool AddItem(uint16_t slotId, Equipment* item);
  /// Drops the slot's entry when it holds this item.
  void RemoveItem(uint16_t slotId, const Equipment* item);
  Equipment* GetItem(uint16_t slotId) const;
  battle::IProperty<battle::prop::SetItemCount>* GetItemCounter(uint16_t slotId) override;

  // ---- the objects the server has the character carry or throw ----
  /// The scene object of the item the id names (its low 16 bits), spawned by that item at the pose
  /// (SpawnItemObject) and held; none (logged) when the character lacks an item that makes objects.
  /// An object already in the world under the id is taken up again and switched on.
  void AttachCarried(ecs::PackedId id, uint32_t value, std::optional<ecs::IdIndexPair> link,
                     const engine::Vector3& position, const engine::Vector3& angles) override;
  battle::ICarriedObject* FindCarried(ecs::PackedId id) override;
  /// The object is no longer held by the character (it stays where it is).
  void DetachCarried(battle::IItemObject* object) override;
  /// Detached and despawned (DespawnItemObject); it stays in the world for the replayed attach.
  void UndoCarried(battle::IItemObject* object) override;
  /// Every mode lets the object go as a detach does; its removal is the caller's.
  void ReleaseCarried(battle::IItemObject* object, int32_t mode) override;
  /// The object under the id back in the character's hands for a replay: the one it still carries, or the
  /// one it let go (the world keeps that); null when the world has no carriable object under the id. The
  /// caller keys it again and marks it held.
  battle::IItemObject* TakeBackCarried(ecs::PackedId id);
  void SetHeldObject(battle::IWorldObject* object) override { heldObject_ = object; }
  battle::IWorldObject* GetHeldObject() const { return heldObject_; }
  /// The thrown object of the item the id names, made at the pose and added to the world objects;
  /// the item's link to it (this character, the slot) replaces the one of its earlier throw.
  battle::IWorldObject* CreateThrown(ecs::PackedId id, const engine::Vector3& position,
                                     const engine::Quaternion& rotation) override;
  /// The link of the item's latest thrown object; null before its first throw.
  const battle::ThrownObjectLink* GetThrownLink(uint16_t slot) const;
  /// The throw action (44) through the command facade.
  void StartThrow() override;
  static constexpr uint8_t kThrowAction = 44;
  size_t ItemCount() const { return items_.size(); }
  /// In registration order.
  const std::vector<std::pair<uint16_t, Equipment*>>& GetItems() const { return items_; }
  /// The character keeps the item for its life.
  Equipment* Adopt(std::unique_ptr<Equipment> item);
  /// Loads a sound bank into the characters' bank set (once per name).
  static void LoadSoundBank(const std::string& name);

  static Equipment* CreateLoadoutItem(Character& owner, int32_t equipmentId, int32_t itemId,
                                      const net::NetArray<net::BattleData22>& parts);
  Equipment* GetLoadoutEquipment1() const { return loadout1_; }
  void SetLoadoutEquipment1(Equipment* e) { loadout1_ = e; }
  Equipment* GetLoadoutEquipment2() const { return loadout2_; }
  void SetLoadoutEquipment2(Equipment* e) { loadout2_ = e; }
  Equipment* GetFixedEquipment3() const { return fixed_[0]; }
  Equipment* GetFixedEquipment4() const { return fixed_[1]; }
  Equipment* GetFixedEquipment5() const { return fixed_[2]; }
  void SetFixedEquipment3(Equipment* e) { fixed_[0] = e; }
  void SetFixedEquipment4(Equipment* e) { fixed_[1] = e; }
  void SetFixedEquipment5(Equipment* e) { fixed_[2] = e; }
  Equipment* GetActiveEquipment() const { return active_; }
  void SetActiveEquipment(Equipment* item);
  uint16_t GetActiveSlotId() const;
  /// 0 clears the item in use; an id the character does not hold is logged and ignored.
  void SetActiveEquipmentById(uint16_t id);
  Equipment* GetSelectedEquipment() const { return selected_; }
  /// 0 without a selected item.
  uint16_t GetSelectedSlotId() const;
  /// An id the character does not hold is logged and ignored.
  void SelectEquipmentById(uint16_t id);
  void NotifyBeforeSelect(uint16_t) {}
  void NotifyAfterSelect(uint16_t id);
  Equipment* GetLastLoadoutEquipment() const { return lastLoadout_; }
  void SetLastLoadoutEquipment(Equipment* e) { lastLoadout_ = e; }
  Equipment* GetExtraEquipment() const { return extra_; }
  void SetExtraEquipment(Equipment* e) { extra_ = e; }
  Equipment* GetEntryEquipmentA() const { return entryA_; }
  void SetEntryEquipmentA(Equipment* e) { entryA_ = e; }
  Equipment* GetEntryEquipmentB() const { return entryB_; }
  void SetEntryEquipmentB(Equipment* e) { entryB_ = e; }
  int32_t GetBodyMode() const { return bodyMode_; }
  /// Raises BodyModeChanged on a change.
  void SetBodyMode(int32_t mode) {
    if (mode == bodyMode_) return;
    bodyMode_ = mode;
    BodyModeChanged.Raise();
  }
  bool IsLoadoutEquipment(const Equipment* item) const {
    return item && (item == loadout1_ || item == loadout2_);
  }
  /// Column 7 of the equipment row; 0 (logged) without the row.
  static uint16_t GetSlotIdOfEquipment(int32_t equipmentId);
  /// The item of the id's low 16 bits when it spawns item objects.
  Equipment* FindItemByObjectId(ecs::PackedId id) const;
  /// Has the id's item make its object, places it (angles in degrees), tells
  /// the item, files it with the battle context and switches it on; null
  /// (logged with the id's parts) when the item gives none.
  ISpawnedItemObject* SpawnItemObject(ecs::PackedId id, int32_t value, const std::any& a, const std::any& b,
                                      const engine::Vector3& position, const engine::Vector3& angles);
  /// Switches the object off, takes it out of the context and gives it back to its item (reason 2).
  void DespawnItemObject(ISpawnedItemObject* object);
  /// Submits the use count of the ConfigTable77 row's item (logged when a row or the item is missing).
  void TryUseItemConfig(int32_t configId, int32_t count);
  /// Keyed value 15 of the attributes (1 when absent) is 0.
  bool HasZeroAttribute15() const;

  // ---- components ----
  size_t GetComponentCount() const { return components_.size(); }
  CharacterComponent* GetComponent(size_t slot) const {
    return slot < components_.size() ? components_[slot].get() : nullptr;
  }
  /// Slots 0 to 4 only; none for a higher slot.
  CharacterComponent* GetFixedComponent(int slot) const;
  /// Makes a T, attaches it and stores it in the entry's slot; a slot
  /// outside the array is logged and the component released.
  template <class T>
  void AddComponent(const CharacterEntry& entry);
  void AddComponentA(const CharacterEntry& entry) override;
  void AddComponentB(const CharacterEntry& entry) override;
  void AddComponentC(const CharacterEntry& entry) override;
  void AddComponentD(const CharacterEntry& entry) override;
  void AddComponentE(const CharacterEntry& entry) override;
  void AddComponentF(const CharacterEntry& entry) override;
  void AddComponentG(const CharacterEntry& entry) override;
  void AddComponentH(const CharacterEntry& entry) override;
  void AddComponentI(const CharacterEntry& entry) override;
  /// Appends the entry of an id to the list (id 0, a missing row or
  /// descriptor: logged where it is a fault, and no entry).
  static void CreateEntry(int32_t id, int32_t index, std::vector<CharacterEntry>& list);
  /// Detaches the current listener and attaches this one; a component that is
  /// no listener is logged and changes nothing.
  void SetListener(engine::Ref<engine::Component> listener);
  engine::Ref<engine::Component> GetListener() const { return listener_; }
  void TickListener();

  // ---- action, flags and values ----
  uint8_t GetActionId() const { return action_.ActionId; }
  battle::ActionRecord& GetActionRef() { return action_; }
  /// Always stores, tells the view, applies the action's rope window and raises ActionChanged.
  void SetAction(const battle::ActionRecord& record);
  /// 1 / the second parameter (infinite for 0).
  float GetInverseScale() const { return 1.0f / action_.Params.Second; }
  bool GetFlagA() const { return flagA_; }
  void SetFlagA(bool b);
  bool GetFlagB() const { return flagB_; }
  void SetFlagB(bool b);
  bool GetFlagC() const { return flagC_; }
  void SetFlagC(bool b);
  /// The kind of ground under the character (31 while an override holds, 33 for ground that names none).
  /// It is the surface type the views' footstep switch follows, so a new kind raises SurfaceTypeChanged.
  int32_t GetSurfaceKind() const { return surfaceType_; }
  void SetSurfaceKind(int32_t kind) { SetSurfaceType(kind); }
  /// FlagB as given, FlagA only while up; every item refreshes its active state.
  void SetActive(bool b);
  const engine::Vector2& GetPlanarVectorRef() const { return planarVector_; }
  /// Nothing within a relative 0.0001 of the current value; a NaN x is logged.
  void SetPlanarVector(const engine::Vector2& v);
  bool GetExposedFlag() const { return exposed_; }
  void SetExposedFlag(bool b) { exposed_ = b; }
  /// True sets the flag for the settings' exposure time; false changes nothing.
  void MarkExposed(bool b);
  float GetFadeValue() const { return fadeValue_; }
  void SetFadeValue(float f);
  float GetFadeRate() const { return fadeRate_; }
  /// False (nothing changes) when the direction is the running one.
  bool StartFade(bool in, float duration);
  void UpdateFade();
  void UpdateFade(float deltaTime);
  float GetValueF() const { return valueF_; }
  /// The ramp item views and the local view blend by: the fade value as it runs, held to 0 to 1 (a NaN
  /// gives 0).
  float GetRampValue() const { return fadeValue_ > 0 ? (fadeValue_ < 1 ? fadeValue_ : 1) : 0; }
  /// Raises ValueFChanged with the previous value (no change test).
  void SetValueF(float v);
  float GetWeightBlendDuration() const { return weightBlend_.Duration; }
  int32_t GetLifeStage() const { return lifeStage_; }
  void SetLifeStageValue(int32_t stage) { lifeStage_ = stage; }
  void SetLifeStage(int32_t stage, float timer) {
    lifeStage_ = stage;
    lifeTimer_ = timer;
  }
  float GetLifeTimer() const { return lifeTimer_; }
  void SetLifeTimer(float t) { lifeTimer_ = t; }

  // ---- status values ----
  /// The attribute board: a write stamps a changed value with the session's time and calls the key's listeners.
  void SetAttribute(int32_t key, float value) override;
  float GetAttribute(int32_t key, float defaultValue) const override;
  float GetAttributeChangeTime(int32_t key) const;
  /// A key's sources are its change callbacks.
  void AddStatusSource(int32_t key, const Callback<float>& source);
  void RemoveStatusSource(int32_t key, const Callback<float>& source);

  // ---- counters: a base and a rate each, moving with engine time ----
  void SetCounters(uint32_t baseA, uint32_t baseB, float rateA, float rateB);
  void SetCounterRates(float rateA, float rateB);
  /// 0 while blocked; else rate x elapsed + base, truncated, a negative sum wrapping as an unsigned value.
  uint32_t GetCounterA() const;
  uint32_t GetCounterB() const;
  static int GetCounterAMax();
  static int GetCounterBMax();
  float GetCounterRateA() const { return counterRateA_; }
  float GetCounterRateB() const { return counterRateB_; }

  // ---- rope link ----
  /// How a rope id becomes the world's rope (the world installs it); null for none.
  using RopeLookup = std::function<IRopeObject*(int32_t id)>;
  static void SetRopeLookup(RopeLookup lookup);
  /// Stores the id; the rope is looked up on every read, so a rope gone reads as none.
  void SetRope(int32_t id) { ropeId_ = id; }
  int32_t GetRopeId() const { return ropeId_; }
  IRopeObject* GetRopeObject() const;
  engine::Vector3 GetRopeEndA() const;
  engine::Vector3 GetRopeEndB() const;
  /// 0 without a rope.
  float GetRopePointHeight() const;
  /// Stores the rope's facing and derives the four rope rotations and the rope plane.
  void SetRopeRotation(const engine::Quaternion& q);
  engine::Quaternion& GetRopeRotationRef() { return ropeRotation_; }
  engine::Quaternion GetRopeRotationA() const { return ropeRotationA_; }
  engine::Quaternion GetRopeRotationB() const { return ropeRotationB_; }
  engine::Quaternion GetRopeUprightRotation() const { return ropeUpright_; }
  engine::Quaternion GetRopeInvertedRotation() const { return ropeInverted_; }
  void SetRopeRotationA(const engine::Quaternion& q) { ropeRotationA_ = q; }
  void SetRopeRotationB(const engine::Quaternion& q) { ropeRotationB_ = q; }
  void SetRopeUprightRotation(const engine::Quaternion& q) { ropeUpright_ = q; }
  void SetRopeInvertedRotation(const engine::Quaternion& q) { ropeInverted_ = q; }
  const RopePlane& GetRopePlane() const { return ropePlane_; }
  void SetRopePlane(const RopePlane& plane) { ropePlane_ = plane; }
  int32_t& GetRopePlaneInfoRef() { return ropePlaneInfo_; }
  void SetRopePlaneInfo(const int32_t& info) { ropePlaneInfo_ = info; }

  // ---- tracked scene prop ----
  engine::Ref<engine::Component> GetTrackedObject() const { return trackedObject_; }
  void SetTrackedObject(engine::Ref<engine::Component> prop) { trackedObject_ = std::move(prop); }
  /// The scene prop the battle files under the id, or none.
  void TrackObjectById(int32_t id);
  /// The tracked prop's id while it is alive; 0 otherwise.
  int32_t GetTrackedObjectId() const;

  // ---- accessors ----
  bool IsEnemy() const;
  battle::BuffSet& GetStateTables() { return *buffSet_; }
  bool HasBuffTag1() const;
  /// Whether the battle session focuses this character's agent.
  bool IsFocused() const;
  static float GetMoveAcceleration();
  /// The reference speeds of the motion states, in the settings' order (the battle settings' move speeds).
  static const std::array<float, 7>& GetReferenceSpeedSettings();
  bool GetBodyOverride() const { return bodyOverride_; }
  void SetBodyOverride(bool on) { bodyOverride_ = on; }
  /// The object the toxin removal would clear (none: nothing to remove).
  bool HasRemovalTarget() const { return removalTarget_ != nullptr; }
  battle::ISceneItem* GetRemovalTarget() const { return removalTarget_; }
  void SetRemovalTarget(battle::ISceneItem* target) { removalTarget_ = target; }
  /// While either is set the local agent moves the character by no input.
  bool IsMovementLocked() const { return movementLocked_; }
  void SetMovementLocked(bool on) { movementLocked_ = on; }
  bool IsControlLocked() const { return controlLocked_; }
  void SetControlLocked(bool on) { controlLocked_ = on; }
  /// Column 15 of the character row (battle overrides patch the row itself); 0 without a row.
  int32_t GetMaxHealth() const;
  /// The override body's energy: 0 while blocked, else base + rate × (session time − stamp),
  /// within 0 and the maximum.
  int32_t GetEnergy() const;
  void SetEnergy(float base, float rate, float stamp) {
    energyBase_ = base;
    energyRate_ = rate;
    energyStamp_ = stamp;
  }
  int32_t GetEnergyMaximum() const { return energyMaximum_; }
  void SetEnergyMaximum(int32_t maximum) { energyMaximum_ = maximum; }
  /// The traversal anchor the character is at; none off an anchor.
  const ITraversalAnchor* GetTraversalAnchor() const { return traversalAnchor_; }
  void SetTraversalAnchor(const ITraversalAnchor* anchor) { traversalAnchor_ = anchor; }

  // ---- down state ----
  /// 0 up, 1 going down, 2 down, 3 down after the hold time. Every write
  /// raises BlockedStateChanged; a value outside 0 to 3 is logged and refused.
  void SetBlockedState(int32_t state);
  bool IsBlocked() const override { return blockedState_ != 0; }
  float GetDownStartTime() const { return downStartTime_; }
  void SetDownStartTime(float t) { downStartTime_ = t; }
  /// 0 up, the share of the fall (or of the rope drop and its extra time) while going down, 1 down.
  float GetDownProgress() const;
  /// Begins the down sequence: unlinks, stamps the start, computes the fall
  /// from a ground probe, closes the rope window, tells the view and, for a
  /// character outside the local team, broadcasts how many of its team still stand.
  void StartDown(int32_t a, int32_t b, const engine::Vector3& direction);
  /// Ends it: links, +inf start, up, the display pair and life stage given, the view told.
  void Revive(IdPair displayPair, int32_t lifeStage, battle::ISceneItem* linkedObject,
              engine::Ref<engine::Component> cameraAnchor);
  const DownTrajectory& GetDownTrajectory() const { return downTrajectory_; }
  const engine::Vector3& GetDownDirection() const { return downDirection_; }
  int32_t GetDownParamA() const { return downParamA_; }
  uint16_t GetDownParamB() const { return downParamB_; }
  /// The scene item the character is linked to; a change keeps the old one's id.
  battle::ISceneItem* GetLinkedObject() const { return linkedObject_; }
  battle::ISceneItem* GetLinkedItem() const override { return linkedObject_; }
  void SetLinkedObject(battle::ISceneItem* item);
  /// The view object of the placed object the character keeps (the pack it set down).
  engine::Ref<engine::Object> GetLinkedPlacedObject() const { return linkedPlacedObject_; }
  void SetLinkedPlacedObject(engine::Ref<engine::Object> view) { linkedPlacedObject_ = std::move(view); }
  /// The scene prop the character is attached to (the viewing prop it looks through); a change keeps the
  /// scene id of the old one while it is a live member of the scene-prop family.
  engine::Ref<engine::Component> GetCameraAnchor() const { return cameraAnchor_; }
  void SetCameraAnchor(engine::Ref<engine::Component> link);
  int32_t GetSpecialModeId() const override { return specialModeId_; }
  void SetSpecialModeId(int32_t id) { specialModeId_ = id; }
  ecs::PackedId GetSpecialModeData() const override { return specialModeData_; }
  void SetSpecialModeData(ecs::PackedId id) { specialModeData_ = id; }
  const engine::Vector3& GetLastPosition() const { return lastPosition_; }
  const engine::Vector3& GetLastAimAngles() const { return lastAimAngles_; }

  // ---- view ----
  ICharacterView* GetView() const { return view_; }
  void SetViewObject(ICharacterView* view);
  /// Binds a variant, hands the attachment over and re-applies every item.
  void SetView(ICharacterView* view);
  ICharacterView* GetOrCreateFirstView();
  ICharacterView* GetOrCreateSecondView();
  /// The second variant's component when it was made; never makes it.
  engine::Ref<engine::Component> GetSecondViewRef() const { return secondView_; }
  void SwitchToFirstView() { SetView(GetOrCreateFirstView()); }
  void SwitchToSecondView() { SetView(GetOrCreateSecondView()); }
  /// The bound view's answer; true without one.
  bool IsViewInFirstMode() const override;
  bool IsViewInFirstModeFwd() const { return IsViewInFirstMode(); }
  IdPair GetDisplayPair() const { return displayPair_; }
  void SetDisplayPair(IdPair pair);
  /// The pair with the mode and extra position a display message gave (kept for the view), then the pair.
  void SetDisplayPair(IdPair pair, std::optional<int32_t> mode, std::optional<engine::Vector3> extra);
  std::optional<int32_t> GetDisplayMode() const { return displayMode_; }
  std::optional<engine::Vector3> GetDisplayExtra() const { return displayExtra_; }
  void SetDisplayPairSilently(IdPair pair) { displayPair_ = pair; }
  int32_t GetDefaultDisplayId() const;
  // Forwarders of the bound view's answers; neutral values without a view.
  engine::Ref<engine::Transform> GetViewItemRoot() const;
  engine::Vector3 GetViewMarkerPoint() const;
  engine::Ref<engine::Transform> GetViewItemRootB() const;
  BoneRef GetViewMainBone() const;
  std::vector<BoneRef> GetViewBones() const;
  engine::Vector3 GetViewFocusPoint() const;
  void PlayViewHit(int32_t kind, const std::any& a, const std::any& b, const std::any& c);
  void RefreshView();
  void NotifyViewA(const std::any& object);
  void NotifyViewB(const std::any& object);
  void PlayViewEffect(const std::any& a, const std::any& b);
  void PlayViewPair(int32_t a, int32_t b);
  /// A hit shown on the bound view's body: the part is its hit zone, the ray (when the message had both
  /// ends) the collider-local point and direction, then the hit point and the shot direction.
  void ShowHit(int32_t part, const std::optional<std::pair<engine::Vector3, engine::Vector3>>& ray,
               engine::Vector3 first, engine::Vector3 second) override;
  /// A received shot of this character's shown on its bound view (not the local weapon's own fire).
  void PresentFire(int fireMode) override;
  /// The recent-fire mark: set with the session time it lasts until.
  void SetRecentFireMark(float endTime) override;
  bool HasRecentFireMark() const { return recentFire_; }
  float GetRecentFireEnd() const { return recentFireEnd_; }
  /// Marks set on all characters since start (the run's summary counts them).
  static int GetRecentFireMarksSet();
  bool GetServerFlag() const override { return serverFlag_; }
  void SetServerFlag(bool flag) override { serverFlag_ = flag; }
  /// A received shot with its end points: handed to the bound view's near-miss test.
  void ForwardRemoteShots(const net::IBattleMessage* shot, const std::vector<engine::Vector3>* endPoints);

  // ---- small values ----
  void RaiseNotice(int32_t value) { NoticeReceived.Raise(value); }
  /// The received player commands' int-value event is the character's notice.
  void RaiseValueEvent(int32_t value) override { RaiseNotice(value); }
  int32_t GetIntValueG() const { return intValueG_; }
  void SetIntValueG(int32_t v);
  engine::Ref<engine::GameObject> GetRefJ() const { return refJ_; }
  /// An object ticked with the character's agent (its per-frame notice).
  ISessionObject* GetAuxObject() const { return auxObject_; }
  void SetAuxObject(ISessionObject* object) { auxObject_ = object; }
  /// The snapshot values: a 32-bit value, an integer, a yaw rotation and a float.
  uint32_t GetSnapshotBits() const { return snapshotBits_; }
  int32_t GetSnapshotInt() const { return snapshotInt_; }
  engine::Quaternion GetSnapshotRotation() const { return snapshotRotation_; }
  float GetSnapshotValue() const { return snapshotValue_; }
  /// The rope throw's hold value, sent as the character's int command (0 clears it).
  void SetThrowHold(int32_t value);
  int32_t GetThrowHold() const { return throwHold_; }
  void SetRefJ(engine::Ref<engine::GameObject> o) { refJ_ = o; }
  int32_t GetBlockedState() const { return blockedState_; }
  /// One int other characters' code reads and writes.
  int32_t GetExtraInt() const { return extraInt_; }
  void SetExtraInt(int32_t value) { extraInt_ = value; }

  // ---- events ----
  battle::ContextEvent<> PlanarVectorChanged;
  battle::ContextEvent<int32_t> MotionStateChanged;
  battle::ContextEvent<> ActionChanged;
  battle::ContextEvent<> BlockedStateChanged;
  battle::ContextEvent<> BodyModeChanged;
  battle::ContextEvent<> FlagAChanged;
  battle::ContextEvent<float> WeightChanged;
  battle::ContextEvent<float> ValueFChanged;
  battle::ContextEvent<> RopeWindowChanged;
  battle::ContextEvent<int32_t> NoticeReceived;
  battle::ContextEvent<int32_t> IntValueGChanged;
  battle::ContextEvent<> LeanSideChanged;
  battle::ContextEvent<> SelectedEquipmentChanged;
  battle::ContextEvent<> ActiveEquipmentChanged;
  battle::ContextEvent<> AimOffsetChanged;
  battle::ContextEvent<> AimRotationChanged;
  battle::ContextEvent<> PositionChanged;
  battle::ContextEvent<> RotationChanged;
  /// The view angles were set.
  battle::ContextEvent<> ViewChanged;
  /// The surface type under the character changed (its new type).
  battle::ContextEvent<int32_t> SurfaceTypeChanged;
  int32_t GetSurfaceType() const { return surfaceType_; }
  /// Raises SurfaceTypeChanged on a change only.
  void SetSurfaceType(int32_t type) {
    if (type == surfaceType_) return;
    surfaceType_ = type;
    SurfaceTypeChanged.Raise(type);
  }

  // ---- facade interfaces ----
  MotionStateRecord Get(battle::prop::SetMotionState) const override { return motionState_; }
  void Set(battle::prop::SetMotionState, const MotionStateRecord& r) override { SetMotionState(r); }
  void OnAfterChange(battle::prop::SetMotionState, const MotionStateRecord& previous) override {
    OnMotionStateSubmitted(previous.Id);
  }
  int GetMotionGroup(int stateId) const override { return MapMotionState(stateId); }
  uint16_t Get(battle::prop::SetItemId) const override { return GetActiveSlotId(); }
  void Set(battle::prop::SetItemId, const uint16_t& id) override { SetActiveEquipmentById(id); }
  uint16_t Get(battle::prop::SetActiveItemId) const override { return GetSelectedSlotId(); }
  void Set(battle::prop::SetActiveItemId, const uint16_t& id) override { SelectEquipmentById(id); }
  void OnBeforeChange(battle::prop::SetActiveItemId, const uint16_t& next) override { NotifyBeforeSelect(next); }
  void OnAfterChange(battle::prop::SetActiveItemId, const uint16_t& previous) override;
  /// The rope window (start, end) of the window command.
  battle::FloatPair Get(battle::prop::SetPairA) const override { return {ropeWindow_.Start, ropeWindow_.End}; }
  void Set(battle::prop::SetPairA, const battle::FloatPair& w) override { SetRopeWindow({w.First, w.Second}); }
  battle::ActionRecord Get(battle::prop::PlayAction) const override { return action_; }
  void Set(battle::prop::PlayAction, const battle::ActionRecord& r) override { SetAction(r); }
  bool Get(battle::prop::SetFlagB) const override { return flagB_; }
  void Set(battle::prop::SetFlagB, const bool& b) override { SetFlagB(b); }
  bool Get(battle::prop::SetFlagC) const override { return flagC_; }
  void Set(battle::prop::SetFlagC, const bool& b) override { SetFlagC(b); }
  /// The planar vector.
  engine::Vector2 Get(battle::prop::SetPairB) const override { return planarVector_; }
  void Set(battle::prop::SetPairB, const engine::Vector2& v) override { SetPlanarVector(v); }
  /// The velocity and the angular velocity of the pose sync.
  /// The weapon's recoil offset (degrees: x horizontal, y vertical), replayed like the other pose values.
  engine::Vector2 Get(battle::prop::SetRecoilOffset) const override { return recoilOffset_; }
  void Set(battle::prop::SetRecoilOffset, const engine::Vector2& v) override { recoilOffset_ = v; }
  engine::Vector2 GetRecoilOffset() const { return recoilOffset_; }
  engine::Vector3 Get(battle::prop::SetVectorA) const override { return velocity_; }
  void Set(battle::prop::SetVectorA, const engine::Vector3& v) override { velocity_ = v; }
  engine::Vector3 Get(battle::prop::SetVectorB) const override { return angularVelocity_; }
  void Set(battle::prop::SetVectorB, const engine::Vector3& v) override { angularVelocity_ = v; }
  // The snapshot values' setters live in the source: what they feed besides the snapshot changes there.
  uint32_t Get(battle::prop::SetValueA) const override { return snapshotBits_; }
  void Set(battle::prop::SetValueA, const uint32_t& v) override;
  int32_t Get(battle::prop::SetValueB) const override { return snapshotInt_; }
  void Set(battle::prop::SetValueB, const int32_t& v) override;
  engine::Quaternion Get(battle::prop::SetValueC) const override { return snapshotRotation_; }
  void Set(battle::prop::SetValueC, const engine::Quaternion& v) override;
  float Get(battle::prop::SetValueD) const override { return snapshotValue_; }
  void Set(battle::prop::SetValueD, const float& v) override;
  /// Two reported values of other players' characters, kept as they come.
  uint32_t Get(battle::prop::SetValueE) const override { return reportValueE_; }
  void Set(battle::prop::SetValueE, const uint32_t& v) override { reportValueE_ = v; }
  uint32_t Get(battle::prop::SetValueF) const override { return reportValueF_; }
  void Set(battle::prop::SetValueF, const uint32_t& v) override { reportValueF_ = v; }
  int32_t Get(battle::prop::SetIntB) const override { return throwHold_; }
  void Set(battle::prop::SetIntB, const int32_t& v) override { throwHold_ = v; }
  int32_t Get(battle::prop::SetBodyMode) const override { return bodyMode_; }
  void Set(battle::prop::SetBodyMode, const int32_t& mode) override { SetBodyMode(mode); }

#define KESTREL_CHANNEL_DECL(Name, Type, store, flag)                                                       \
  bool IsBlending(battle::channel::Name) const override { return flag; }                                   \
  void SetBlending(battle::channel::Name, bool on) override { flag = on; }                                 \
  float GetBlendStartTime(battle::channel::Name) const override { return store.Start; }                    \
  void SetBlendStartTime(battle::channel::Name, float t) override { store.Start = t; }                     \
  float GetBlendDuration(battle::channel::Name) const override { return store.Duration; }                  \
  void SetBlendDuration(battle::channel::Name, float d) override { store.Duration = d; }                   \
  Type GetBlendFrom(battle::channel::Name) const override { return store.From; }                           \
  void SetBlendFrom(battle::channel::Name, const Type& v) override { store.From = v; }                     \
  Type GetBlendTo(battle::channel::Name) const override { return store.To; }                               \
  void SetBlendTo(battle::channel::Name, const Type& v) override { store.To = v; }                         \
  void SetVisibleValue(battle::channel::Name, const Type& v) override { ApplyChannel(battle::channel::Name{}, v); }
  KESTREL_CHARACTER_CHANNELS(KESTREL_CHANNEL_DECL)
#undef KESTREL_CHANNEL_DECL
#define KESTREL_TARGET_DECL(Tag, Channel)                                                                 \
  battle::prop::Tag::Value Get(battle::prop::Tag) const override { return ChannelValue(battle::channel::Channel{}); } \
  void Set(battle::prop::Tag, const battle::prop::Tag::Value& v) override { ApplyChannel(battle::channel::Channel{}, v); }
  KESTREL_CHARACTER_TARGETS(KESTREL_TARGET_DECL)
#undef KESTREL_TARGET_DECL

  /// The current value a channel's record blends (what its apply writes).
  engine::Quaternion ChannelValue(battle::channel::LookRotation) const { return lookRotation_; }
  engine::Quaternion ChannelValue(battle::channel::LookRotationB) const { return lookRotation_; }
  engine::Vector3 ChannelValue(battle::channel::HeightOffset) const { return viewPoint_; }
  engine::Vector3 ChannelValue(battle::channel::HeightOffsetB) const { return stateHeight_; }
  engine::Quaternion ChannelValue(battle::channel::AimRotation) const { return aimOffset_; }
  engine::Quaternion ChannelValue(battle::channel::AimRotationB) const { return aimRotation_; }
  engine::Vector3 ChannelValue(battle::channel::Position) const { return GetPosition(); }
  engine::Vector3 ChannelValue(battle::channel::PositionB) const { return GetPosition(); }
  engine::Quaternion ChannelValue(battle::channel::Rotation) const { return GetRotation(); }
  engine::Quaternion ChannelValue(battle::channel::RotationB) const { return GetRotation(); }
  float ChannelValue(battle::channel::Weight) const { return weight_; }
  void ApplyChannel(battle::channel::LookRotation, const engine::Quaternion& v) { SetLookRotation(v); }
  void ApplyChannel(battle::channel::LookRotationB, const engine::Quaternion& v) { SetLookRotationKeepOffset(v); }
  void ApplyChannel(battle::channel::HeightOffset, const engine::Vector3& v) { SetViewPoint(v); }
  void ApplyChannel(battle::channel::HeightOffsetB, const engine::Vector3& v) { SetStateHeight(v); }
  void ApplyChannel(battle::channel::AimRotation, const engine::Quaternion& v) { SetAimOffset(v); }
  void ApplyChannel(battle::channel::AimRotationB, const engine::Quaternion& v) { SetAimRotation(v); }
  void ApplyChannel(battle::channel::Position, const engine::Vector3& v) { SetPositionKeepViewPoint(v); }
  void ApplyChannel(battle::channel::PositionB, const engine::Vector3& v) { SetPositionMoveViewPoint(v); }
  void ApplyChannel(battle::channel::Rotation, const engine::Quaternion& v) { SetRotationKeepViewPoint(v); }
  void ApplyChannel(battle::channel::RotationB, const engine::Quaternion& v) { SetRotationMoveViewPoint(v); }
  void ApplyChannel(battle::channel::Weight, const float& v) { SetWeight(v); }

 private:
  // The object in the slot, taken from any other holder and in place of the slot's other object.
  void HoldInSlot(uint16_t slot, battle::IItemObject* object, battle::ICarriedObject* carried);
  void RecomputeAim();
  void LeanStep();
  void SetUpEmitter();
  void CreateSecondaryEntity();
  void InstallEntries(const std::vector<CharacterEntry>& entries);
  void AttachToBattleContext();
  void StoreComponent(const CharacterEntry& entry, std::unique_ptr<CharacterComponent> component);
  ICharacterView* MakeView(bool first);
  // The skin rows' models and materials onto a newly made view variant.
  void DressFirstView(const engine::Ref<engine::GameObject>& instance) const;
  void DressSecondView(const engine::Ref<engine::GameObject>& instance) const;

  const battle::CharacterSpawnInfo* spawn_ = nullptr;
  std::unique_ptr<battle::CharacterSpawnInfo> ownedSpawn_;
  const config::CharacterRow* characterRow_ = nullptr;
  const config::SkinRow* skinRow_ = nullptr;
  const config::SkinRowB* skinRowB_ = nullptr;
  const config::CharacterSoundRow* soundRow_ = nullptr;
  const config::MotionSpeedRow* motionSpeedRow_ = nullptr;
  ecs::EntityId entity_{};
  ecs::EntityId secondaryEntity_{};
  ecs::EntityId emitterEntity_{};
  std::unique_ptr<battle::BuffSet> buffSet_;
  std::unique_ptr<battle::StatusBoard> attributes_;
  bool registered_ = false;
  // Subscribed to the battle's received shots from creation to release.
  bool shotsSubscribed_ = false;
  using RemoteShotsCallback = decltype(battle::BattleContext::RemoteShots)::HandlerType;
  RemoteShotsCallback RemoteShotsHandler();
  void UnsubscribeRemoteShots();
  bool destroyed_ = false;

  int32_t blockedState_ = 0;
  int32_t extraInt_ = 0;
  uint32_t counterBaseA_ = 0, counterBaseB_ = 0;
  float counterRateA_ = 0, counterRateB_ = 0, counterStart_ = 0;
  int32_t ropeId_ = 0;
  engine::Quaternion ropeRotation_ = engine::Quaternion::identity();
  engine::Quaternion ropeRotationA_ = engine::Quaternion::identity();
  engine::Quaternion ropeRotationB_ = engine::Quaternion::identity();
  engine::Quaternion ropeUpright_ = engine::Quaternion::identity();
  engine::Quaternion ropeInverted_ = engine::Quaternion::identity();
  RopePlane ropePlane_;
  int32_t ropePlaneInfo_ = 0;
  bool bodyOverride_ = false;
  battle::ISceneItem* removalTarget_ = nullptr;
  float energyBase_ = 0;
  float energyRate_ = 0;
  float energyStamp_ = 0;
  int32_t energyMaximum_ = 100;
  const ITraversalAnchor* traversalAnchor_ = nullptr;
  bool movementLocked_ = false;
  bool controlLocked_ = false;
  engine::Ref<engine::Component> trackedObject_;
  float downStartTime_ = 0;
  engine::Vector3 downDirection_{};
  int32_t downParamA_ = 0;
  uint16_t downParamB_ = 0;
  DownTrajectory downTrajectory_;
  battle::ISceneItem* linkedObject_ = nullptr;
  engine::Ref<engine::Object> linkedPlacedObject_;
  ecs::PackedId specialModeData_{};
  bool recentFire_ = false;
  float recentFireEnd_ = 0.0f;
  bool serverFlag_ = false;
  engine::Ref<engine::Component> cameraAnchor_;
  int32_t specialModeId_ = 0;
  float moveSpeed_ = 0;
  bool blendFlag_ = false;
  float blendRate_ = 0;
  float constantValue_ = kConstantValue;
  float referenceSpeed_ = 0;
  IdPair displayPair_;
  std::optional<int32_t> displayMode_;
  std::optional<engine::Vector3> displayExtra_;
  MotionStateRecord motionState_{1, 0, 0};
  TimeWindow ropeWindow_;
  int32_t intValueG_ = 0;
  engine::Ref<engine::GameObject> refJ_;
  ISessionObject* auxObject_ = nullptr;
  uint32_t snapshotBits_ = 0;
  uint32_t reportValueE_ = 0;
  uint32_t reportValueF_ = 0;
  int32_t snapshotInt_ = 0;
  int32_t throwHold_ = 0;
  /// Carried objects by item slot.
  std::map<uint16_t, battle::IItemObject*> carried_;
  battle::IWorldObject* heldObject_ = nullptr;
  /// The latest thrown object's link by item slot.
  std::map<uint16_t, battle::ThrownObjectLink> thrownLinks_;
  battle::IWorldObject* MakeItemObject(ecs::PackedId id, const engine::Vector3& position,
                                       const engine::Quaternion& rotation);
  engine::Quaternion snapshotRotation_ = engine::Quaternion::identity();
  float snapshotValue_ = 0;
  engine::Ref<engine::Component> listener_;
  ICharacterListener* listenerInterface_ = nullptr;
  battle::ActionRecord action_;
  bool flagA_ = true, flagB_ = true, flagC_ = false, exposed_ = false, fadeIn_ = false;
  float exposedUntil_ = 0, fadeValue_ = 0, fadeRate_ = 0, valueF_ = 0, lifeTimer_ = 0;
  int32_t lifeStage_ = 1;
  engine::Vector2 planarVector_{};
  engine::Vector2 recoilOffset_{};
  engine::Vector3 lastPosition_{}, lastAimAngles_{};

  // View
  ICharacterView* view_ = nullptr;
  engine::Ref<engine::Component> firstView_;
  engine::Ref<engine::Component> secondView_;

  // Lean: channels A, B, C.
  float leanTarget_ = 0;
  float leanRate_[3] = {0, 0, 0};
  float leanValue_[3] = {0, 0, 0};
  float leanBlendA_ = 0;
  float leanBlendB_ = 0;
  float leanAmount_ = 0;
  float leanAccumulator_ = 0;
  int32_t leanSide_ = 1;
  int32_t requestedLeanSide_ = 1;

  // Items, in registration order.
  std::vector<std::pair<uint16_t, Equipment*>> items_;
  std::vector<std::unique_ptr<Equipment>> owned_;
  Equipment* active_ = nullptr;
  Equipment* loadout1_ = nullptr;
  Equipment* loadout2_ = nullptr;
  Equipment* fixed_[3] = {nullptr, nullptr, nullptr};
  Equipment* selected_ = nullptr;
  Equipment* lastLoadout_ = nullptr;
  Equipment* extra_ = nullptr;
  Equipment* entryA_ = nullptr;
  Equipment* entryB_ = nullptr;
  int32_t bodyMode_ = 1;
  int32_t surfaceType_ = 0;

  // Pose.
  engine::Vector3 aimAngles_{};
  engine::Vector2 lookInput_{};
  engine::Vector3 stateHeight_{};
  engine::Quaternion aimOffset_ = engine::Quaternion::identity();
  engine::Vector3 viewPoint_{};
  engine::Quaternion aimRotation_ = engine::Quaternion::identity();
  engine::Vector3 velocity_{};
  engine::Vector3 rotationAngles_{};
  engine::Quaternion lookRotation_ = engine::Quaternion::identity();
  engine::Quaternion viewYawRotation_ = engine::Quaternion::identity();
  engine::Vector3 aimOffsetAngles_{};
  engine::Quaternion inputRotation_ = engine::Quaternion::identity();
  engine::Vector3 angularVelocity_{};
  float weight_ = 0;

  // Blend records (the two position and the two rotation records share storage).
  BlendStore<engine::Quaternion> lookBlend_, lookBlendB_, aimOffsetBlend_, aimRotationBlend_, rotationBlend_;
  BlendStore<engine::Vector3> viewPointBlend_, stateHeightBlend_, positionBlend_;
  BlendStore<float> weightBlend_;
  bool lookActive_ = false, lookActiveB_ = false, stateHeightActive_ = false, aimOffsetActive_ = false,
       viewPointActive_ = false, aimRotationActive_ = false, positionActive_ = false, positionActiveB_ = false,
       rotationActive_ = false, rotationActiveB_ = false, weightActive_ = false;

  std::vector<std::unique_ptr<CharacterComponent>> components_;
  std::vector<CharacterEntry> entries_;
};

#undef KESTREL_CHANNEL_BASE
#undef KESTREL_TARGET_BASE

}  // namespace kestrel::character

#include "character/core/CharacterComponents.h"

template <class T>
void kestrel::character::Character::AddComponent(const CharacterEntry& entry) {
  auto component = std::make_unique<T>();
  component->Attach(this, &entry);
  StoreComponent(entry, std::move(component));
}
