#pragma once
// The view of the local player's own character (the second view variant):
// drives an animator through 23 controller parameters from the character's
// motion state, action, aim weight and planar movement, keeps a camera
// anchor, switches its render layer by a small flag set, poses the held
// weapon through its pose-offset component, and plays the local player's own
// sounds and feedback effects. Main thread only.

#include <array>

#include "core/AnimatorUtil.h"
#include "core/FlagSet.h"
#include "core/PoseOffsetDriver.h"
#include "ecs/EntityId.h"
#include "presentation/views/CharacterViewBase.h"

namespace kestrel::presentation {

class CharacterLocalView final : public CharacterViewBase {
 public:
  /// The animator parameter ids, hashed from their names once, in this order.
  struct ParamIds {
    int LocomotionKind, ActionId, TransitionKind, AimWeight, AimState, Moving, MoveX, MoveY, StopX, StopY, SignalHold,
        ActionTrigger, TransitionTrigger, MoveSpeed, Dead, PlaybackScale, MotionState, LayerBlend, WeaponPartFlag,
        ReactionTrigger, ReactionKind, ActionEndTrigger, SignalTrigger;
    static constexpr int kCount = 23;
    static const char* const kNames[kCount];
    static const ParamIds& Get();
  };
  /// The four animator layers, resolved by name on the first local view's animator and kept.
  struct AnimatorLayerIds {
    static constexpr const char* kNames[4] = {"Base", "Upper", "Additive", "Aim"};
    static void Resolve(const engine::Animator& animator);
    static int First() { return ids().Get(0); }
    static int Second() { return ids().Get(1); }
    static int Third() { return ids().Get(2); }
    static int Fourth() { return ids().Get(3); }
    static void SetFirst(int v) { ids().Set(0, v); }
    static bool IsResolved() { return ids().IsResolved(); }
    /// Forgets the indices (tests).
    static void Reset() { ids().Reset(); }

   private:
    static SharedLayerIds<>& ids() {
      static SharedLayerIds<> v({kNames[0], kNames[1], kNames[2], kNames[3]});
      return v;
    }
  };

  // Names of the prefab, controller and sound data, by role.
  static constexpr const char* kAnchorName = "CameraAnchor";
  static constexpr const char* kBlockedState = "Down";
  static constexpr const char* kBlockedLayer = "Base";
  static constexpr const char* kAimSounds[2] = {"Play_Aim_Out", "Play_Aim_In"};
  /// Transition sounds A to H and the action sounds E and F.
  static constexpr const char* kSoundA = "Play_Local_A";
  static constexpr const char* kSoundB = "Play_Local_B";
  static constexpr const char* kSoundC = "Play_Local_C";
  static constexpr const char* kSoundD = "Play_Local_D";
  static constexpr const char* kSoundE = "Play_Local_E";
  static constexpr const char* kSoundF = "Play_Local_F";
  static constexpr const char* kSoundG = "Play_Local_G";
  static constexpr const char* kSoundH = "Play_Local_H";
  static constexpr const char* kStateLoopStart = "Play_State_Loop";
  static constexpr const char* kStateLoopStop = "Stop_State_Loop";
  static constexpr const char* kCueEvent = "Play_Local_Cue_Listener";

  CharacterLocalView();
  ~CharacterLocalView() override;
  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }

  /// Once, after the component is found: pose target, renderers, named bones.
  void Init();

  // ---- ICharacterView ----
  bool IsFirstMode() override { return false; }
  engine::Vector3 GetEyePosition() override;
  engine::Quaternion GetEyeRotation() override;
  std::vector<character::BoneRef> GetBones() override;
  int32_t GetHitPart(engine::Ref<engine::Component> collider) override;
  engine::Vector3 GetFocusPoint() override;
  void Attach(character::Character* character) override;
  void Detach() override;
  void Tick() override;
  void OnPoseSynced() override;
  void OnMotionStateChanged(int32_t previous) override;
  void OnActionChanged() override;
  void OnPositionSet() override;
  void OnRotationSet() override;
  void OnFlagCChanged() override;
  void OnPlanarVectorChanged() override;
  void OnDownStarted() override;
  void OnRevived() override;
  void OnSelectedItemChanged() override;
  void OnShot(int32_t signal, bool local) override;
  using CharacterViewBase::OnDisplayPairChanged;
  void OnDisplayPairChanged(character::IdPair previous, std::optional<int32_t> reason,
                            const ViewHitRecord* record) override;

  // ---- own operations ----
  engine::Ref<engine::Transform> GetAnchor();
  void UpdateAimWeight();
  /// The aim pose rule alone (no sounds, no parameters).
  void UpdateAimPose();
  void UpdateLocomotionKind();
  /// The locomotion kind of a motion state and action, moving or not.
  static int LocomotionKindOf(int motionState, int actionId, bool moving);
  void UpdatePlanarMotion();
  void UpdateLayerWeights(float ramp);
  void UpdateHeldItemController();
  void PlayReaction();
  void StartSignalHold(bool local);
  void EndSignalHold();
  bool IsSignalHeld() const { return signalHold_; }
  void PlayCharacterSound();
  void PlayCue();
  FlagSet& GetLayerFlags() { return layerFlags_; }
  bool IsStateLoopPlaying() const { return stateLoopPlaying_; }
  float GetStoredAimWeight() const { return storedAimWeight_; }
  /// How many display-pair effects played.
  int GetDisplayEffectCount() const { return displayEffects_; }
  /// The view's own entity: alive from enable to disable; after an attach it carries the view's object component.
  const ecs::EntityId& GetEntity() const { return entity_; }
  /// A controller with the 23 parameters and the four layers, made once (used until prefabs bring theirs).
  static engine::Ref<engine::RuntimeAnimatorController> DefaultController();

  /// What the local views of the run did, for its summary: characters attached, frames ticked, motion states
  /// and actions handed to the animator.
  struct Tally {
    int attached = 0;
    int ticks = 0;
    int motionStates = 0;
    int actions = 0;
    /// The largest move speed the view gave its animator.
    float peakMoveSpeed = 0;
  };
  static Tally& GetTally();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void RefreshPresentation() override;
  void UpdateAttachedObjectVisibility() override;
  void SetSoundSurface(int32_t surfaceType) override;
  void OnMotionStateSound() override;
  void RefreshHeldItemView() override { UpdateHeldItemController(); }

 private:
  void ApplyLayerFlags();
  void SetInt(int id, int v);
  void SetFloat(int id, float v);
  void SetBool(int id, bool v);
  void Trigger(int id);
  void StopStateLoop();

  ecs::EntityId entity_{};
  float effectTime_ = -1e9f;
  engine::Ref<engine::RuntimeAnimatorController> controller_;
  FlagSet layerFlags_;
  engine::Ref<engine::Transform> anchor_;
  int locomotionCache_ = 0;
  engine::Vector2 lastPlanarTarget_{};
  engine::Quaternion defaultAnchorRotation_ = engine::Quaternion::identity();
  float storedAimWeight_ = -1;
  float stopTime_ = -1e9f;
  engine::Ref<PoseOffsetDriver> poseTarget_;
  float transitionTime_ = -1e9f;
  int signalHandle_ = -1;
  bool signalHold_ = false;
  bool stateLoopPlaying_ = false;
  int displayEffects_ = 0;
};

}  // namespace kestrel::presentation
