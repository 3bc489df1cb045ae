#pragma once
// The presentation of one battle character: the model's renderers and
// animator, the character's sounds on the view's own object and the feedback
// a hit or a near miss gives. The character reaches it only through
// ICharacterView; the two variants (full body, local player) derive from it
// and override what they present differently, calling the base first.
//
// Every notification is also counted by operation name (and kept in order
// while recording) so that callers' orders can be checked. Main thread only.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "battle/session/CommandTimeline.h"
#include "character/ClipPlane.h"
#include "character/core/ICharacterView.h"
#include "character/core/ViewRules.h"
#include "ecs/EntityId.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Renderer.h"
#include "render/culling/VisibilityProbe.h"

namespace kestrel::presentation {

/// What hit detection passes with a hit: the point and direction local to the hit collider, when it has them.
struct ViewHitRecord {
  bool HasLocal = false;
  engine::Vector3 LocalPoint;
  engine::Vector3 LocalDirection;
};

/// A shot that passed near the character: who fired and from where.
struct NearMissShot {
  int32_t ShooterId = 0;
  engine::Vector3 Origin;
};

class CharacterViewBase : public engine::Behaviour,
                          public character::ICharacterView,
                          public battle::IReplayListener,
                          public character::IViewRuleContext,
                          public render::ICullingTarget {
 public:
  CharacterViewBase() = default;
  ~CharacterViewBase() override;

  // ---- notification record (callers' orders) ----
  /// How often each notification arrived, by operation name.
  int Count(const std::string& op) const {
    auto it = counts_.find(op);
    return it == counts_.end() ? 0 : it->second;
  }
  /// The notifications in arrival order, kept only while recording (tests).
  const std::vector<std::string>& Calls() const { return calls_; }
  bool recording = false;
  void ClearCalls() {
    calls_.clear();
    counts_.clear();
  }
  character::IdPair lastPreviousPair, lastPair;
  int32_t lastPreviousMotionState = 0;

  // ---- ICharacterView ----
  engine::Ref<engine::Transform> GetItemRoot() override { return transform(); }
  /// The object an item view's stow motion moves: a child of the view, made on first use beside its
  /// stow anchor bone (the bone the motion finds next to it).
  engine::Ref<engine::GameObject> GetModelObject() override;
  engine::Vector3 GetMarkerPoint() override;
  engine::Vector3 GetEyePosition() override;
  engine::Quaternion GetEyeRotation() override;
  engine::Ref<engine::GameObject> GetAttachment() override {
    Note("GetAttachment");
    return attachment_;
  }
  /// Parents the object under the held-object bone with its local pose reset and the view's layer.
  void SetAttachment(engine::Ref<engine::GameObject> attachment) override;
  engine::Ref<engine::Transform> GetItemRootB() override { return secondBone_ ? secondBone_ : transform(); }
  bool IsFirstMode() override = 0;
  /// The entity of the view's forced level of detail; the null entity while it has none.
  const ecs::EntityId& GetLodEntity() const { return lodEntity_; }
  character::BoneRef GetMainBone() override { return transform(); }
  character::Character* GetCharacter() override { return character_; }
  std::vector<character::BoneRef> GetBones() override { return {transform()}; }
  std::any GetInfoObject() override { return {}; }
  bool GetItemRenderFlag() override { return hidden_; }
  engine::Quaternion GetHoldRotation() override;
  void Attach(character::Character* character) override;
  void Detach() override;
  void Tick() override;
  void OnPoseSynced() override { Note("OnPoseSynced"); }
  void OnMotionStateChanged(int32_t previous) override;
  void OnActionChanged() override;
  void OnPositionSet() override { Note("OnPositionSet"); }
  void OnRotationSet() override { Note("OnRotationSet"); }
  void OnViewPointChanged() override { Note("OnViewPointChanged"); }
  void OnAimChanged() override { Note("OnAimChanged"); }
  void OnFlagCChanged() override { Note("OnFlagCChanged"); }
  void OnPlanarVectorChanged() override { Note("OnPlanarVectorChanged"); }
  engine::Vector3 GetFocusPoint() override;
  /// The hit of slot 28: `record` a ViewHitRecord, `point` and `direction` Vector3s.
  void PlayHit(int32_t zone, const std::any& record, const std::any& point, const std::any& direction) override;
  void OnDownStarted() override;
  void OnDownStartedSecond() override { Note("OnDownStartedSecond"); }
  void OnRevived() override { Note("OnRevived"); }
  void OnSelectedItemChanged() override;
  engine::Ref<engine::Component> GetPresentationComponent(const std::type_info&) override { return {}; }
  void OnFlagAChanged() override { Note("OnFlagAChanged"); }
  void OnFlagBChanged() override;
  int32_t GetHitPart(engine::Ref<engine::Component> collider) override;
  void OnFadeChanged() override { Note("OnFadeChanged"); }
  /// The impact of slot 38: two Vector3 points.
  void PlayEffect(const std::any& a, const std::any& b) override;
  void OnDisplayPairChanged(character::IdPair previous, character::IdPair current) override;
  bool IsHitPoint(engine::Vector3 point) override { return IsInFrontOfCover(point); }
  void OnActiveItemChanged() override;
  void OnItemStateChanged() override { Note("OnItemStateChanged"); }
  void OnItemBound(character::Equipment* item) override { Note("OnItemBound"); (void)item; }
  void OnRemoteState() override { Note("OnRemoteState"); }
  void AddViewChanged(const Handler<>& h) override { VisibilityChanged = VisibilityChanged + h; }
  void RemoveViewChanged(const Handler<>& h) override { VisibilityChanged = VisibilityChanged - h; }
  void OnObjectA(const std::any&) override { Note("OnObjectA"); }
  void OnObjectB(const std::any&) override { Note("OnObjectB"); }
  void PlayPair(int32_t, int32_t) override { Note("PlayPair"); }
  /// A received shot message: its shooter and the first ray's origin give the near-miss test.
  void OnNearMiss(const net::IBattleMessage* shot, std::span<const engine::Vector3> endPoints) override;
  /// Re-derives the presentation from the character (guarded).
  void Refresh() override;
  void OnUnbound() override { Note("OnUnbound"); }
  void OnSelectedItemSignal() override { Note("OnSelectedItemSignal"); }
  void OnShot(int32_t signal, bool local) override;
  void OnLeanChanged() override { Note("OnLeanChanged"); }
  engine::Vector3 GetAuxPoint() override;

  // ---- view rule context ----
  // The rule sets read the character's state: yaw rate (degrees per second),
  // pose weight, planar vector, motion state, action id, flag C, the current
  // item and the action's start on the battle clock. Neutral without a character.
  float GetValue0() const override;
  float GetValue1() const override;
  engine::Vector2 GetVector2() const override;
  int32_t GetState3() const override;
  int32_t GetState4() const override;
  character::ViewFlags& GetRecordA() override { return recordA_; }
  character::ViewFlags& GetRecordB() override { return recordB_; }
  bool GetFlag7() const override;
  const character::Equipment* GetItem8() const override { return GetCurrentItem(); }
  float GetTime9() const override;
  /// Record A's item: the one in use. Record B's: the selected one.
  character::Equipment* GetCurrentItem() const;
  character::Equipment* GetSecondItem() const;
  /// The rule set an item's view gives for the record's role; the table's default without one.
  static character::ViewRuleSet& RuleSetOf(const character::Equipment* item, bool second);
  /// Evaluates one record with its item's rule set.
  void EvaluateItemFlags(bool second);
  /// Evaluates the record (or both) whose item this is; another item changes nothing.
  void RefreshItemFlags(const character::Equipment* item);
  /// A record's answer: checked again when the record changed, else the kept one.
  bool GetItemFlagResult(bool second);

  // ---- replay notices ----
  void OnReplayStart(float startTime) override;
  void OnReplayEnd(float now) override;

  // ---- visibility ----
  /// Raised when the hidden flag changes; Detach drops every subscriber.
  Handler<> VisibilityChanged;
  bool IsHidden() const { return hidden_; }
  /// Hides or shows the model (nothing when unchanged); the view must be attached.
  void SetHidden(bool hidden);

  // ---- as a target of the visibility culling (listed from wake to destroy) ----
  engine::Vector3 GetCullingPosition() const override { return transform()->position(); }
  void SetCulled(bool culled) override { SetHidden(culled); }
  std::vector<engine::Ref<engine::Renderer>> GetCullingRenderers() const override { return renderers_; }
  /// Not hidden and the character's visible flag set.
  bool IsShown() const;
  const std::vector<engine::Ref<engine::Renderer>>& GetRenderers() const { return renderers_; }
  void SetRenderersEnabled(bool on);
  void UpdateRendererVisibility();

  // ---- feedback ----
  /// The hit feedback: the battle manager's hit notice and the hit sounds.
  /// The view's own record as is; the wire's hit record (its zone-local point and normal) converted.
  static ViewHitRecord HitRecordOf(const std::any& record);
  virtual void OnHit(int32_t zone, const ViewHitRecord& record, engine::Vector3 point, engine::Vector3 direction);
  /// A shot passing near the character; `endPoints` empty gives no notice.
  virtual void OnNearMiss(const NearMissShot& shot, std::span<const engine::Vector3> endPoints);
  /// The heads-up hit signal (value 1) on the character's behalf.
  void NotifyHudSignal();
  /// A display pair change with its reason (none when absent) and hit record (null when none).
  virtual void OnDisplayPairChanged(character::IdPair previous, std::optional<int32_t> reason,
                                    const ViewHitRecord* record);
  virtual void PlayImpact(engine::Vector3 a, engine::Vector3 b);
  /// Whether a point lies in front of the view's cover plane (true without one).
  virtual bool IsInFrontOfCover(engine::Vector3 point) { (void)point; return true; }
  /// True for the local variant; for the body only while the session's focus follows the character.
  bool ShouldShowFeedback() const;

  // ---- hierarchy ----
  /// A descendant of the own transform by name, breadth first, the own transform first; null when none.
  engine::Ref<engine::Transform> FindChild(std::string_view name) const;
  /// Deactivates the component's object when there is one.
  static void DisableObject(const engine::Ref<engine::Component>& component);

  // ---- move target ----
  void SetMoveTargetTracking(bool on);
  engine::Vector2 GetMoveTarget() const { return moveTarget_; }
  void SetMoveTarget(engine::Vector2 v) { moveTarget_ = v; }
  engine::Vector2 ComputeMoveTarget();
  void UpdateMoveTarget() { ApplyMoveTarget(ComputeMoveTarget()); }

  // ---- bones and parts ----
  /// The rigs' bone names of the held object, second attachment, sound emitter and fourth bone.
  static constexpr const char* kHeldBone = "Bone_Held";
  static constexpr const char* kSecondBone = "Bone_Second";
  static constexpr const char* kEmitterBone = "Bone_Emitter";
  static constexpr const char* kFourthBone = "Bone_Fourth";
  engine::Ref<engine::Transform> GetHeldBone() const { return heldBone_; }
  void SetHeldBone(engine::Ref<engine::Transform> t) { heldBone_ = std::move(t); }
  static constexpr const char* kItemObjectName = "StowedItem";
  engine::Ref<engine::Transform> GetSecondBone() const { return secondBone_; }
  void SetSecondBone(engine::Ref<engine::Transform> t) { secondBone_ = std::move(t); }
  engine::Ref<engine::Transform> GetEmitterBone() const { return emitterBone_; }
  /// Moves the sound emitter registration to the new bone's object.
  void SetEmitterBone(engine::Ref<engine::Transform> bone);
  engine::Ref<engine::Transform> GetFourthBone() const { return fourthBone_; }
  void SetFourthBone(engine::Ref<engine::Transform> t) { fourthBone_ = std::move(t); }
  engine::Ref<engine::Animator> GetAnimator() const { return animator_; }
  void SetAnimator(engine::Ref<engine::Animator> a) { animator_ = std::move(a); }
  void SetRenderers(std::vector<engine::Ref<engine::Renderer>> r) { renderers_ = std::move(r); }
  const std::vector<engine::Ref<engine::Renderer>>& GetSkinnedRenderers() const { return skinned_; }
  void SetSkinnedRenderers(std::vector<engine::Ref<engine::Renderer>> r) { skinned_ = std::move(r); }
  bool IsRefreshing() const { return refreshing_; }
  /// Whether the animator exists, is active and enabled.
  bool AnimatorReady() const;

  // ---- sounds ----
  void PlayMotionStateSounds(int32_t previous);
  /// The event name of a sound kind (only kind 6 has one), by variant.
  const char* GetSoundName(int kind);
  void PostVariantSound(std::string_view prefix);
  void PostSwitchedVariantSound(std::string_view prefix);
  void UpdateMoveLoopSound();
  bool IsMoveLoopPlaying() const { return moveLoopPlaying_; }
  /// The surface switch's value index of a surface type.
  static int SurfaceSwitchIndex(int surfaceType);
  static constexpr const char* kHitEvent = "Play_Character_Hit";
  static constexpr const char* kMoveLoopStart[2] = {"Play_Move_Loop_Body", "Play_Move_Loop_Local"};
  static constexpr const char* kMoveLoopStop[2] = {"Stop_Move_Loop_Body", "Stop_Move_Loop_Local"};

 protected:
  void Awake() override;
  /// Leaves the visibility culling's targets.
  void OnDestroy() override;
  void OnEnable() override {}
  void OnDisable() override {}

  // Counts by operation name (literals, so only a first call of an operation allocates).
  void Note(const char* op) {
    if (recording) calls_.emplace_back(op);
    ++counts_[op];
  }
  /// True once the process runs its exit handlers: views the engine tears
  /// down then leave the battle's registries alone (they may be gone).
  static bool ProcessExiting();
  /// Runs RefreshPresentation unless a refresh is running.
  void GuardedRefresh();
  /// Re-derives the presentation: visibility, the two value steps around a
  /// 4 x 0.3 s fast-forward of the animator, then the catch-up to the action's phase.
  virtual void RefreshPresentation();
  /// Sets the surface switch of the type on the animator's object (nothing without an animator).
  void SetSurfaceSwitch(int32_t surfaceType);
  /// Advances the animator to the phase the current action has reached on the battle clock.
  void CatchUpAnimator();
  float BattleNow() const;

  // Hooks the concrete views fill.
  virtual void UpdateAttachedObjectVisibility() {}
  virtual void OnCharacterSignal(int32_t signal) { (void)signal; }
  virtual void RefreshHeldItemView() {}
  virtual void SetCollidersEnabled(bool on) { (void)on; }
  virtual void ApplyMoveTarget(engine::Vector2 target) { (void)target; }
  virtual void SetSoundSurface(int32_t surfaceType) { (void)surfaceType; }
  virtual void OnMotionStateSound() { UpdateMoveLoopSound(); }
  virtual void OnAttached() {}
  virtual void OnFrame() {}
  /// The value steps of the refresh: sources, filters and sinks of four-component values.
  virtual engine::Quaternion FirstValueSource() { return engine::Quaternion::identity(); }
  virtual engine::Quaternion FirstValueFilterA(engine::Quaternion v) { return v; }
  virtual engine::Quaternion FirstValueFilterB(engine::Quaternion v) { return v; }
  virtual void FirstValueSink(int32_t motionState, engine::Quaternion v) { (void)motionState, (void)v; }
  virtual engine::Quaternion SecondValueSource() { return engine::Quaternion::identity(); }
  virtual engine::Quaternion SecondValueFilterA(engine::Quaternion v) { return v; }
  virtual engine::Quaternion SecondValueFilterB(engine::Quaternion v) { return v; }
  virtual void SecondValueBlockedSink(engine::Quaternion v) { (void)v; }
  virtual void SecondValueSink(engine::Quaternion v) { (void)v; }

  character::Character* character_ = nullptr;
  engine::Ref<engine::Transform> own_;
  engine::Ref<engine::Animator> animator_;
  std::vector<engine::Ref<engine::Renderer>> renderers_;
  std::vector<engine::Ref<engine::Renderer>> skinned_;
  engine::Ref<engine::GameObject> attachment_;

 private:
  /// What the model's wall clip plane reads: this view's renderers and eye, its character's states.
  class ClipSource final : public character::IClipPlaneSource {
   public:
    explicit ClipSource(CharacterViewBase& view) : view_(view) {}
    character::RendererList GetBodyRenderers() const override { return view_.renderers_; }
    character::RendererList GetItemRenderers() const override;
    /// The held model's far end (a gun's muzzle): the point of it most likely to reach through a wall.
    std::vector<engine::Ref<engine::Transform>> GetItemPoints() const override;
    std::string GetItemAssetName() const override;
    int GetMotionState() const override;
    int GetActionId() const override;
    engine::Vector3 GetEyePosition() const override { return view_.GetEyePosition(); }

   private:
    CharacterViewBase& view_;
  };
  static constexpr const char* kItemClipPoint = "Muzzle";
  /// The clip plane target on the model is handed this view while a character is attached.
  void BindClipPlane(bool bound);

  void Unsubscribe();
  /// A body view with a LOD group carries the battle's forced level on an entity of its own.
  void UpdateLodTarget();
  void ReleaseLodTarget();

  engine::Ref<engine::Transform> heldBone_, secondBone_, emitterBone_, fourthBone_;
  engine::Ref<engine::GameObject> itemObject_;
  /// The displayed item's model rides on the item object: the hands hold it again.
  void TakeItemObjectInHand();
  bool moveTargetTracking_ = false;
  int moveTargetValidFrom_ = INT32_MAX;
  engine::Vector2 moveTarget_{};
  bool hidden_ = false;
  bool refreshing_ = false;
  float moveLoopThreshold_ = 0.0025f;
  bool moveLoopPlaying_ = false;
  bool subscribed_ = false;
  ClipSource clipSource_{*this};
  engine::Ref<character::CharacterClipPlaneTarget> clipTarget_;
  character::ViewFlags recordA_, recordB_;
  std::vector<std::string> calls_;
  std::map<std::string_view, int> counts_;
  ecs::EntityId lodEntity_{};
};

}  // namespace kestrel::presentation
