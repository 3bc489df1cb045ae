#pragma once
// The view of an item carried on the body while not in use: a parts view
// whose model moves to its stowed pose (a StowMotion on the character view's
// item object, which carries the model) whenever the item is put away, whose colliders follow the
// character's collidable flag, and whose "level" renderers appear one by one,
// in an order every client picks alike, as the character's level value grows.
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"
#include "presentation/items/PartsEquipmentView.h"
#include "presentation/items/StowMotion.h"

namespace kestrel::presentation {

class StowingEquipmentView : public PartsEquipmentView {
 public:
  /// Renderers (and bone children) whose names hold these are level renderers (and bones).
  static constexpr const char* kLevelMarker = "_Level";
  static constexpr const char* kBoneMarker = "_StowBone";
  static constexpr const char* kViewAnchorName = "StowAnchor";
  static constexpr const char* kActionIdName = "ActionId";
  static constexpr const char* kActionTriggerName = "ActionTrigger";
  /// The stow action: it starts the move even on the displayed item.
  static constexpr int kStowAction = 54;
  /// The mask has a bit per level renderer: more are never shown.
  static constexpr int kMaxLevelRenderers = 32;
  static constexpr const char* kLevelShownEvent = "Play_Item_LevelShown";
  static constexpr const char* kLevelRaisedEvent = "Play_Item_LevelRaised";

  /// Designer values.
  std::vector<engine::Ref<engine::Collider>> Colliders;
  std::vector<float> LevelThresholds;

  const std::vector<engine::Ref<engine::Renderer>>& GetLevelRenderers() const { return levelRenderers_; }
  uint32_t GetLevelMask() const { return levelMask_; }

  /// Visible while the character's flag B is up and it is not blocked.
  bool ShouldShow() const override;
  void Subscribe(character::Character* character) override;
  void Unsubscribe(character::Character* character) override;
  void OnActionChanged() override;
  void OnEquipmentChanged() override;
  bool GetRendererEnabled(const engine::Ref<engine::Renderer>& renderer, bool visible) override;
  void AttachToView() override;
  void CollectRenderers() override;
  /// The character view's item object (interface operation 1), where the stow motion sits.
  engine::Ref<engine::Transform> GetAttachParent() const override;

  /// The named anchor below the character view's model (logged when missing); null without a view.
  virtual engine::Ref<engine::Transform> FindViewAnchor() const;
  /// The stow motion, made on first use.
  StowMotion* GetStow();
  /// A stow motion on the character view's item object, taking over the previous one's move.
  void CreateStow();
  /// Stows the item when it is neither displayed nor in use, or on the stow action; else stops the move.
  void UpdateStow();
  void SyncColliders();
  /// Shows the level renderers whose thresholds the level value reached, in the seeded order.
  void OnLevelValueChanged(float previous);
  /// One threshold per level renderer (kept values stay).
  void SyncThresholds();

 protected:
  void Awake() override;
  /// The stow motion outlives the view on the character view's object: it lets go of the view.
  void OnDestroy() override;

 private:
  void UpdateVisibilityOnBlock() { UpdateVisibility(); }
  std::vector<engine::Ref<engine::Renderer>> levelRenderers_;
  uint32_t levelMask_ = 0;
  engine::Ref<StowMotion> stow_;
};

}  // namespace kestrel::presentation
