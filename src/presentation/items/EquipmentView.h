#pragma once
// The presentation of one carried item: the engine component at the root of
// the item's model. Bound to one Equipment, it hangs under the transform its
// character's view offers, follows the character's action and item changes,
// shows or hides its renderers with the character view, puts the item's
// animator controller on its animator and plays the item's action and
// transition sounds. Every item view derives from it and overrides the
// virtual steps it presents differently. Main thread only.

#include <cstdint>
#include <utility>
#include <vector>

#include "battle/session/CommandTimeline.h"
#include "character/core/Equipment.h"
#include "character/core/HandProfile.h"
#include "character/core/WeaponView.h"
#include "ecs/EntityId.h"
#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/Renderer.h"

namespace kestrel::character {
class Character;
}

namespace kestrel::presentation {

/// Every item view answers the character core's item-view interfaces, the weapon ones included
/// (neutral unless a weapon view overrides them), so the core reaches each view the same way.
class EquipmentView : public engine::Behaviour, public character::ILinkedWeaponView, public battle::IReplayListener {
 public:
  /// The shader property the other view variant's tint is written to.
  static constexpr const char* kThirdViewTint = "_ThirdViewTint";
  /// The action sound whose post also sets the view-mode switch.
  static constexpr const char* kViewModeEvent = "Play_Item_ViewMode";

  EquipmentView();
  ~EquipmentView() override;

  // Designer values.
  engine::Ref<engine::Object> Target;
  engine::Ref<engine::Object> Extra;
  float Weight = 1.0f;
  int FirstHandProfileIndex = 1;
  int SecondHandProfileIndex = 1;

  const ecs::EntityId& EntityRef() const { return entity_; }
  character::Equipment* GetItem() const { return item_; }
  void SetItem(character::Equipment* item) { item_ = item; }
  void SetAnimator(engine::Ref<engine::Animator> animator) { animator_ = std::move(animator); }
  engine::Ref<engine::Transform> GetCachedTransform() const { return cachedTransform_; }
  engine::Ref<engine::GameObject> GetCachedGameObject() const { return cachedGameObject_; }
  const std::vector<engine::Ref<engine::Renderer>>& GetRenderers() const { return renderers_; }
  const std::vector<std::pair<engine::Ref<engine::Renderer>, int>>& GetRendererSubMeshes() const { return subMeshes_; }
  std::vector<engine::Ref<engine::Transform>>& GetBones() { return bones_; }
  const std::vector<int32_t>& GetPlayingSounds() const { return playingSounds_; }
  bool IsRefreshing() const { return refreshing_; }
  engine::Ref<engine::RuntimeAnimatorController> GetAppliedController() const { return appliedController_; }

  // ---- the overridable steps ----
  virtual engine::Ref<engine::Animator> GetAnimator() const { return animator_; }
  /// GetAnimator when it is active and enabled, else none.
  engine::Ref<engine::Animator> GetActiveAnimator() const {
    engine::Ref<engine::Animator> a = GetAnimator();
    return a && a->isActiveAndEnabled() ? a : nullptr;
  }
  character::HandProfile& GetFirstHandProfile() const override;
  character::HandProfile& GetSecondHandProfile() const override;
  /// The bound item's answer (false without one).
  virtual bool ShouldShow() const;
  /// Makes the view live: subscribed, attached, refreshed, told to the character view, registered for replays.
  virtual void Bind(character::Equipment* item);
  /// Unsubscribes, leaves the replay notices and destroys the view's object.
  virtual void Release();
  /// The guarded refresh, then a zero-time animator step (only with a bound item).
  void RefreshAndUpdateAnimator() override;
  // The item's notices through its view interface: the item binds the view on its model.
  void OnAttached(character::Equipment& item) override { Bind(&item); }
  void OnDetached() override { Release(); }
  void RefreshVisibility() override;
  void OnRefresh() override;
  void OnOwnerChanged(character::Character* previousOwner) override;
  void ReleaseModel() override { DestroyView(); }
  character::Equipment* GetViewItem() const override { return item_; }
  virtual void DestroyView();
  virtual void Resubscribe(character::Character* previous);
  virtual void Subscribe(character::Character* character);
  virtual void Unsubscribe(character::Character* character);
  virtual void OnEquipmentChanged() { ApplyControllerOverride(); }
  virtual void Refresh();
  virtual void OnActionChanged();
  virtual void UpdateVisibility();
  virtual bool GetRendererEnabled(const engine::Ref<engine::Renderer>& renderer, bool visible) {
    (void)renderer;
    return visible;
  }
  virtual void AttachToView();
  virtual engine::Ref<engine::Transform> GetAttachParent() const;
  virtual engine::Ref<engine::Object> GetTarget() const { return Target; }
  virtual void ApplyControllerOverride();
  virtual void CollectRenderers();
  virtual void PrepareResync() {}
  virtual void OnBound() {}
  /// Whether the character displays the bound item (same slot id).
  virtual bool IsCurrentItem() const;
  /// False while the character's action is 13 or 23.
  virtual bool IsActionVisible() const;
  virtual bool ShouldPlayTransition(uint8_t variant, uint8_t actionId) const;
  virtual void PlayTransitionSounds();
  virtual engine::Ref<engine::GameObject> GetSoundEmitter();
  virtual void PlayActionSounds(uint8_t kind);

  // ---- fixed steps ----
  void RefreshGuarded();
  void DetachFromView();
  void RecollectRenderers() { CollectRenderers(); }
  void StopPlayingSounds();

  // ---- replay notices ----
  void OnReplayStart(float startTime) override { Resync(startTime); }
  void OnReplayEnd(float now) override { Resync(now); }

  /// The item's character, or null.
  character::Character* GetCharacter() const;
  /// Where the view's model stands (origin and identity once its transform is gone).
  engine::Vector3 GetWorldPosition() const;
  engine::Quaternion GetWorldRotation() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  /// Whether the sound emitter was looked up already.
  bool HasSoundEmitter() const { return static_cast<bool>(soundEmitter_); }
  /// The item's view sounds of a view variant on the sound emitter (nothing without one).
  void PostViewSounds(bool firstView);

 private:
  /// The shared profile a designer index names; an index outside the range is an error, logged once.
  character::HandProfile& DesignerHandProfile(int index, const char* field, int& reported) const;
  void Resync(float t);
  void SetViewModeSwitch(const engine::Ref<engine::GameObject>& emitter);
  void OnActionChangedHandler() { OnActionChanged(); }
  void OnEquipmentChangedHandler() { OnEquipmentChanged(); }
  void UpdateVisibilityHandler() { UpdateVisibility(); }

  std::vector<std::pair<engine::Ref<engine::Renderer>, int>> subMeshes_;
  std::vector<engine::Ref<engine::Renderer>> renderers_;
  std::vector<engine::Ref<engine::Transform>> bones_;
  ecs::EntityId entity_{};
  character::Equipment* item_ = nullptr;
  engine::Ref<engine::Animator> animator_;
  engine::Ref<engine::Transform> cachedTransform_;
  engine::Ref<engine::GameObject> cachedGameObject_;
  engine::Ref<engine::RuntimeAnimatorController> appliedController_;
  bool refreshing_ = false;
  bool registered_ = false;
  // The last out-of-range designer hand index reported per hand (0 is in range, so "none yet").
  mutable int reportedFirstIndex_ = 0;
  mutable int reportedSecondIndex_ = 0;
  engine::Ref<engine::GameObject> soundEmitter_;
  std::vector<int32_t> playingSounds_;
};

}  // namespace kestrel::presentation
