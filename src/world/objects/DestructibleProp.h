#pragma once
// A surveillance camera of the level: a scene prop a player looks through,
// pans and tilts within its limits, steps on to the next or previous camera
// from, and that the battle can break. It shows who uses it (an in-use
// indicator, never on a broken camera nor to its own viewer), the local
// viewer's look (driven by input and sent to the server at most every 0.125 s
// when it moved by 0.01 degrees or more) or another user's (the server's
// looks played as 0.125 s segments), the break (mesh swap, debris, effect,
// hint) and the automatic exit when the viewed camera breaks or its viewer
// is disabled for too long. Battle messages name it by its scene id as a
// packed id. Cameras are the viewing props the spectate list steps through.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "battle/buffs/BuffSet.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/context/BattleObjects.h"
#include "battle/context/ContextEvent.h"
#include "battle/context/HudReports.h"
#include "battle/session/Focus.h"
#include "character/remote_device/PropUseStates.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "render/props/SceneProp.h"
#include "settings/CameraPostEffect.h"
#include "world/objects/TimedSegments.h"

namespace kestrel::world {

class DestructibleProp final : public render::ScenePropBase,
                               public battle::IViewingProp,
                               public battle::IWorldObject,
                               public battle::IFocusTarget,
                               public battle::ICameraTarget,
                               public battle::IShakeTarget,
                               public settings::ICameraPostEffectTarget,
                               public character::IScanningProp {
 public:
  static constexpr int kKind = 2;
  static constexpr float kLookSegment = 0.125f;
  static constexpr float kSendInterval = 0.125f;
  static constexpr float kSendThreshold = 0.01f;
  static constexpr float kNearClipPlane = 0.1f;
  static constexpr int kBrokenHint = 66;
  static constexpr int kDisabledHint = 67;
  static constexpr int kForcedOutHint = 11403;
  /// The device kind of the disabled viewer's report (142).
  static constexpr uint32_t kReportKind = 13;
  static constexpr int kReportAction = 2;
  static constexpr const char* kLoopEffectName = "SurveillanceCameraLoop";
  static constexpr const char* kLoopEffectPath = "effects/SurveillanceCameraLoop";
  static constexpr int kLoopEffectPreload = 5;
  /// Sound events by position: the break on the camera and on the default emitter.
  static constexpr int kBreakSoundOnCamera = 194;
  static constexpr int kBreakSoundDefault = 193;
  /// Entry of the scene's destruction effects.
  static constexpr size_t kDestructionEffect = 1;
  /// Sound event by position for a reveal of side one heard through the viewed camera.
  static constexpr int kRevealSound = 76;

  // Set in the scene.
  float yawLimit = 60;
  float pitchLimit = 30;
  engine::Ref<engine::GameObject> indicator;
  engine::Ref<engine::Transform> effectPoint;
  engine::Ref<engine::Transform> breakPoint;
  engine::Ref<engine::MeshFilter> meshFilter;
  engine::Ref<engine::Mesh> brokenMesh;
  engine::Ref<engine::GameObject> debris;
  /// Listed after the child renderers in the component list.
  engine::Ref<engine::Component> extraComponent;

  DestructibleProp();
  ~DestructibleProp() override;

  void Setup();
  void Teardown();

  bool IsDestroyed() const override { return destroyed_; }
  bool IsLive() const override { return static_cast<bool>(gameObject()); }
  battle::IBattleCharacter* GetOwnerCharacter() const override { return owner_; }
  void SetOwnerCharacter(battle::IBattleCharacter* owner) { owner_ = owner; }
  bool IsIntact() const { return !destroyed_; }
  /// The flag and the indicator only: the mesh and the debris stay as they are.
  void SetDestroyed(bool destroyed);
  void Break();
  /// The cameras an intact one broke in the current battle (reset when a battle starts), for the run's summary.
  static int BrokenCount() { return brokenCount_; }
  static void ResetBrokenCount() { brokenCount_ = 0; }
  /// Uses of a camera the battle's players began (interaction state 1), and the looks the server
  /// relayed for cameras used by others, in the current battle (reset when a battle starts).
  static int UsesBegun() { return usesBegun_; }
  static int LooksReceived() { return looksReceived_; }
  static void ResetUseCounts() { usesBegun_ = looksReceived_ = 0; }

  /// Mode 1 makes the character the user; any other mode clears it only when it is the user.
  void SetUser(const void* character, int mode);
  void SetUserRaw(const void* user);
  const void* GetUser() const { return user_; }
  bool IsIndicatorShown() const;
  void SetLocallyControlled(bool on) { locallyControlled_ = on; }
  bool IsLocallyControlled() const { return locallyControlled_; }
  bool IsInView() const { return inView_; }

  void OnControlStart();
  void OnControlEnd();

  void SetYaw(float yaw);
  void SetPitch(float pitch);
  float GetYaw() const { return yaw_; }
  float GetPitch() const { return pitch_; }
  engine::Quaternion GetLookRotation();
  /// Another user's look from the server; ignored while locally controlled. Non-finite values count as absent.
  void ReceiveLook(std::optional<float> yaw, std::optional<float> pitch);
  /// Once per frame unless locally controlled (the component's update calls it).
  void UpdateRemoteLook();
  void ResetLook();
  void ApplyInterpolatedLook();
  /// Run once, and the look not applied, at the end of the next remote update.
  void SetPendingCallback(std::function<void()> callback) { pendingCallback_ = std::move(callback); }

  /// 0 releases the looping effect; any other value spawns it when there is none. Status 7
  /// drives it from set-up to teardown.
  void SetLoopEffect(float value);
  /// The battle's reveal of side one: heard (sound 76) while this camera is viewed and it names someone.
  void OnContextEvent(const battle::RevealList& revealed);
  engine::GameObject* GetLoopEffect() const { return loopEffect_.get(); }
  bool IsDisabled() const override;
  /// Scanning: in the scan state and not disabled.
  bool IsInUseState() const;
  void EnterUseState(bool inUse);
  // IScanningProp
  uint32_t GetScanId() const override { return static_cast<uint32_t>(id); }
  /// The effect point's angles (the camera's own without one).
  engine::Vector3 GetSensorAngles() const override;
  void SetScanProgress(float progress) override { scanProgress_ = progress; }
  float GetScanProgress() const { return scanProgress_; }
  character::PropScanStateMachine& GetStateMachine() override { return machine_; }
  character::PropIdleState& GetIdleState() override { return idle_; }
  character::PropScanState& GetInUseState() override { return inUse_; }
  bool IsExitHandled() const { return exitHandled_; }
  bool IsDisabledHintShown() const { return disabledHintShown_; }

  uint64_t GetPackedId() const { return static_cast<uint64_t>(static_cast<int64_t>(id)); }
  static bool IsFocusedView(const battle::IFocusTarget* object);
  bool IsInArea() const;
  void PlayBreakSounds();
  int GetKind() const { return kKind; }

  battle::StatusBoard& GetStatus() { return *status_; }
  battle::BuffSet& GetBuffs() { return buffs_; }
  bool HasBlockingBuff() const { return buffs_.HasBlockingEffect(); }
  const std::vector<engine::Ref<engine::Transform>>& GetParentList() const { return parents_; }
  const std::vector<engine::Ref<engine::Component>>& GetComponentList() const { return components_; }

  // IViewingProp, IWorldObject
  int32_t GetPropId() const override { return id; }
  /// A player's interaction with the camera: state 1 makes the player's character its user, any other
  /// state ends that character's use.
  void Interact(battle::IBattleCharacter* character, int state) override;
  /// The session's word that the local player controls the camera now (or no longer): control
  /// starts or ends once per change, so a deactivation of a camera not controlled here changes nothing.
  void SetControlViewActive(bool active) override;
  ecs::PackedId GetId() const override { return ecs::PackedId(GetPackedId()); }
  // IFocusTarget
  battle::ICameraTarget* GetCameraTarget() override { return this; }
  int GetFocusKind() const override { return kPropView; }
  std::optional<engine::Vector3> GetForward() const override;
  // ICameraTarget: enter, per-frame update, exit and the final pose of the view through the camera.
  void Attach(battle::CameraPose& pose) override;
  void UpdatePose(battle::CameraPose& pose) override;
  void Detach(battle::CameraPose& pose) override;
  void LateUpdatePose(battle::CameraPose& pose) override;
  int GetViewKind() const override { return kPropView; }
  ecs::PackedId GetViewObjectId() const override { return GetId(); }
  // IShakeTarget: the camera's motion proxy.
  battle::ShakeState& GetShakeState() override { return motion_; }
  engine::Vector3 GetShakePosition() const override;
  // ICameraPostEffectTarget: a disabled camera shows the effect at full weight.
  bool IsPostEffectFull() const override { return !destroyed_ && IsDisabled(); }

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override { Setup(); }
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  using LookStep = character::PropAngleStep;
  void RefreshIndicator();
  void HandleInput();
  void RotateByInput();
  void SendLook();
  void LeaveAfterBreak();
  void ForceOutWhenDisabled();
  /// The prop id of the usable camera after (step +1) or before (-1) this one on the spectate list; 0 for none.
  int32_t NeighbourCamera(int step);
  void UpdateDisabledHint();

  std::unique_ptr<battle::StatusBoard> status_;
  character::PropScanStateMachine machine_;
  character::PropIdleState idle_;
  character::PropScanState inUse_;
  float scanProgress_ = 0;
  engine::Ref<engine::GameObject> loopEffect_;
  battle::ShakeState motion_;
  engine::Quaternion baseRotation_ = engine::Quaternion::identity();
  engine::Vector3 baseEuler_;
  float yaw_ = 0, pitch_ = 0;
  float lastSentYaw_ = 0, lastSentPitch_ = 0;
  float lastSendTime_ = 0;
  bool locallyControlled_ = false;
  float breakTime_ = 0;
  bool exitHandled_ = false;
  const void* user_ = nullptr;
  bool destroyed_ = false;
  bool disabledHintShown_ = false;
  bool inView_ = false;
  bool setUp_ = false;
  bool registered_ = false;
  std::vector<engine::Ref<engine::Transform>> parents_;
  std::vector<engine::Ref<engine::Component>> components_;
  battle::BuffSet buffs_;
  float receivedYaw_ = 0, receivedPitch_ = 0;
  float interpolatedYaw_ = 0, interpolatedPitch_ = 0;
  float startYaw_ = 0, startPitch_ = 0;
  TimedSegments<LookStep> look_{kLookSegment};
  std::function<void()> pendingCallback_;
  battle::IBattleCharacter* owner_ = nullptr;
  battle::ContextEvent<battle::RevealList>::HandlerType revealHandler_;
  battle::StatusBoard::Listener loopSource_;
  static inline int brokenCount_ = 0;
  static inline int usesBegun_ = 0;
  static inline int looksReceived_ = 0;
};

}  // namespace kestrel::world
