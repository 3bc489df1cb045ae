#pragma once
// The death replay's camera near the killer (a character or a placed object,
// by packed id), looking towards the death place and keeping out of walls; a
// three-second shot from a fixed pose; and the timer that gives the focus back
// to the local character. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle/ports/Prompts.h"
#include "battle/session/CameraRig.h"
#include "battle/session/Focus.h"
#include "battle/session/SessionCameras.h"
#include "ecs/PackedId.h"
#include "engine/AnimationClip.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::settings {

/// What the killer camera asks of the killer (characters and placed objects implement it).
class IKillerTarget {
 public:
  virtual ~IKillerTarget() = default;
  virtual bool IsValid() const = 0;
  virtual engine::Vector3 GetKillerPosition() const = 0;
  /// The objects a highlight shows (none by default).
  virtual std::vector<const void*> GetHighlights() const { return {}; }
};

/// One highlighted object: the entry and its two values (what the killer-camera view shows).
using HighlightRecord = battle::KillerHighlight;

class CameraClipShot;

/// The session's camera for the death replay; kind 1 follows the killer, 2 hands over to a delegate camera.
class KillerCamera final : public battle::IKillerCameraFocus, public battle::ICameraTarget {
 public:
  enum Status { kAtOffset = 0, kBehind = 1, kNoPose = 2, kBlocked = 3 };
  /// The angles (degrees about the offset's side axis) a free position is looked for at.
  static constexpr float kAngles[6] = {0, 20, -20, 40, -40, 60};
  using KillerLookup = std::function<IKillerTarget*(ecs::PackedId)>;

  /// `owner` is the local character's own focus; `lookup` finds killers by id.
  KillerCamera(battle::IFocusTarget* owner, KillerLookup lookup);
  ~KillerCamera() override;
  KillerCamera(const KillerCamera&) = delete;
  KillerCamera& operator=(const KillerCamera&) = delete;

  void SetKind(int kind) { kind_ = kind; }
  int GetKind() const { return kind_; }
  battle::IFocusTarget* GetOwner() const { return owner_; }
  /// The local agent's focus (null while the session has none).
  void SetOwner(battle::IFocusTarget* owner) override { owner_ = owner; }
  void SetDelegate(battle::IFocusTarget* camera) { delegate_ = camera; }

  /// Mode and status from the killer id's kind.
  void Classify(ecs::PackedId killer);
  /// A ↔ the death place, B the look target without a killer, C the victim; `look` the agent looked at.
  void Setup(ecs::PackedId killer, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c,
             std::function<std::optional<engine::Vector3>()> look = {});
  void Update();
  void ComputePose(const IKillerTarget& killer);
  void PoseWithoutKiller();
  void GetPose(battle::CameraPose& pose) const;
  battle::IFocusTarget* GetFocusObject();
  bool IsFinished() const override;
  /// Forgets the killer and closes the killer-camera view.
  void End() override;
  /// The session's set-up for a kill: Setup with the look agent's position, the kind, and the
  /// fallback shown in the owner's place for this kill (none: the owner). Kind 2 delegates to a clip shot from point A towards point B
  /// (the camera settings' sequence clip), which hands back to the fallback when it ends.
  void SetupKill(ecs::PackedId killer, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c,
                 battle::IBattleAgent* look, int kind, battle::IFocusTarget* fallback) override;
  void HighlightKiller(std::vector<HighlightRecord>& list) const;

  int GetMode() const { return mode_; }
  int GetStatus() const { return status_; }
  engine::Vector3 GetOffset() const { return offset_; }
  engine::Vector3 GetCameraPosition() const { return cameraPosition_; }
  engine::Quaternion GetCameraRotation() const { return cameraRotation_; }

  /// Its own pose while GetFocusObject is this camera, else the focus object's camera target.
  ICameraTarget* GetCameraTarget() override;
  /// The killer-camera view opens with the killer's highlights while the camera is the focus (End closes it).
  void OnFocusEnter() override;
  /// Update, and the delegated clip shot by the frame time.
  void OnFocusUpdate() override;
  /// The clip shot of the last kind-2 set-up (null for none).
  CameraClipShot* GetClipShot() const { return shot_.get(); }
  void UpdatePose(battle::CameraPose& pose) override { GetPose(pose); }
  void LateUpdatePose(battle::CameraPose& pose) override { GetPose(pose); }

