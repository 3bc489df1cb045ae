#pragma once
// Carries an item model from wherever it is (normally the hand) to its stowed
// pose on the body and keeps it there while the item is neither in use nor
// displayed. The stowed pose is relative to an anchor bone beside the object
// the character view hands out for the item; the move follows an arc around
// the anchor in the character's frame, through the back for turns beyond a
// right angle, so that the model does not pass through the body.
// Main thread only.

#include <cstdint>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::presentation {

class EquipmentView;

/// A position and a rotation in the anchor's space.
struct StowPose {
  engine::Vector3 Position{};
  engine::Quaternion Rotation = engine::Quaternion::identity();
};

class StowMotion : public engine::Behaviour {
 public:
  static constexpr int kIdle = 0, kMoving = 1, kSettled = 2;
  /// Under a parent whose name holds the marker the anchor is the local rig's bone, else the body's.
  static constexpr const char* kLocalRigMarker = "Local";
  static constexpr const char* kLocalAnchorBone = "Bone_StowLocal";
  static constexpr const char* kAnchorBone = "Bone_Stow";

  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }

  int State = kIdle;
  StowPose TargetPose;
  float StartTime = 0;
  float Duration = 0;
  std::optional<StowPose> RecordedPose;
  int AppliedState = kIdle;
  bool Stowed = false;

  engine::Ref<engine::Transform> GetAnchor() const { return anchor_; }
  EquipmentView* GetOwner() const { return owner_; }
  void SetOwner(EquipmentView* owner) { owner_ = owner; }
  bool GetTurnSign() const { return turnSign_; }
  void SetTurnSign(bool sign) { turnSign_ = sign; }

  /// Starts the move unless one runs or the model is already at the target.
  void BeginStow();
  void Stop() { State = kIdle; }
  void Finish();
  void ResetTarget() { TargetPose = GetSettingsPose(); }
  /// The move's state, not its target.
  void CopyFrom(const StowMotion& other);
  /// The battle settings' pose for the owner's view and the character's motion state.
  StowPose GetSettingsPose() const;
  StowPose GetRelativePose() const;
  void ApplyRelativePose(const StowPose& pose);
  bool IsAtTarget() const;
  /// The frame of the arc: the owner's character view's reference rotation.
  engine::Quaternion GetReferenceRotation() const;

  // Per-frame steps.
  void UpdateStowed();
  void ReapplyPose(int layer);
  void Advance();
  void AdvanceAndRecord();
  /// One step of the arc at progress x (0 to 1).
  void MoveAlongArc(float x);
  void SmoothTarget();
  void Animate();

 protected:
  void Awake() override;
  /// Once per frame.
  void Update() override { UpdateStowed(); }
  /// After the frame's animation has posed the bones.
  void LateUpdate() override { ReapplyPose(0); }

 private:
  bool IsFirstMode() const;
  float Now() const;

  engine::Ref<engine::Transform> self_, anchor_;
  EquipmentView* owner_ = nullptr;
  bool turnSign_ = true;
};

}  // namespace kestrel::presentation
