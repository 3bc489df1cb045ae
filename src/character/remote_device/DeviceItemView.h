#pragma once
// The engine component on the model of a remotely viewed device (the scout
// car). The device binds it and tells it every change of pose, aim and flags;
// the local driving gives it its cues (bump, moving, jump, landing). It
// follows the device's pose, shows the model only when the device is
// interactable, alive, not being looked through and placed (visibility mask
// 15; the device's marker is listed while shown), shows an effect while the
// device is disabled, plays the device's sound groups on its own emitter and
// reports the owner's engine, jump and landing to the server so that other
// clients hear them. For the owner looking through his own device it
// broadcasts the device's position and aim direction for the HUD. The
// animator variant drives speed and aim parameters. Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "battle/BattleContext.h"
#include "battle/context/ContextEvent.h"
#include "battle/context/HudReports.h"
#include "character/remote_device/RemoteDevice.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::character {

class DeviceItemView : public engine::Behaviour, public IDeviceCues {
 public:
  enum Bit { kInteractableBit = 1, kAliveBit = 2, kOutsideBit = 4, kPositionedBit = 8, kShownMask = 15 };
  enum Channel {
    kEngineStart = 3, kEngineStop = 4, kMoveStart = 5, kMoveStop = 6, kTurnStart = 7, kTurnStop = 8,
    kJump = 9, kLanding = 10, kImpact = 11, kContextHit = 12
  };
  /// Kinds of request 463 the owner's view sends.
  static constexpr uint32_t kEngineOnReport = 5, kEngineOffReport = 6, kJumpReport = 7, kLandingReport = 8;
  /// Global sound parameters: the engine (set to 1 on start) and the move speed (0..1).
  static constexpr int32_t kEngineParameter = static_cast<int32_t>(0xF07173C3u);
  static constexpr int32_t kSpeedParameter = static_cast<int32_t>(0x173204E6u);
  static constexpr float kPlacedShowDelay = 0.5f;
  static constexpr float kImpactWindow = 0.2f;
  static constexpr float kImpactRoll = 0.1f;
  static constexpr const char* kDisabledEffectName = "DroneDisabledEffect";
  static constexpr const char* kDisabledEffectPath = "effects/DroneDisabledEffect";
  static constexpr int kDisabledEffectPreload = 5;
  /// The device's marker, listed while the model is shown (the world installs the registry's two operations).
  using MarkerHook = std::function<void(IRemoteDevice&)>;

  DeviceItemView();

  // Set on the prefab.
  /// Where the device's marker sits from its position (in world axes), and how far its upper anchor is above that.
  engine::Vector3 markerOffset;
  float markerHeight = 0.3f;
  engine::Ref<engine::Transform> anchor;
  engine::Ref<engine::GameObject> childObject;

  virtual engine::Vector3 GetCameraPoint() const { return transform()->position(); }
  virtual engine::Vector3 GetSecondPoint() const { return transform()->position(); }
  virtual bool GetFlag() const { return false; }
  engine::Ref<engine::GameObject> GetViewObject() const { return gameObject(); }
  virtual engine::Ref<engine::Transform> GetRetrievalCheck() const { return transform(); }
  virtual engine::Vector3 GetAnchorPosition() const;
  engine::Vector3 GetOffset() const { return markerOffset; }
  float GetMarkerHeight() const { return markerHeight; }

  // The device's calls.
  virtual void Bind(IRemoteDevice* item);
  virtual void Unbind();
  IRemoteDevice* GetItem() const { return item_; }
  virtual void Tick();
  virtual void OnPositionChanged(engine::Vector3 position);
  virtual void OnBodyRotationChanged(engine::Quaternion rotation) { (void)rotation, ApplyItemRotation(); }
  virtual void OnAimChanged();
  virtual void Release() {}
  /// The outside-view flag changed (false while the local player looks through the device).
  virtual void OnBodyVisibilityChanged(bool visible);
  virtual void OnInteractableChanged(bool interactable);
  virtual void OnAliveChanged() { RefreshAliveBit(); }
  // The second interface: the camera shake, leaving the camera view.
  virtual void StartCameraShake() { ++shakes; }
  virtual void LeaveCameraView() { ++leaves; }
  void SetMarkerHooks(MarkerHook add, MarkerHook remove) {
    addMarker_ = std::move(add);
    removeMarker_ = std::move(remove);
  }

