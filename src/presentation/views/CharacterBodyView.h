#pragma once
// The full-body view of a battle character (the first view variant): drives
// the character's animation graph through 29 named graph parameters, keeps
// the hit-zone colliders and named bones, blends the hands of the carried
// items with IK, swaps materials for highlighted enemies and hands the body
// over to a rag-doll on death. Main thread only.

#include <array>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "character/core/HandProfile.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "presentation/graph/AnimGraph.h"
#include "anim-jobs/RagdollJob.h"
#include "presentation/views/CharacterViewBase.h"
#include "render/RendererVisibility.h"

namespace kestrel::presentation {

/// A component in the body's children that may offer a cover plane.
class ICoverPlaneProvider {
 public:
  virtual ~ICoverPlaneProvider() = default;
  virtual std::optional<engine::Plane> GetCoverPlane() const = 0;
};

class CharacterBodyView final : public CharacterViewBase, public render::IRenderedView {
 public:
  /// The graph parameter ids, registered by name in this order on first use.
  struct ParamIds {
    int BattleTime, DownProgress, MotionStateId, MotionStateValue, MotionStateVariant, ActionValue, ActionVariant,
        ActionKind, MoveSpeed, MoveX, MoveDirection, WallProximity, SideOffset, AimPitch, AimYaw, MoveY, TurnRate,
        GroundProbe, PlaybackScale, HitDirection, DeathTime, DeathKind, DeathVariant, AimBlendState, AimBlend,
        AimBlendTime, ReactionKind, ReactionDetail, ActionScale;
    static const ParamIds& Get();
    static constexpr int kCount = 29;
    static const char* const kNames[kCount];
  };

  // Bone names of the rigs, by role.
  static constexpr const char* kCameraBone = "Bone_Camera";
  static constexpr const char* kMarkerBone = "Bone_Marker";
  static constexpr const char* kHitZoneBones[9] = {"Hit_Head", "Hit_Neck", "Hit_Chest", "Hit_Belly", "Hit_Pelvis",
                                                   "Hit_ArmL", "Hit_ArmR", "Hit_LegL", "Hit_LegR"};
  static constexpr const char* kSpecialHitZoneBone = "Hit_Special";
  static constexpr const char* kIgnoredBone = "Bone_Root";
  static constexpr const char* kExtraBones[2] = {"Extra_A", "Extra_B"};
  /// Materials whose name holds this are never replaced by the highlight.
  static constexpr const char* kKeepMaterialPart = "_keep";
  static constexpr const char* kHideRagdollCall = "HideRagdoll";

  CharacterBodyView();
  ~CharacterBodyView() override;
  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }

  /// Once, after the component is found on the instantiated prefab: bones, colliders, renderers, materials.
  void Init();
  /// Registers every item's motion set with the graph.
  void RegisterItemAnimations(character::Character& character);

  // ---- ICharacterView ----
  bool IsFirstMode() override { return true; }
  engine::Vector3 GetMarkerPoint() override;
  engine::Vector3 GetEyePosition() override;
  engine::Quaternion GetEyeRotation() override;
  std::vector<character::BoneRef> GetBones() override;
  engine::Vector3 GetFocusPoint() override;
  void Attach(character::Character* character) override;
  void Detach() override;
  void Tick() override;
  void OnPoseSynced() override;
  void OnMotionStateChanged(int32_t previous) override;
  void OnActionChanged() override;
  void OnPositionSet() override;
  void OnRotationSet() override;
  void OnAimChanged() override;
  void OnPlanarVectorChanged() override;
  void OnDownStarted() override;
  void OnRevived() override;
  void OnSelectedItemChanged() override;
  int32_t GetHitPart(engine::Ref<engine::Component> collider) override { return GetHitZoneIndex(collider); }
  void OnActiveItemChanged() override;
  void OnItemStateChanged() override;
  void OnItemBound(character::Equipment* item) override;
  void OnShot(int32_t signal, bool local) override;
  void OnLeanChanged() override;

  // ---- hit zones ----
  std::vector<engine::Ref<engine::Transform>> GetHitTransforms();
  /// The collider's zone; 0 (the first zone) for a collider that is not one.
  int32_t GetHitZoneIndex(const engine::Ref<engine::Component>& collider);
  const std::vector<engine::Ref<engine::Collider>>& GetHitZoneColliders() const { return hitZones_; }
  /// What Init read from the assembled parts: the camera bone, hit zones and captured materials.
  struct Assembly {
    bool cameraBone = false;
    size_t hitZones = 0;
    size_t materials = 0;
    bool Complete() const { return cameraBone && hitZones > 0 && materials > 0; }
  };
  Assembly GetAssembly() const;