  /// What the killer cameras of the run showed, for the host's summary.
  struct Tally {
    int opened = 0;           ///< killer-camera views opened
    int lastKillerKind = 0;   ///< the id kind of the killer the last one opened for
    int followedFrames = 0;   ///< frames posed from the killer object itself
    int deathPlaceFrames = 0; ///< frames posed at the death place, the killer not (or no longer) found
    int closed = 0;           ///< views closed again
  };
  static Tally& GetTally();
  bool IsViewOpen() const { return viewOpen_; }

 private:
  IKillerTarget* FindKiller() const;

  battle::IFocusTarget* owner_;
  // The session's stand-in for the owner during one kill (the death replay's director).
  battle::IFocusTarget* fallback_ = nullptr;
  KillerLookup lookup_;
  int kind_ = kFollow;
  ecs::PackedId killer_{};
  engine::Vector3 offset_;
  engine::Quaternion lookFrom_ = engine::Quaternion::identity();
  engine::Vector3 cameraPosition_;
  engine::Quaternion cameraRotation_ = engine::Quaternion::identity();
  battle::IFocusTarget* delegate_ = nullptr;
  engine::Vector3 pointB_, pointC_, pointA_;
  bool resolved_ = false;
  std::function<std::optional<engine::Vector3>()> look_;
  std::unique_ptr<CameraClipShot> shot_;
  int mode_ = 0;
  int status_ = kNoPose;
  bool viewOpen_ = false;
};

/// Three seconds of frame time from a fixed pose, then the finish action once.
class CameraClipShot final : public battle::IFocusTarget, public battle::ICameraTarget {
 public:
  static constexpr float kDuration = 3.0f;
  CameraClipShot(engine::Vector3 position, engine::Quaternion rotation, ecs::PackedId killer, std::function<void()> finish)
      : position_(position), rotation_(rotation), killer_(killer), finish_(std::move(finish)) {}
  /// The name of the object that carries the battle camera during the shot.
  static constexpr const char* kHolderName = "CameraClipShot";
  ~CameraClipShot() override;
  CameraClipShot(const CameraClipShot&) = delete;
  CameraClipShot& operator=(const CameraClipShot&) = delete;
  /// The first update hangs the battle camera (when there is one) under a holder at the pose and
  /// plays the clip on it; the last sends the killer to the server, puts the camera back at the
  /// world origin, drops the holder and finishes.
  void Update(float deltaTime);
  void GetPose(battle::CameraPose& pose) const;
  bool IsDone() const { return remaining_ < 0; }
  /// Ends a running shot early: the camera is put back and the holder dropped, with no request and
  /// no finish action.
  void Stop();
  ICameraTarget* GetCameraTarget() override { return this; }
  void UpdatePose(battle::CameraPose& pose) override { GetPose(pose); }

  /// The camera animation of the shot (none: the camera keeps the pose).
  std::shared_ptr<const engine::AnimationClip> clip;

 private:
  /// The battle camera back at the world origin, unparented; the holder dropped.
  void ReleaseCamera();
  engine::Vector3 position_;
  engine::Quaternion rotation_;
  ecs::PackedId killer_;
  std::function<void()> finish_;
  float remaining_ = kDuration;
  bool started_ = false;
  engine::Ref<engine::GameObject> holder_;
  engine::Ref<engine::Transform> camera_;
};

/// Gives the focus back to the local character one second after it started: while it is the focus
/// the camera holds still (no target of its own); then the local agent is prepared and focused.
class FocusReturnTimer final : public battle::IFocusReturn {
 public:
  /// The start is the session's elapsed time (none without a session).
  void Start() override;
  /// Once the second is over: the local agent's preparation call, then it is the session's focus.
  void Update();
  battle::ICameraTarget* GetCameraTarget() override { return nullptr; }
  void OnFocusUpdate() override { Update(); }
  void OnFocusExit() override { start_.reset(); }

 private:
  std::optional<float> start_;
};

}  // namespace kestrel::settings