  // The local driving's cues.
  void OnBump() override { impactPending_ = true; }
  void SetMoving(bool moving) override;
  void PlayJumpCue() override { PlayChannel(kJump); }
  void PlayLandingCue() override { PlayChannel(kLanding); }

  void ApplyItemRotation();
  int GetVisibilityMask() const { return visibilityMask_; }
  void SetVisibilityMask(int mask);
  void SetRepositioning(bool on);
  void RefreshAliveBit();
  void RefreshInteractableBit();
  void RefreshOutsideBit();
  /// The refresh of a bound item: its pose, then the bits and the visibility.
  void OnBound();
  bool IsShown() const { return visibilityMask_ == kShownMask; }
  bool IsMarkerListed() const { return registered_; }
  bool IsEngineOn() const { return engineOn_; }
  engine::GameObject* GetDisabledEffect() const { return disabledEffect_.get(); }

  void UpdateDisabledEffect();
  void UpdateSounds();
  void UpdateMoveSound();
  /// The move sound's start: the speed parameter, then the start channel once.
  void StartMoveSound(float speed);
  void UpdateTurnSound();
  void UpdateImpactSound();
  /// Plays a start channel once until its stop; channels without a key never play here.
  void PlayOnce(int channel);
  /// Plays the stop channel for each flag whose start is playing; whether any was.
  bool StopPair(int start, int stop);
  /// Plays the channel; the owner's jump and landing also go to the server.
  void PlayChannel(int channel);
  void StartEngine();
  void StopEngine();
  void StopAllSounds();
  void OnImpactEvent(const battle::RevealList& message);
  /// Speed 0..baseMaxSpeed to 0..1, clamped.
  float SpeedToParameter(float speed) const;
  /// The local character's linked object is not this device.
  bool IsLocalViewerElsewhere() const;

  int shakes = 0;
  int leaves = 0;

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Awake() override { SetUp(); }
  void OnDisable() override { OnDisabled(); }
  /// A view destroyed while bound lets go of the device and the context first (their handler points here).
  void OnDestroy() override {
    Unbind();
    TearDownAudio();
  }
  void SetUp();
  void OnDisabled();
  void TearDownAudio();
  void ApplyVisibility();
  void Show();
  void Hide();
  bool IsLookedThroughLocally() const;
  bool IsOwnersDevice() const;
  void Report(uint32_t kind) const;

 private:
  engine::Ref<engine::GameObject> disabledEffect_;
  int visibilityMask_ = kAliveBit | kOutsideBit;
  IRemoteDevice* item_ = nullptr;
  bool setUp_ = false;
  int32_t soundRowId_ = 0;
  std::optional<engine::Vector2> lastLookTouch_;
  float turnInterval_ = 0.2f;
  float turnTimer_ = 0;
  engine::Vector2 lookDelta_, previousLookDelta_;
  bool impactPending_ = false, impactPlayed_ = false;
  float impactTimer_ = 0;
  bool engineOn_ = false;
  std::optional<engine::Vector3> lastPosition_;
  engine::Vector3 lastDisplacement_;
  std::map<std::pair<int, bool>, bool> soundStates_;
  bool registered_ = false;
  MarkerHook addMarker_, removeMarker_;
  battle::ContextEvent<battle::RevealList>::HandlerType impactHandler_;
  bool subscribed_ = false;
};

/// The animator parameters of the device's model.
struct DeviceAnimatorParams {
  static int Speed() { return engine::Animator::StringToHash("Speed"); }
  static int AimPitch() { return engine::Animator::StringToHash("AimPitch"); }
  static int AimYaw() { return engine::Animator::StringToHash("AimYaw"); }
};

class DeviceItemAnimatorView final : public DeviceItemView {
 public:
  /// Its own anchor, in place of the base one.
  engine::Ref<engine::Transform> animatorAnchor;

  engine::Vector3 GetAnchorPosition() const override;
  void OnPositionChanged(engine::Vector3 position) override;
  void OnAimChanged() override;
  void Tick() override;
  void SetBodyRotation(engine::Quaternion rotation);
  void UpdateAimParameters();
  engine::Quaternion GetBodyRotation() const { return bodyRotation_; }

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::Animator> animator_;
  engine::Quaternion bodyRotation_ = engine::Quaternion::identity();
  engine::Vector3 lastPosition_;
  engine::Vector3 smoothed_;
  engine::Vector3 smoothingVelocity_;
  int lastFrame_ = 0;
};

}  // namespace kestrel::character