  // ---- values ----
  AnimGraph* GetGraph() const { return graph_.get(); }
  int GetFrameCounter() const { return frameCounter_; }
  float GetTurnRate() const { return turnRate_; }
  void SetTurnRate(float x);
  float GetWallProximity() const { return wall_; }
  void SetWallProximity(float w) { wall_ = w; }
  engine::Vector3 GetLookDirection() const { return lookDirection_; }
  character::HandState& GetFirstHandState() { return hands_[0]; }
  character::HandState& GetSecondHandState() { return hands_[1]; }
  character::Equipment* GetFirstHandItem() const { return handItems_[0]; }
  character::Equipment* GetSecondHandItem() const { return handItems_[1]; }
  engine::Vector3 HandIKRotationOffset{};
  /// Serialized: layer 1 of the IK pass aims the head.
  bool LookAtEnabled = false;

  // ---- graph parameters ----
  void UpdateAimAngles();
  void SetAimBlend(float weight);
  void UpdateTimeParameters();
  void SetReactionKindFive();
  void ActivateItemAnimation();
  void SmoothMoveVector();
  /// Move-target tracking by the motion state: on while the state moves the body.
  void TrackMoveTargetIn(int32_t motionState);

  // ---- hands ----
  void ReassignHandItems();
  void UpdateHandStates();
  void NotifyHandProfilesRefresh();
  /// One step of a hand weight toward engaged (1) or not (0) over min(duration, limit) x scale seconds.
  static float StepHandWeight(float weight, bool active, float duration, float limit, float scale, float dt);
  void OnAnimatorIK(int layerIndex) override;

  // ---- highlight and attached object ----
  bool ShouldHighlight() const;
  void ApplyMaterials();
  void SetHierarchyOptimized(bool on);

  // ---- hits ----
  void OnHit(int32_t zone, const ViewHitRecord& record, engine::Vector3 point, engine::Vector3 direction) override;
  void OnDisplayPairChanged(character::IdPair previous, std::optional<int32_t> reason,
                            const ViewHitRecord* record) override;
  using CharacterViewBase::OnDisplayPairChanged;
  void PlayImpact(engine::Vector3 a, engine::Vector3 b) override;
  bool IsInFrontOfCover(engine::Vector3 point) override;
  void PlayCharacterSound();
  /// The decal material of hit marks: the capture material while the replacement camera's switch is on
  /// (it draws the marks into its own pass), else the plain one.
  static int HitDecalMaterial();

  // ---- death ----
  void StartRagdoll();
  void StopRagdoll();
  void HideRagdoll();
  static engine::Ref<engine::Rigidbody> FindRagdollBody(const std::vector<RagdollBone>& bones, std::string_view name);
  void SetCollidersEnabled(bool on) override;
  /// The quarter (0 front-right diagonal, then counter-clockwise) of a killing hit at a local point.
  static int HitDirectionOf(engine::Vector3 localHit);
  static int DeathKindOf(int killKind);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void RefreshPresentation() override;
  void UpdateAttachedObjectVisibility() override;
  void SetSoundSurface(int32_t surfaceType) override;
  void OnMotionStateSound() override;

 private:
  /// A mark on the scenery behind a hit, through the battle's decal manager (none outside a battle).
  void PlaceHitDecal(int variant, engine::Vector3 point, float size, engine::Vector3 normal);
  /// Turns the graph's look-at job (when the motion set has one) towards the aim.
  void AimLookAtJob();
  void SetIntIfChanged(int id, int value);
  void SetFloatIfChanged(int id, float value);
  void StepTurnRate();
  void StepGroundProbe();
  void StepWallProximity();
  void OnBlockedChanged();
  void ForHandProfiles(void (character::HandProfile::*hook)(character::ICharacterView&));
  int SideOf() const;
  bool graphReady() const { return graph_ != nullptr; }

  engine::Ref<AnimGraph> graph_;
  bool lookAtAimed_ = false;
  std::vector<engine::Ref<engine::Collider>> hitZones_;
  engine::Ref<engine::Transform> specialZone_, cameraBone_, markerBone_;
  std::vector<std::pair<engine::Ref<engine::Renderer>, std::vector<engine::Ref<engine::Material>>>> materials_;
  std::unordered_map<const engine::Component*, uint8_t> zoneIndex_;
  bool zoneIndexBuilt_ = false;
  float previousYaw_ = 0;
  engine::Vector3 lookDirection_{0, 0, 1};
  int lastGroundProbe_ = 0;
  float turnRate_ = 0;
  std::vector<engine::Ref<engine::Transform>> hitTransforms_;
  bool hitTransformsBuilt_ = false;
  ICoverPlaneProvider* cover_ = nullptr;
  engine::Vector2 moveVelocity_{};
  std::array<character::Equipment*, 2> handItems_{nullptr, nullptr};
  std::array<engine::Ref<engine::Transform>, 2> extraBones_;
  int obstacleMask_ = 0;
  float wall_ = 0;
  std::array<character::HandState, 2> hands_;
  int frameCounter_ = 0;
  float smoothedWall_ = 0;
  int lastSoundMotionState_ = 4;
  int updatedHandle_ = 0;
  bool handlersSubscribed_ = false;
  bool hideScheduled_ = false;
  bool broken_ = false;

  static int instanceCounter_;
};

}  // namespace kestrel::presentation
