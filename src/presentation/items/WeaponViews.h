#pragma once
// The views of guns. The weapon view spawns each shot's muzzle effect, a
// second effect on the first two shots of a burst and an ejected shell, and
// keeps the fire loop sound playing until shortly after the last shot, when
// its tail plays. The animated view keeps the gun's animator in step with the
// character (action, aim weight, planar movement, playback scale, shots,
// chambered round) and blends six posture layers. The aiming view drives yaw
// and pitch and, in one body pose seen from outside, lifts a sub-part onto
// the character view's root; the scoped view hides the sight part and raises
// the team's scope signal while the character aims through it. Main thread
// only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "config/TableUnit.h"
#include "core/AnimatorUtil.h"
#include "engine/Matrix4x4.h"
#include "presentation/items/PartsEquipmentView.h"

namespace kestrel::config {
class WeaponRow;
}
namespace kestrel::character {
class WeaponItem;
class LinkedWeaponItem;
}  // namespace kestrel::character

namespace kestrel::presentation {

class WeaponView : public PartsEquipmentView {
 public:
  /// What the weapons' views showed in this process (for the run summary).
  struct ShownCounts {
    int shots = 0;         // shots shown at an effect root
    int muzzleEffects = 0; // muzzle effects placed under it
    int shells = 0;        // shells ejected
  };
  static ShownCounts& Shown();
  static constexpr const char* kMuzzleName = "Muzzle";
  static constexpr const char* kShellPointName = "ShellEjectPoint";
  static constexpr const char* kEffectLayerName = "Effects";
  /// The shot kind of automatic fire, which runs the fire loop.
  static constexpr int kLoopShotKind = 2;
  static constexpr float kStopDelay = 0.10f, kQuickStopDelay = 0.07f;
  /// A burst ends this long past the shot interval after its last shot.
  static constexpr float kBurstGap = 0.1f;
  /// Aim weights above this spawn the aimed muzzle effect.
  static constexpr float kAimedWeight = 0.8f;

  ~WeaponView() override;

  /// Designer value: the parent of the muzzle effects; without it shots spawn no effects.
  engine::Ref<engine::Transform> EffectRoot;

  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(2); }
  character::HandProfile& GetSecondHandProfile() const override { return character::HandProfiles::Default(0); }

  /// The bound item as a weapon: null without one; another kind raises std::bad_cast.
  character::WeaponItem* GetWeaponItem() const;
  /// One shot of a kind; a second call in the same frame is ignored.
  virtual void OnShot(int kind, bool quick);
  /// The muzzle below the view (searched and logged on every call while missing).
  engine::Ref<engine::Transform> GetMuzzle();
  /// The shell point below the view, else the view's own transform (logged once).
  engine::Ref<engine::Transform> GetShellPoint();
  engine::Matrix4x4 GetMuzzleInverseMatrix();
  engine::Ref<engine::Transform> GetEffectRoot() const { return EffectRoot; }
  /// Depth first in child order; the root itself never matches.
  static engine::Ref<engine::Transform> FindChildRecursive(const engine::Ref<engine::Transform>& root,
                                                           std::string_view name);
  /// Missing values are 0.
  static engine::Vector3 ToVector3(const config::FloatArray& values);

  void ResetBurst();
  void UpdateFireSound(int kind, bool quick);
  /// The scheduled end of the fire loop: the loop stops and its tail plays.
  void StopFireLoop();
  void EjectShell(const config::WeaponRow* row);
  /// In the other view, files the view's animator with the view's entity.
  void RegisterComponentRecord();

  void UpdateVisibility() override;
  void AttachToView() override;
  void Refresh() override;
  /// The item's model goes: the loop stops.
  void ReleaseModel() override { StopLoopSound(); }

  int GetShotCounter() const { return shotCounter_; }
  uint32_t GetLoopPlayingId() const { return loopPlayingId_; }
  bool IsLoopStarted() const { return loopStarted_; }
  bool HasPendingStop() const { return stopHandle_ > 0; }

 protected:
  void Update() override { ResetBurst(); }
  void OnEnable() override;
  void OnDisable() override { StopLoopSound(); }
  void OnDestroy() override;
  /// Stops the fire loop by its playing id (the started flag stays).
  void StopLoopSound();

 private:
  engine::Ref<engine::Transform> shellPoint_;
  int shotCounter_ = 0;
  float lastShotTime_ = 0;
  uint32_t loopPlayingId_ = 0;
  int stopHandle_ = -1;
  bool loopStarted_ = false;
  engine::Ref<engine::Transform> muzzle_;
  std::function<void()> stopCallback_;
  int lastShotFrame_ = -1;
};

