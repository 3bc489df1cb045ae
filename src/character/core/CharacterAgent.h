#pragma once
// The engine component that stands for one character in the scene: it owns
// the character's commander (timed pose changes) and its presenter (timers on
// the battle clock), ties the character to its scene object, runs the
// character's per-frame work and offers the rest of the game a read-through
// of the character's state. The local and the remote agents derive from it;
// each start-up makes the commander, attaches and tells the components.
// Release ends an agent once and destroys its scene object. Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "battle/ParticipantInfo.h"
#include "battle/motion/PoseBlend.h"
#include "character/ObjectIdAllocator.h"
#include "character/core/AgentInterfaces.h"
#include "battle/session/BattleAgents.h"
#include "character/CharacterTimers.h"
#include "character/core/Character.h"
#include "character/core/CharacterComponents.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::battle {
class CameraPose;
}

namespace kestrel::character {

class AgentCameraTarget;
class BodyRotationStates;
class CharacterCommander;
class Equipment;

/// What a camera switch writes into the camera it hands over to.
struct CameraParameters {
  int32_t CullingMask = -1;
};

/// Two items of a character (the second may be none).
struct ItemPair {
  Equipment* First = nullptr;
  Equipment* Second = nullptr;
};

/// The base part of a state snapshot: an optional body part (yaw in degrees,
/// a float and a 32-bit value) and an optional integer part.
struct StateSnapshot {
  struct Body {
    float Yaw = 0;
    float Value = 0;
    uint32_t Bits = 0;
  };
  std::optional<Body> BodyPart;
  std::optional<int32_t> SecondPart;
};

/// The hold pose around a device placed at a point: the view point and the
/// aim rotation (first), the body position and the body and look rotation (second).
struct HoldPose {
  engine::Vector3 FirstPosition;
  engine::Quaternion FirstRotation = engine::Quaternion::identity();
  engine::Vector3 SecondPosition;
  engine::Quaternion SecondRotation = engine::Quaternion::identity();
};

/// Where and how a character gets onto a rope (the caller picks the operation by the type).
struct RopeEntry {
  enum Type { kGround = 1, kRoof = 2, kWindow = 3, kRailing = 4 };
  int32_t EntryType = kGround;
  engine::Vector3 RopePoint;
  engine::Vector3 RailingPoint;
  engine::Vector3 Direction;
  engine::Quaternion Rotation = engine::Quaternion::identity();
};

/// Where a rope is thrown from.
struct RopeThrow {
  enum Origin { kGround = 1, kRoof = 2, kIndoors = 3, kRailing = 4 };
  int32_t Origin = kGround;
  engine::Vector3 Position;
  engine::Quaternion Rotation = engine::Quaternion::identity();
};

/// The times of a device operation: blend, total, hold.
struct OperateTimes {
  float Blend = 0;
  float Total = 0;
  float Hold = 0;
};

class CharacterAgent : public engine::Behaviour,
                       public ICharacterAgent,
                       public battle::IBattleAgent,
                       public battle::IParticipantQueries,
                       public ICharacterComponentVisitor,
                       public IBlendVectorTarget,
                       public IAgentEquipment {
 public:
  /// The separators of the scene object's name: prefix, id, display name, asset name.
  static constexpr const char* kNameSeparator = "_";
  static constexpr const char* kNamePartSeparator = "-";
  /// The game event raised when the third-person camera is taken.
  static constexpr int kThirdPersonCameraEvent = 65;

  CharacterAgent();
  ~CharacterAgent() override;
  /// Instantiate copies the prefab's agent as a fresh one of the same class.
  std::unique_ptr<engine::Component> Clone() const override = 0;

  /// Instantiates the prefab, names the object after the character, moves it
  /// to the battle manager's scene and gives its agent the character. Null
  /// (logged, the object destroyed) when the prefab carries no agent.
  static CharacterAgent* Spawn(Character& character, const engine::Ref<engine::GameObject>& prefab,
                               const std::string& namePrefix);
  /// The scene object's name for a character.
  static std::string ComposeName(const Character& character, const std::string& prefix);
  /// The hold pose around a device at (position, rotation); the flags pick the offsets.
  static HoldPose GetPose(bool firstFlag, bool secondFlag, const engine::Vector3& position,
                          const engine::Quaternion& rotation);

  void CreateCommander();

  // ---- lifecycle (the subclasses extend these) ----
  /// Owner and link of the character, cached transform, the rotation follower.
  virtual void Attach();
  /// Every component introduces itself, then the ready hook.
  virtual void NotifyAttached();
  /// The height of the current motion state, as after a change from it.
  virtual void RefreshStateHeight();
  /// Once: release hooks, the rotation follower removed, the scene object destroyed.
  virtual void Release();
  virtual void Deactivate();
  virtual void Reactivate();
  /// The item of the slot hears (value, object); a slot the character lacks is logged.
  virtual void ForwardToItem(uint16_t slotId, int32_t value, const std::any& object);
  virtual void ForwardToItemB(uint16_t slotId, int32_t value, const std::any& object);
  virtual void ClearAuxObject();
  virtual void SetAuxObject(ISessionObject* object);

  /// Starts the character's down sequence (the subclasses add to it).
  virtual void EnterDown(int32_t a, int32_t b, const engine::Vector3& direction);

  /// The per-frame work (the subclasses' update calls it): blends, timers,
  /// the aux object, then the down sequence's fall and state steps.
  virtual void TickAgent();
  bool IsReleased() const { return released_; }

  // ---- the battle session's side ----
  /// The subclass start-up: commander, attach, components, height.
  void Initialise() override;
  void Tick() override { TickAgent(); }
  void Teardown() override { Release(); }
  Character* GetCharacter() override { return character_; }
  /// The participant record's base point: the character's position (origin without one).
  engine::Vector3 Query6() const override;
  bool IsLive() const override;
  engine::Ref<engine::GameObject> GetGameObject() const override { return gameObject(); }
  void DestroyView() override;
  /// The agent's own character view (null once released): the camera follows
  /// it while the agent or a spectator watching it is the focus.
  battle::ICameraTarget* GetCameraTarget() override;
  /// Focused again: the camera height of the current motion state at once, and the camera
  /// takes the character's pose as it is (a pose blend started out of view does not run on).
  void PrepareFocus() override {
    poseBlend_.SetActive(false);
    SnapStateHeight();
  }
  /// What the camera takes of the character each frame while it follows this
  /// agent: the local agent's own look, another player's view record.
  virtual void FillCameraPose(battle::CameraPose& pose) = 0;

  // ---- the height of the motion state ----
  /// The current state's height rule, entered from `previous`.
  void ApplyMotionStateHeight(int32_t previous);
  void ApplyMotionStateHeightFrom(int32_t previous) { ApplyMotionStateHeight(previous); }
  /// The character's submitted motion-state changes re-apply the height.
  void OnMotionStateLeft(int32_t previous) override { ApplyMotionStateHeightFrom(previous); }
  /// Blends to the current state's tuning height when it is not already there or on its way.
  void ApplyStateHeight(float duration);
  /// Sets the current state's tuning height at once, always.
  void SnapStateHeight();
  /// Whether (0, h, 0) differs from the running height blend's target, or from the height without one.
  bool NeedsStateHeight(float h) const;

  // ---- scripted pose sequences (blends through the commander, steps chained by the presenter) ----
  /// To the stand-off point beside a fixed gun operated at (p, r), over d.
  void BlendToGunApproach(const engine::Vector3& p, const engine::Quaternion& r, float d);
  /// From the stand-off point onto the gun; `done` runs after d.
  void BlendOntoGun(const engine::Vector3& p, const engine::Quaternion& r, std::function<void()> done, float d);
  /// Back to the stand-off point along the view rotation, at once.
  void SnapOffGun(const engine::Vector3& p);
  /// Back to the stand-off point of a gun operated at p, along the character's rotation, over the leave time.
  void BlendOffGun(const engine::Vector3& p);
  /// Stops the pose blends where they are; the completion of a running BlendOntoGun is dropped.
  void StopPoseBlend();
  /// An item state moved the character to a new pose at once: for `duration` the camera eases
  /// from the pose it showed to the new one instead of jumping.
  void StartPoseBlend(float duration) { poseBlend_.Start(duration); }
  bool IsPoseBlending() const { return poseBlend_.IsActive(); }
  /// Through an opening: to p1, a pause, across to p2, landing at p3 (motion state 26
  /// meanwhile, 1 after unless another state took over); `done` when the view lands.
  void BeginLeap(const engine::Vector3& p1, std::function<void()> done, const engine::Vector3& p2,
                 const engine::Vector3& p3);
  void EnterRopeFromGround(const RopeEntry& entry);
  void EnterRopeFromRoof(const RopeEntry& entry);
  void EnterRopeFromWindow(const RopeEntry& entry);
  void EnterRopeFromRailing(const RopeEntry& entry);
  /// An origin out of range is logged and blends nothing.
  void BeginRopeThrow(const RopeThrow& request);
  /// Modes 0 and 1 blend to the standing pose, 2 to the fixed operating height
  /// and back to standing after the hold; another mode is logged and blends nothing.
  void BeginOperatePose(const engine::Vector3& position, const engine::Quaternion& rotation,
                        const OperateTimes& times, int32_t mode);

  // ---- pose and state ----
  /// With a start time, the duration left of it on the session clock (never below 0).
  void FadeWeightOutAt(std::optional<float> startTime, float duration);
  /// Finishes the commander's blends and cancels the presenter's timers.
  void StopPoseWork();
  void SyncRotation();
  void ApplyStateSnapshot(const StateSnapshot& snapshot);
  void SendPlanarValue(float x, float y);
  /// The character's revive, then the state height at once.
  void Revive(IdPair displayPair, int32_t lifeStage, battle::ISceneItem* linkedObject,
              engine::Ref<engine::Component> cameraAnchor);
  void SetLifeStage(int32_t stage, float time) { character_->SetLifeStage(stage, time); }
  /// Mode 1 or 2 sets the anchor; another mode clears it when it is this one.
  void SetCameraAnchor(engine::Ref<engine::Component> anchor, int32_t mode);
  /// A player's viewing-prop interaction: phases 1 and 2 anchor the character's camera at the prop,
  /// another phase clears the anchor when it is this prop.
  void InteractWithProp(battle::IViewingProp* prop, int state, int previous, bool release) override {
    (void)previous, (void)release;
    AnchorCameraAt(prop, state);
  }
  /// As SetCameraAnchor with the prop's scene component; a prop that is no component leaves it as it is.
  void AnchorCameraAt(battle::IViewingProp* prop, int32_t phase);
  /// The run's camera anchors taken and left by every agent, and the scene id the last one left kept
  /// (the run's summary reports them).
  struct AnchorTally {
    int anchored = 0;
    int left = 0;
    int32_t lastKeptId = 0;
  };
  static const AnchorTally& GetAnchorTally();
  /// As SetCameraAnchor; returns the linked object afterwards.
  battle::ISceneItem* SetLinkedObject(battle::ISceneItem* object, int32_t mode);
  void EnsureFirstView();
  void EnsureSecondView();
  /// The third-person camera was taken: the event, occlusion culling on the
  /// battle root's camera, the settings' culling mask, the second view.
  virtual void OnThirdPersonCamera(CameraParameters& parameters);
  /// The first-person camera was taken: the first view.
  virtual void OnFirstPersonCamera();
  /// What the camera follows: a live camera anchor, else the linked object,
  /// else this agent (an anchor or object that is no session object is passed over).
  ISessionObject* GetFocusTarget();
  /// The body rotation machine, from Attach on.
  BodyRotationStates* GetRotationStates() const { return rotationStates_.get(); }
  /// The item registered under the object's 16-bit id hears of it.
  void NotifyItem(uint16_t objectId, const std::any& object);

  ItemPair GetSwapPair(Equipment* item) const;
  ItemPair GetActivePair(Equipment* item) const;
  /// How the character carries its item: 2 in the hands, 3 stowed; CarryModeChanged on a change only.
  int32_t GetCarryMode() const { return carryMode_; }
  void SetCarryMode(int32_t mode) {
    if (mode == carryMode_) return;
    carryMode_ = mode;
    CarryModeChanged.Raise();
  }
  battle::ContextEvent<> CarryModeChanged;

  // ---- read-through ----
  Character* GetCharacterRef() const { return character_; }
  void SetCharacter(Character* character) { character_ = character; }
  CharacterCommander* GetCommander() const { return commander_.get(); }
  CharacterTimerScheduler& GetPresenter() { return *presenter_; }
  /// The ids of the objects its character makes before the server knows them; none before the set-up.
  ObjectIdAllocator* GetObjectIds() const { return objectIds_.get(); }
  int GetCharacterId() const;
  engine::Vector3 GetPosition() const;
  engine::Vector3& GetViewPointRef() { return character_->GetViewPointRef(); }
  const engine::Vector3& GetStateHeight() const { return character_->GetStateHeight(); }
  engine::Vector3 GetAimDirection() const { return character_->GetAimDirection(); }
  bool IsBlocked() const { return character_->GetBlockedState() != 0; }
  /// The body capsule other characters keep out of: its height, and how far
  /// ahead of the position (along the facing) its base stands.
  virtual float GetCapsuleHeight() const;
  virtual float GetCapsuleOffset() const { return 0; }
  IdPair GetDisplayPair() const { return character_->GetDisplayPair(); }
  int32_t GetLifeStage() const { return character_->GetLifeStage(); }
  ISessionObject* GetAuxObject() const { return character_->GetAuxObject(); }
  int32_t GetSkinId() const { return character_->GetDefaultDisplayId(); }
  engine::Vector2 GetPlanarValue() const { return character_->GetPlanarVectorRef(); }
  const battle::CharacterSpawnInfo* GetSpawnData() const { return character_->GetSpawnInfo(); }
  battle::ISceneItem* GetLinkedObject() const { return character_->GetLinkedObject(); }
  engine::Ref<engine::Component> GetCameraAnchor() const { return character_->GetCameraAnchor(); }
  const engine::Vector3& GetDownStartViewPoint() const { return character_->GetDownTrajectory().StartViewPoint; }
  const engine::Vector3& GetDownStartPosition() const { return character_->GetDownTrajectory().StartPosition; }
  bool HasRefJ() const { return static_cast<bool>(character_->GetRefJ()); }
  void FillViewInfo(int32_t& reactionIndex, float& reactionTime) const;

  int32_t GetValueA() const { return valueA_; }
  int32_t GetValueB() const { return valueB_; }
  /// The agent's second int flag: while it is not 0 the ground under the character is not tracked.
  int32_t GetFlagB() const { return valueB_; }
  void SetFlagB(int32_t value) { valueB_ = value; }
  const std::any& GetReferenceC() const { return referenceC_; }
  engine::Vector2 GetPlanarInput() const { return planarInput_; }
  engine::Vector2 GetPlanarVector() const { return planarVector_; }
  void SetPlanarVector(engine::Vector2 v) { planarVector_ = v; }
  engine::Ref<engine::Transform> GetCachedTransform() const { return cachedTransform_; }
  void SetCachedTransform(engine::Ref<engine::Transform> t) { cachedTransform_ = t; }

  // The presenter's progress listener blends the planar vector.
  engine::Vector2 GetBlendVector() const override { return planarVector_; }
  void SetBlendVector(engine::Vector2 value) override { planarVector_ = value; }

  // ---- the item view and item target relays (236, 237, 227), taken by every agent ----
  /// The item view's state as the server relays it; negative time while nothing is set.
  struct ItemViewState {
    int32_t a = 0;
    int32_t b = 0;
    float c = 0;
    float d = 0;
    double time = -1;
    bool IsSet() const { return time >= 0; }
  };
  /// Another character this player's item works on (a revive): the slot, the relayed code, its agent.
  struct ItemTarget {
    uint16_t slot = 0;
    int32_t code = 0;
    IAgentEquipment* target = nullptr;
  };
  static constexpr int32_t kTargetAbandoned = 2;

  /// The ItemViewState; never null.
  void* GetItemView() override { return &itemView_; }
  const ItemViewState& GetRelayedItemView() const { return itemView_; }
  void ResetItemView() override { itemView_ = {}; }
  /// Two ints, two floats and the engine time of the call.
  void SetItemViewState(int32_t a, int32_t b, float c, float d) override;
  /// The relayed use of the item view: the state it held is used up.
  void ApplyUse237() override;
  /// Code 2 (abandoned) lets the target go; any other keeps it.
  void AttachTarget(uint16_t value, int32_t code, IAgentEquipment* second) override;
  /// Before a replay runs AttachTarget again: the target it set is let go (a newer one stays).
  void DetachTarget(int32_t code, IAgentEquipment* second) override;
  const ItemTarget& GetItemTarget() const { return itemTarget_; }

 protected:
  CharacterAgent(const CharacterAgent&);
  /// Puts the camera at (position, rotation), eased there while a pose blend runs.
  void PresentCameraPose(battle::CameraPose& pose, const engine::Vector3& position,
                         const engine::Quaternion& rotation);
  /// After Spawn gives the agent its character.
  virtual void OnSpawned() {}
  /// The end of Attach, and the start of Release's detaching from the character.
  virtual void OnAttached() {}
  virtual void OnDetached() {}
  /// The end of NotifyAttached.
  virtual void OnReady() {}
  /// Release's two hooks, in this order.
  virtual void OnReleasing() {}
  virtual void OnReleased() {}
  /// The item target was set or let go (the local player's own hands show their use already).
  virtual void OnItemTargetChanged() {}
  void OnDestroy() override;

  int32_t valueA_ = 0;
  int32_t valueB_ = 0;
  std::any referenceC_;
  engine::Vector2 planarInput_{};

 private:
  void StepDown();
  void EnterRopeUpright(const RopeEntry& entry, float total, int pitch);
  /// The item of the slot; a slot the character lacks is logged.
  Equipment* ForwardTarget(uint16_t slotId) const;

  ItemViewState itemView_;
  ItemTarget itemTarget_;
  std::unique_ptr<BodyRotationStates> rotationStates_;
  std::unique_ptr<CharacterCommander> commander_;
  std::unique_ptr<CharacterTimerScheduler> presenter_;
  std::unique_ptr<AgentCameraTarget> cameraTarget_;
  /// Counts pose blends, so that a stopped one's completion knows it is stale.
  uint32_t poseBlendSerial_ = 0;
  battle::PoseBlend poseBlend_;
  /// The pose the camera was last given.
  battle::PresentedPose presentedPose_;
  int presentedFrame_ = -1;
  std::unique_ptr<ObjectIdAllocator> objectIds_;
  Character* character_ = nullptr;
  int32_t carryMode_ = 2;
  engine::Ref<engine::Transform> cachedTransform_;
  engine::Vector2 planarVector_{};
  int rotationToken_ = 0;
  bool released_ = false;
  bool attached_ = false;
  bool destroying_ = false;
};

}  // namespace kestrel::character
