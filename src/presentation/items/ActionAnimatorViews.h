#pragma once
// Item views that push the character's action and posture into the item's
// own animator (two posture layers blended over 0.2 s, an action flag, a
// trigger fired a configured time after the shot action), and variants that
// only change hand profiles or expose the view's pose.

#include <limits>
#include <memory>

#include "core/AnimatorUtil.h"
#include "engine/Matrix4x4.h"
#include "presentation/items/AttachedEquipmentView.h"
#include "presentation/items/PartsEquipmentView.h"

namespace kestrel::presentation {

/// Follows the displayed item's action with its own trigger, the character's motion state and,
/// every frame, its ramp value.
class MotionActionAttachedView : public AttachedEquipmentView {
 public:
  static constexpr const char* kActionName = "AttachedAction";
  static constexpr const char* kRampName = "RampBlend";
  static constexpr const char* kTriggerName = "AttachedActionTrigger";
  static constexpr const char* kMotionStateName = "AttachedMotionState";

  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(5); }
  void Refresh() override;
  void Subscribe(character::Character* character) override;
  void Unsubscribe(character::Character* character) override;
  void OnActionChanged() override;
  void PrepareResync() override;
  void ApplyRamp();
  void ApplyMotionState();

 protected:
  void Update() override { ApplyRamp(); }

 private:
  void OnMotionStateChanged(int32_t previous) { (void)previous; ApplyMotionState(); }
};

/// Blends toward posture layer A in motion state 1 and B in state 3 (0.2 s); other states keep the last choice.
class TwoLayerAttachedView : public AttachedEquipmentView {
 public:
  static constexpr const char* kLayerNames[2] = {"MotionLayerA", "MotionLayerB"};
  static constexpr float kBlendTime = 0.2f;

  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(4); }
  character::HandProfile& GetSecondHandProfile() const override { return character::HandProfiles::Default(5); }
  void Subscribe(character::Character* character) override;
  void Unsubscribe(character::Character* character) override;
  void Refresh() override;
  void OnActionChanged() override;
  void SelectLayer();
  /// This class's layer indices (each class keeps its own).
  virtual SharedLayerIds<2>& Layers() const;
  bool HasBlender() const { return blender_ != nullptr; }

 protected:
  void Start() override;
  void Update() override {
    if (blender_) blender_->Update();
  }
  /// Whether the new action's state is entered in the same call.
  virtual bool EntersAtOnce() const { return false; }

 private:
  void OnMotionStateChanged(int32_t previous) { (void)previous; SelectLayer(); }
  std::unique_ptr<AnimatorLayerFader> blender_;
};

/// The two-layer view entering the new action's state at once.
class TwoLayerInstantView final : public TwoLayerAttachedView {
 public:
  SharedLayerIds<2>& Layers() const override;

 protected:
  bool EntersAtOnce() const override { return true; }
};

/// Raises its action flag (2) for actions 43, 7, 8 and 9 until cleared.
class ActionFlagView : public EquipmentView {
 public:
  static constexpr const char* kActionFlagName = "ActionFlag";
  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(0); }
  void OnActionChanged() override;
  void ClearActionFlag();
  void RaiseActionFlag();
};

/// Fires its trigger once, the item's configured time after action 16 started.
class DelayedTriggerView : public EquipmentView {
 public:
  static constexpr const char* kTriggerName = "DelayedTrigger";
  static constexpr const char* kPlaybackScaleName = "PlaybackScale";
  float TriggerTime = std::numeric_limits<float>::infinity();
  void OnActionChanged() override;
  /// The base, then a deadline already passed is dropped without firing.
  void RefreshAndUpdateAnimator() override;
  /// Fires the trigger when its time has come (once per frame).
  void Step();

 protected:
  void Update() override { Step(); }
};

// Variants that change only hand profiles or expose the pose.
class LaunchPointViewA : public LaunchPointEquipmentView {
 public:
  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(4); }
  character::HandProfile& GetSecondHandProfile() const override { return character::HandProfiles::Default(5); }
};
class LaunchPointViewB : public LaunchPointEquipmentView {
 public:
  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(0); }
};
class AttachedProfileView : public AttachedEquipmentView {
 public:
  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(7); }
};
class PlainPartsView : public PartsEquipmentView {};
/// Offers its world pose (the base's getters).
class PosedEquipmentView : public EquipmentView {};
/// An item view that presents nothing: its refresh, action, visibility, attach, controller,
/// renderer, sound, equipment and resync steps are empty.
class InertEquipmentView : public EquipmentView {
 public:
  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(3); }
  character::HandProfile& GetSecondHandProfile() const override { return character::HandProfiles::Default(0); }
  engine::Ref<engine::Transform> GetPoseTransform() const { return transform(); }
  engine::Matrix4x4 GetPoseMatrix() const { return engine::Matrix4x4::identity(); }
  void Refresh() override {}
  void OnActionChanged() override {}
  void UpdateVisibility() override {}
  void AttachToView() override {}
  void ApplyControllerOverride() override {}
  void CollectRenderers() override {}
  void PlayTransitionSounds() override {}
  void OnEquipmentChanged() override {}
  void PrepareResync() override {}
};

}  // namespace kestrel::presentation