class AnimatedWeaponView : public WeaponView {
 public:
  static constexpr const char* kLayerNames[6] = {"WeaponLayer1", "WeaponLayer2", "WeaponLayer3",
                                                 "WeaponLayer4", "WeaponLayer5", "WeaponLayer6"};
  static constexpr float kPostureBlendTime = 0.2f;
  /// The parameters, in this order: the action's trigger, action id, empty chamber, planar x, aim
  /// weight, fire trigger, playback speed and whether an action (not a rest) runs.
  struct Params {
    int ActionStart, WeaponAction, ItemEmpty, PlanarX, AimWeight, FireTrigger, ActionSpeed, InAction;
  };
  static const Params& P();
  static SharedLayerIds<6>& LayerIds();
  /// The posture (0 to 5) of a motion state; none for the others.
  static int PostureOf(int32_t motionState);
  /// Actions 1, 2, 6, 29, 45 to 50 and 56 to 61.
  static bool IsRestAction(int actionId);

  /// Designer value: objects shown only during rest actions in the other view (6 and 29 do not count).
  std::vector<engine::Ref<engine::GameObject>> Objects;

  AnimatedWeaponView() = default;
  /// A model's copy takes the designer values; its layer blender is its own, made when it wakes.
  AnimatedWeaponView(const AnimatedWeaponView& other) : WeaponView(other), Objects(other.Objects) {}

  void Refresh() override;
  void Subscribe(character::Character* character) override;
  void Unsubscribe(character::Character* character) override;
  void OnActionChanged() override;
  void OnShot(int kind, bool quick) override;
  void ApplyPlanarX();
  void BlendLayers(float duration);
  void SetObjectsActive(bool active);
  /// The chamber state into the animator; with `notify` an empty chamber plays the item's empty sounds.
  void ApplyItemState(bool notify, bool state);
  /// The chambered round changed (the weapon item tells it).
  void OnChamberChanged(bool previous, bool current) override;
  /// The item's chamber flag, true for weapons that keep no round chambered.
  bool GetItemState() const;
  bool HasBlender() const { return blender_ != nullptr; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void OnMotionStateChanged(int32_t previous) { (void)previous; BlendLayers(kPostureBlendTime); }
  std::unique_ptr<AnimatorLayerFader> blender_;
};

class AimingWeaponView : public WeaponView {
 public:
  static constexpr int kSpecialPoseState = 49;
  struct Params {
    int AimYaw, AimPitch, ActionId, FireTrigger, ActionTrigger, SpecialPose, ActionSpeed;
  };
  static const Params& P();

  /// Designer value: the sub-part that moves onto the character view's root in the special pose.
  engine::Ref<engine::Transform> SubPart;
  engine::Vector3 SubPartRestPosition{};
  engine::Quaternion SubPartRestRotation = engine::Quaternion::identity();

  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(4); }
  character::HandProfile& GetSecondHandProfile() const override { return character::HandProfiles::Default(5); }

  void Bind(character::Equipment* item) override;
  void Refresh() override;
  void OnShot(int kind, bool quick) override;
  void Resubscribe(character::Character* previous) override;
  void Subscribe(character::Character* character) override;
  void Unsubscribe(character::Character* character) override;
  void OnActionChanged() override;
  /// A notice about the item: the loop stops while the view is hidden.
  void OnItemNotice() override { StopLoopWhenHidden(); }

  void ApplyMainController();
  void ApplySpecialController();
  void PlaceSubPart();
  void MoveSubPartToView();
  void RestoreSubPart();
  void UpdateSpecialPose();
  void UpdateAimParameters();
  void StopLoopWhenHidden();

 private:
  void OnMotionStateChanged(int32_t previous) { (void)previous; PlaceSubPart(); }
};

class ScopedWeaponView : public AnimatedWeaponView {
 public:
  static constexpr float kSignalWeight = 0.9f;
  static constexpr float kHideWeight = 0.65f;

  ScopedWeaponView() = default;
  /// A model's copy takes the designer values, never the original's listened character or raised signal.
  ScopedWeaponView(const ScopedWeaponView& other)
      : AnimatedWeaponView(other), ScopeHiddenObjects(other.ScopeHiddenObjects) {}
  ~ScopedWeaponView() override;

  /// Designer value: objects shown only while the item has no sight part.
  std::vector<engine::Ref<engine::GameObject>> ScopeHiddenObjects;

  /// The bound item as a linked weapon: null without one; another kind raises std::bad_cast.
  character::LinkedWeaponItem* GetScopedItem() const;
  void Bind(character::Equipment* item) override;
  void Release() override;
  void UpdateVisibility() override;
  bool IsScoping() const;
  void UpdateScope();
  void SetScopeSignal(bool on);
  void SetThirdPartHidden(bool hidden);
  void OnBlockedChanged();
  /// The linked weapon's mode changed: the item's controller again.
  void OnModeChanged() override { ApplyControllerOverride(); }
  bool IsScopeSignalOn() const { return scopeSignalOn_; }
  bool IsThirdPartHidden() const { return thirdPartHidden_; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void StopListening();
  bool thirdPartHidden_ = false;
  bool scopeSignalOn_ = false;
  int signalTeam_ = 0;
  character::Character* listened_ = nullptr;
};

}  // namespace kestrel::presentation
