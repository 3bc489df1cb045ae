#pragma once
// A scout drone of a character's drone tool: the battle-side object of one car
// for the whole battle. It keeps the car's id, rows and tool settings, its
// pose (body, camera aim, look angles), its flags (interactable, destroyed,
// body visible), statuses and buffs, its operator and, while it is out in the
// world, its view. One of two controllers drives it: the owner's own driving
// on this client or the server's poses. While the local player looks through
// it, it feeds the battle camera. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "battle/buffs/BuffSet.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/context/BattleObjects.h"
#include "battle/BattleContext.h"
#include "battle/commands/Properties.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/context/SceneItemInterfaces.h"
#include "battle/session/Focus.h"
#include "character/core/MotionBody.h"
#include "character/remote_device/DeviceController.h"
#include "character/remote_device/LocalDeviceController.h"
#include "character/remote_device/DeviceMagazine.h"
#include "character/remote_device/DeviceItemView.h"
#include "ecs/EntityId.h"
#include "settings/CameraPostEffect.h"
#include "settings/ToolAssets.h"
#include "world/objects/SceneItemRemoteController.h"

namespace kestrel::config {
class PhysicsObjectRow;
class ThrowableRow;
}  // namespace kestrel::config

namespace kestrel::world {

/// Who operates a car: its player index and the boolean state that keeps it from the car's action.
class IDroneOperator {
 public:
  virtual ~IDroneOperator() = default;
  virtual int GetPlayerIndex() const = 0;
  virtual bool IsOperatorBusy() const = 0;
};

class SceneItem final : public battle::ISceneItem,
                        public battle::ISceneItemActivation,
                        public battle::ISceneItemFeedback,
                        public battle::ISceneItemView,
                        public battle::IWorldObject,
                        public battle::IItemObject,
                        public IScoutDronePose,
                        public battle::IFocusTarget,
                        public battle::ICameraTarget,
                        public battle::IShakeTarget,
                        public settings::ICameraPostEffectTarget,
                        public battle::IProperty<battle::prop::SetFlagC> {
 public:
  enum ControlMode { kModeA = 0, kModeB = 1, kModeC = 2 };
  static constexpr int kDestroyedHint = 65;
  static constexpr float kViewEventDelay = 7;
  static constexpr float kShakeLength = 0.2f;
  static constexpr float kShakeStrongPart = 0.1f;
  static constexpr float kShakeRollThreshold = 0.1f;
  static constexpr const char* kPrefabPrefix = "drones/";
  static constexpr size_t kDestructionEffect = 0;

  /// A missing physics-object or throwable row, or settings asset, is logged and the car stays unbuilt.
  SceneItem(int teamId, int ownerConfigId, ecs::PackedId id, int configId, const settings::ScoutDroneSettings* tool);
  ~SceneItem() override;
  SceneItem(const SceneItem&) = delete;
  SceneItem& operator=(const SceneItem&) = delete;

  bool IsBuilt() const { return built_; }
  ecs::PackedId GetId() const override { return id_; }
  /// Bits 32-39 of the id: the owner's player index.
  int GetOwnerSlot() const override { return static_cast<int>((id_.value >> 32) & 0xFF); }
  bool IsInteractable() const override { return interactable_; }
  void SetInteractable(bool on);
  bool IsDestroyed() const override { return destroyed_; }
  void SetDestroyed(bool destroyed);
  // The battle's flag of a scene item is its destroyed flag: the server's take (96) sets it through
  // the timeline, so a replay puts the car back before it breaks again.
  bool Get(battle::prop::SetFlagC) const override { return destroyed_; }
  void Set(battle::prop::SetFlagC, const bool& destroyed) override { SetDestroyed(destroyed); }
  bool IsActive() const { return !destroyed_ && interactable_; }
  void Activate(float value) override;
  void Deactivate() override;
  float GetActivationTime() const override { return activationValue_; }
  float GetActivationValue() const { return activationValue_; }
  /// After the server's placement: the owner drives its own car freely, another player's follows the server.
  void SetupView(bool ownedLocally) override;
  /// A player's use message: in control (state 1) the player operates the car; any other state lets go of it.
  void Interact(battle::IBattleAgent* agent, int state) override;
  static constexpr int kInControl = 1;
  static constexpr int kUseEnded = 4;
  void PlayLocalTakeSound() override;
  void PlayTakeSound() override;
  /// The relayed poses of a car out in the world under the server's control; none otherwise.
  battle::ISceneItemView* GetView() override;
  /// Position, body yaw and camera yaw, pitch and roll; absent values keep the last ones.
  void ApplyValues(const std::array<std::optional<float>, 7>& values) override;
  void SetActivationValue(float value) { activationValue_ = value; }

  character::DeviceController* GetController() const { return controller_; }
  /// The old controller is deactivated, the new one activated.
  void SetController(character::DeviceController* controller);
  /// The local driving in a mode: A driven, B fixed, C free.
  void TakeLocalControl(ControlMode mode);
  void ReleaseToRemoteControl() { SetController(&remote_); }
  void SetLocalVelocity(engine::Vector3 v) { local_->SetVelocity(v); }
  character::LocalDeviceController& GetLocalController() { return *local_; }
  /// The controller that runs the control view: the active one, or the one active when the car was lost.
  character::DeviceController* GetViewController() const { return controller_ ? controller_ : lostController_; }
  /// The car was thrown: the active controller hears of it.
  void Launch();
  SceneItemRemoteController& GetRemoteController() { return remote_; }

  character::DeviceItemView* GetViewComponent() const { return view_.get(); }
  void SetViewComponent(const engine::Ref<character::DeviceItemView>& view);
  /// The view from the scene prefab pool, bound to the car; it shows once the car is placed.
  void CreateView();
  void DestroyView();
  void SetBodyVisible(bool visible);
  bool IsBodyVisible() const { return bodyVisible_; }
  bool IsOutsideView() const override { return bodyVisible_; }
  bool GetChildFlag() const override { return childFlag_; }
  void SetChildFlag(bool on);
  float GetSpawnTime() const override { return spawnTime_; }
  character::DeviceController* GetActiveController() const override { return controller_; }
  int32_t GetSoundRowId() const override;

  IDroneOperator* GetOperator() const { return operator_; }
  /// Mode 1 makes it the operator; any other mode clears it only when it is the operator.
  void SetOperator(IDroneOperator* op, int mode);
  void SetOperatorRaw(IDroneOperator* op);
  std::function<void()> onOperatorChanged;
  std::function<void()> onDestroyedChanged;

  bool CanRetrieve(int playerIndex, engine::Vector3 eye, engine::Vector3 eyeDirection) const;
  /// A car with a gauge, operated by its owner and driven by the local controller.
  bool IsDrivenByOwner() const;
  bool CanUseAction() const;
  /// What the local driving's current state aims at: none while the post effect is at full
  /// strength, under the server's control, or without the owner as operator.
  battle::IBattleObject* GetActionTarget() const;
  bool IsDisabled() const override;
  float GetMaxSpeed() const override;
  float GetSlowFactor() const;
  battle::StatusBoard& GetStatus() { return status_; }
  // The status board's operations, forwarded (a source is a listener of the key).
  float GetStatusValue(int32_t key, float defaultValue = 0) const { return status_.GetValue(key, defaultValue); }
  float GetStatusChangeTime(int32_t key) const { return status_.GetChangeTime(key); }
  void AddStatusSource(int32_t key, const battle::StatusBoard::Listener& source) { status_.AddListener(key, source); }
  void RemoveStatusSource(int32_t key, const battle::StatusBoard::Listener& source) {
    status_.RemoveListener(key, source);
  }
  void SetStatusValue(int32_t key, float value) { status_.SetValue(key, value); }
  bool HasStatus(int32_t key) const override { return status_.GetValue(key, 0) != 0; }
  // The view's queries: the camera point and the second point need a view (the car's position
  // without one); the flag, the retrieval check and the release give false or nothing without one.
  engine::Vector3 GetViewCameraPoint() const { return view_ ? view_->GetCameraPoint() : position_; }
  engine::Vector3 GetViewSecondPoint() const { return view_ ? view_->GetSecondPoint() : position_; }
  bool GetViewFlag() const { return view_ && view_->GetFlag(); }
  engine::Ref<engine::Transform> GetViewRetrievalCheck() const { return view_ ? view_->GetRetrievalCheck() : nullptr; }
  void ReleaseViewComponent() {
    if (view_) view_->Release();
  }
  battle::BuffSet& GetBuffs() { return buffs_; }
  bool HasBlockingBuff() const { return buffs_.HasBlockingEffect(); }
  /// The gauge of a car whose buffs name a weapon (effect 32); null otherwise.
  character::DeviceMagazine* GetGauge() const override { return gauge_.get(); }
  /// The gauge's loaded rounds and its magazine size; 0 without a gauge.
  int32_t GetGaugeValue() const { return gauge_ ? gauge_->GetLoaded() : 0; }
  int32_t GetGaugeMax() const { return gauge_ ? gauge_->GetCapacity() : 0; }

  void SetPosition(engine::Vector3 position);
  void SetRotation(engine::Quaternion rotation);
  void SetAimRotation(engine::Quaternion rotation);
  void SetLook(float yaw, float pitch);
  std::pair<float, float> GetLook() const { return {lookYaw_, lookPitch_}; }
  float GetLookPitch() const;

  /// The car's entity in the default entity world (made with the car).
  const ecs::EntityId& GetEntity() const { return entity_; }
  /// Destroys the car's entity.
  void Release();
  /// Per frame: the active controller, the gauge's refill timer, then the view.
  void Tick() override;
  bool IsInArea() const;
  /// The owner's character, by the owner slot; null outside a battle or without one.
  battle::IBattleCharacter* GetOwnerCharacter() const;
  /// The physics-object row's sound group: variant 14 positional, 15 not; on the view (none without one).
  void PlayRowSound(int variant) const;
  static bool IsFocusedView(const battle::IFocusTarget* object);
  const settings::ScoutDroneSettings* GetToolSettings() const override { return tool_; }
  const config::PhysicsObjectRow* GetPhysicsRow() const { return physicsRow_; }
  const config::ThrowableRow* GetThrowableRow() const { return throwableRow_; }
  int GetOwnerConfigId() const { return ownerConfigId_; }
  int GetTeamId() const override { return teamId_; }
  battle::ShakeState& GetCameraEffect() { return effect_; }
  /// The item's reaction to something going off near it, run on by each tick.
  character::ReactiveBody& GetReaction() { return reaction_; }
  // IShakeTarget: the reaction's level, with the strict thresholds the characters use.
  battle::ShakeState& GetShakeState() override { return reaction_.GetShakeState(); }
  engine::Vector3 GetShakePosition() const override { return position_; }
  bool HasStrictDistanceLevels() const override { return true; }
  bool IsShaking() const { return shaking_; }
  float GetViewTimer() const { return viewTimer_; }

  /// The tool item that made the car (it hears when the battle gives the car back).
  void SetSourceItem(battle::ISourceItem* source) { source_ = source; }
  battle::ISourceItem* GetSourceItem() const override { return source_; }

  // ISceneItem
  engine::Vector3 GetItemPosition() const override { return position_; }
  float GetViewValue() const override { return activationValue_; }
  engine::Ref<engine::GameObject> GetViewObject() const override;
  // IRemoteDevice: the shot origin and the muzzle are the view's camera and second points; the
  // look offset is the weapon's kick.
  engine::Vector3 GetShotOrigin() const override { return GetViewCameraPoint(); }
  engine::Vector3 GetMuzzlePosition() const override { return GetViewSecondPoint(); }
  engine::Vector2 GetRecoil() const override { return {lookYaw_, lookPitch_}; }
  void SetRecoil(engine::Vector2 recoil) override { SetLook(recoil.x, recoil.y); }
  engine::Quaternion GetBaseAimRotation() const override { return rotation_ * relativeAim_; }
  void OnBump() override;
  bool IsBumped() const { return bumped_; }
  character::IDeviceCues* GetCues() const override { return view_.get(); }
  engine::Vector3 GetPosition() const override { return position_; }
  engine::Quaternion GetRotation() const override { return rotation_; }
  engine::Quaternion GetAimRotation() const override { return aim_; }
  engine::Vector3 Get(battle::prop::SetPosition) const override { return position_; }
  void Set(battle::prop::SetPosition, const engine::Vector3& v) override { SetPosition(v); }
  engine::Quaternion Get(battle::prop::SetRotation) const override { return rotation_; }
  void Set(battle::prop::SetRotation, const engine::Quaternion& q) override { SetRotation(q); }
  engine::Quaternion Get(battle::prop::SetAimRotation) const override { return aim_; }
  void Set(battle::prop::SetAimRotation, const engine::Quaternion& q) override { SetAimRotation(q); }
  // IFocusTarget, ICameraTarget: enter, per-frame update, exit and the pose of the view through the car.
  battle::ICameraTarget* GetCameraTarget() override { return this; }
  int GetFocusKind() const override { return kDeviceView; }
  bool IsDeviceFocus() const override { return true; }
  std::optional<engine::Vector3> GetForward() const override { return aim_ * engine::Vector3(0, 0, 1); }
  void Attach(battle::CameraPose& pose) override;
  void UpdatePose(battle::CameraPose& pose) override;
  void Detach(battle::CameraPose& pose) override;
  void LateUpdatePose(battle::CameraPose& pose) override;
  int GetViewKind() const override { return kDeviceView; }
  ecs::PackedId GetViewObjectId() const override { return id_; }
  // ICameraPostEffectTarget: a disabled car shows the effect at full weight.
  bool IsPostEffectFull() const override { return IsDisabled(); }

 private:
  ecs::PackedId id_;
  int teamId_ = 0;
  int ownerConfigId_ = 0;
  const settings::ScoutDroneSettings* tool_ = nullptr;
  const config::PhysicsObjectRow* physicsRow_ = nullptr;
  const config::ThrowableRow* throwableRow_ = nullptr;
  bool built_ = false;
  bool registered_ = false;

  engine::Vector3 position_;
  engine::Quaternion rotation_ = engine::Quaternion::identity();
  engine::Quaternion aim_ = engine::Quaternion::identity();
  engine::Quaternion relativeAim_ = engine::Quaternion::identity();
  engine::Quaternion lookOffset_ = engine::Quaternion::identity();
  float lookYaw_ = 0, lookPitch_ = 0;
  battle::ShakeState effect_;
  character::ReactiveBody reaction_;

  std::unique_ptr<character::DeviceMagazine> gauge_;
  battle::ISourceItem* source_ = nullptr;
  std::unique_ptr<character::LocalDeviceController> local_;
  SceneItemRemoteController remote_;
  character::DeviceController* controller_ = nullptr;
  character::DeviceController* lostController_ = nullptr;
  bool bumped_ = false;
  bool destroyed_ = false;
  IDroneOperator* operator_ = nullptr;
  // The players that operated the car through their use messages, by player id; the map keeps their addresses.
  struct PlayerOperator final : IDroneOperator {
    int playerId = 0;
    int GetPlayerIndex() const override { return playerId; }
    bool IsOperatorBusy() const override { return false; }
  };
  std::map<int, PlayerOperator> operators_;
  engine::Ref<character::DeviceItemView> view_;
  bool shaking_ = false;
  bool bodyVisible_ = true;
  // Out in the world for another player, since the server placed it there.
  bool othersOut_ = false;
  engine::Vector3 othersPlacedAt_;
  bool childFlag_ = false;
  float spawnTime_ = 0;
  bool interactable_ = false;
  float maxSpeed_ = 0;
  battle::StatusBoard status_;
  battle::BuffSet buffs_;
  float viewTimer_;
  float activationValue_ = 0;
  ecs::EntityId entity_;
};

}  // namespace kestrel::world
