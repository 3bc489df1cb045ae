#pragma once
// The view of an item assembled from parts at run time (a weapon with its
// attachments): when bound it loads each part's model, mounts it on the
// named point of the item's model, dresses it with the part's sub-parts and
// hands it to the part record; the parts' renderers then follow the view's
// visibility with its own. Main thread only.

#include <optional>
#include <vector>

#include "character/core/WeaponPart.h"
#include "engine/Behaviour.h"
#include "presentation/items/EquipmentView.h"

namespace kestrel::character {
class AttachableItem;
}

namespace kestrel::presentation {

/// A part model going away takes itself off its part (which keeps a plain pointer to it).
void LeavePart(character::WeaponPart* part, const character::IPartView* model);
/// The part model on a loaded model's root: its PartModel, else the first component that is a part
/// model (the level-of-detail and material drivers); null without one.
character::IPartView* FindPartModel(const engine::Ref<engine::GameObject>& model);

/// The component at the root of a part's model: it is the part's presentation
/// and offers every renderer below it (inactive ones included). Destroyed, it
/// leaves its part without a presentation.
class PartModel : public engine::Behaviour, public character::IPartView {
 public:
  void OnAttached(character::WeaponPart& part) override { part_ = &part; }
  void OnDetached() override { part_ = nullptr; }
  std::vector<engine::Ref<engine::Renderer>> GetRenderers() const override;
  character::WeaponPart* GetPart() const { return part_; }

 protected:
  void OnDestroy() override;

 private:
  character::WeaponPart* part_ = nullptr;
};

class PartsEquipmentView : public EquipmentView {
 public:
  /// The child of the item's model that a mounted sight replaces.
  static constexpr const char* kReplacedBySight = "IronSight";

  /// The bound item as an item made of parts: null without one; another kind raises std::bad_cast.
  character::AttachableItem* GetPartsItem() const;
  /// None until the parts' renderers were first collected.
  const std::optional<std::vector<engine::Ref<engine::Renderer>>>& GetPartRenderers() const { return partRenderers_; }
  /// Runs at the end of every bind.
  void OnBound() override { AssembleParts(); }
  /// Mounts every part's model (a part without its mount point is logged and skipped, one whose
  /// model does not load is skipped), hides the replaced child under a mounted sight, then
  /// collects the parts' renderers.
  void AssembleParts();
  void CollectPartRenderers();
  /// The part renderers follow the character view's item-hidden flag, then the base rules run and
  /// the parts' level-of-detail switches follow the view variant.
  void UpdateVisibility() override;
  void ApplyPartViewModes();

 private:
  std::optional<std::vector<engine::Ref<engine::Renderer>>> partRenderers_;
};

}  // namespace kestrel::presentation
