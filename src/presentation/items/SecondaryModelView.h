#pragma once
// An item view whose item has a second model carried on the character view's
// secondary anchor: made once from a prefab, re-attached there and shown only
// while the item is displayed and the character's action is one of a few.
// Changes while the view's object is active wait for its next frame.

#include "presentation/items/EquipmentView.h"

namespace kestrel::presentation {

class SecondaryModelView : public EquipmentView {
 public:
  static constexpr int kPendingVisibility = 1, kPendingAttach = 2;

  /// Designer value: the second model's prefab.
  engine::Ref<engine::GameObject> SecondaryPrefab;

  engine::Ref<engine::GameObject> GetSecondaryModel() const { return model_; }
  int GetPending() const { return pending_; }

  character::HandProfile& GetFirstHandProfile() const override { return character::HandProfiles::Default(4); }
  bool IsActionVisible() const override;
  void Resubscribe(character::Character* previous) override;
  void AttachToView() override;
  void OnEquipmentChanged() override;
  void OnActionChanged() override;
  /// Under the character view's secondary anchor with a reset local pose and the anchor's layer.
  void Reattach();
  /// Shown while the item is displayed and the action is 0, 3, 32 or 33.
  void UpdateSecondaryVisibility();
  /// The frame's step: a pending re-attach, then a pending visibility.
  void Step();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Update() override { Step(); }

 private:
  void ApplyPendingWhenInactive();
  void DetachModel();

  engine::Ref<engine::GameObject> model_;
  int pending_ = kPendingVisibility | kPendingAttach;
};

}  // namespace kestrel::presentation
