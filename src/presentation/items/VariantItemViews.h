#pragma once
// Views of items with variants: one sound view per variant that shows,
// animates and sounds only while the item's variant is its own, and a group
// view owning one part view per variant key that routes the animator, the
// controller and the action flag to the selected variant's child.

#include <vector>

#include "character/core/VariantItem.h"
#include "presentation/items/EquipmentView.h"

namespace kestrel::presentation {

/// One variant's model under a group view: its animator, its controller and an action flag.
class VariantPartView : public engine::Behaviour {
 public:
  static constexpr const char* kActionFlagName = "ActionFlag";
  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }

  /// Designer value: the variant this child shows.
  int Key = 1;

  engine::Ref<engine::Animator> GetAnimator() const { return animator_; }
  void SetAnimator(engine::Ref<engine::Animator> a) { animator_ = std::move(a); }
  engine::Ref<engine::GameObject> GetCachedGameObject() const { return cachedGameObject_; }
  character::SelectableVariantItem* GetItem() const { return item_; }
  engine::Ref<engine::RuntimeAnimatorController> GetAppliedController() const { return applied_; }

  /// Remembers the item (strict cast; none stays none) and hides the child until chosen.
  void Bind(character::Equipment* item);
  void UpdateAnimator();
  /// The item's controller for this key, put on the animator when it changed.
  void ApplyController();
  /// Shown while the item's view is shown and this is the selected key.
  void UpdateActive();
  void SetActionFlagOn();
  void SetActionFlagOff();
  /// Up while selected and the action is 10 (keys 0 and 1) or 17 (key 2).
  void UpdateActionFlag();
  bool IsSelected() const { return item_ && item_->GetSelectedKey() == Key; }

 protected:
  void Awake() override;

 private:
  void SetActionFlag(int v);
  character::SelectableVariantItem* item_ = nullptr;
  engine::Ref<engine::GameObject> cachedGameObject_;
  engine::Ref<engine::Animator> animator_;
  engine::Ref<engine::RuntimeAnimatorController> applied_;
};

class VariantSoundView : public EquipmentView {
 public:
  static constexpr const char* kActionIdName = "ActionId";
  static constexpr const char* kActionTriggerName = "ActionTrigger";
  /// Designer value: this view's variant.
  int Variant = 0;

  /// The bound item as a variant item: none stays none; another kind raises std::bad_cast.
  character::VariantItem* GetVariantItem() const;
  bool ShouldShow() const override;
  bool IsCurrentItem() const override;
  void PlayActionSounds(uint8_t kind) override;
  void PlayTransitionSounds() override;
  void OnActionChanged() override;
  void PrepareResync() override;

 private:
  bool MatchesVariant() const;
  void PushAction(engine::Animator& animator);
};

class VariantGroupView : public EquipmentView {
 public:
  /// Designer values: the probe anchor (may be empty) and one child per variant.
  engine::Ref<engine::Transform> ProbeAnchor;
  std::vector<engine::Ref<VariantPartView>> Children;

  character::SelectableVariantItem* GetVariantItem() const;
  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(4); }
  character::HandProfile& GetSecondHandProfile() const override { return character::HandProfiles::Default(5); }
  /// The selected child's animator (key 0 without an item); none when no child has the key.
  engine::Ref<engine::Animator> GetAnimator() const override;
  /// The selected child's object.
  engine::Ref<engine::Object> GetTarget() const override;
  void Bind(character::Equipment* item) override;
  void AttachToView() override;
  void SelectVariant();
  void OnActionChanged() override;
  void ApplyControllerOverride() override;
  void PrepareResync() override;
  void UpdateVisibility() override;
  /// The base, then every renderer samples probes at the probe anchor.
  void RefreshAndUpdateAnimator() override;
  /// The probe anchor (the view's own transform without one) on every renderer of the view.
  void ApplyProbeAnchor();

 private:
  VariantPartView* Selected() const;
  void CopyParentLayer();
};

}  // namespace kestrel::presentation
