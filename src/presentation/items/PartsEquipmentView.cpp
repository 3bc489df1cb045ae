/*
 * Builds a multi-part item's visible model at bind time and keeps its parts in step with
 * visibility and view variant afterwards. AssembleParts mounts the models and records each one on
 * its part; CollectPartRenderers then reads them back from the parts, and UpdateVisibility works
 * from that cached list. Beside this stand the part model's own side, which takes itself off its
 * part when destroyed, and the counters the item views share.
 */
#include "presentation/items/PartsEquipmentView.h"

#include "character/core/Character.h"
#include "character/core/ICharacterView.h"
#include "character/core/WeaponItem.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "core/GameObjectUtil.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "presentation/items/ItemViewCounts.h"
#include "presentation/items/MaterialDrivers.h"
#include "render/ModelLoader.h"
#include "session/PreloadList.h"

namespace kestrel::presentation {

ItemViewCounts& ItemViewCounters() {
  static ItemViewCounts counts;
  return counts;
}

std::vector<engine::Ref<engine::Renderer>> PartModel::GetRenderers() const {
  return gameObject()->GetComponentsInChildren<engine::Renderer>(true);
}

void LeavePart(character::WeaponPart* part, const character::IPartView* model) {
  // The comparison protects a newer model: if the part has been given another view since, that one
  // stays.
  if (part && part->GetView() == model) part->SetView(nullptr);
}

// The result is a plain pointer into the model and does not keep it alive, which is why the models
// call LeavePart from OnDestroy.
character::IPartView* FindPartModel(const engine::Ref<engine::GameObject>& model) {
  if (engine::Ref<PartModel> own = model->GetComponent<PartModel>()) return own.get();
  for (const engine::Ref<engine::Component>& c : model->GetComponents<engine::Component>()) {
    if (auto* view = dynamic_cast<character::IPartView*>(c.get())) return view;
  }
  return nullptr;
}

void PartModel::OnDestroy() {
  LeavePart(part_, this);
  part_ = nullptr;
}

character::AttachableItem* PartsEquipmentView::GetPartsItem() const {
  character::Equipment* item = GetItem();
  // The reference cast throws for an item not made of parts; ApplyPartViewModes uses a pointer
  // cast instead and returns quietly.
  return item ? &dynamic_cast<character::AttachableItem&>(*item) : nullptr;
}

void PartsEquipmentView::AssembleParts() {
  character::AttachableItem* item = GetPartsItem();
  if (!item || !item->GetParts()) return;
  const engine::Ref<engine::Transform> root = GetCachedTransform();
  for (const auto& part : *item->GetParts()) {
    if (!part) continue;
    const config::ConfigRow35* row = part->GetPartRow();
    const config::ConfigRow36* mountRow = part->GetKindRow();
    const std::string mountName = mountRow ? mountRow->GetAttachPointName() : std::string();
    const engine::Ref<engine::Transform> mount = TransformUtil::FindDeep(root, mountName);
    if (!mount) {
      Log::ErrorFormat("PartsEquipmentView: item {0} on {1} has no mount point for part {2} ('{3}'); the part is skipped",
                       item->GetItemConfigId(), gameObject()->name(), row ? row->GetColumn2() : 0, mountName);
      continue;
    }
    if (!row) continue;
    engine::Ref<engine::GameObject> model = render::ModelLoader::Instantiate(
        session::ConfigAssetPreloader::kPartModelFolder + row->GetColumn3(), render::ModelLoader::kSourceBattle);
    if (!model) continue;
    model->transform()->SetParent(mount);
    // The reset follows SetParent, so the local pose it resets is the one under the mount and the
    // model sits right on the mount point.
    TransformUtil::ResetLocal(model->transform());
    GameObjectUtil::SetLayerRecursively(model, mount->gameObject()->layer());
    // Per-renderer specs (column 5) win over the plain names for every renderer (column 4).
    render::ModelLoader::LoadPartSpecs(session::ConfigAssetPreloader::kMaterialFolder, row->GetColumn5(),
                                       row->GetColumn4(),
                                       model->GetComponentsInChildren<engine::Renderer>(true),
                                       render::ModelLoader::kSourceBattle);
    // A model without a part component gives null here: it stays mounted, but its renderers are
    // not collected and so do not follow the item-hidden flag.
    part->SetView(FindPartModel(model));
    ++ItemViewCounters().partsShown;
    Log::Info("item view: part " + std::to_string(row->GetId()) + " shown on " + gameObject()->name() + " at '" +
              mountName + "'");
  }
  const character::WeaponPart* third = item->GetThirdPart();
  // A third part without a view, for instance because its model did not load, leaves the replaced
  // child as it is.
  if (third && third->GetView()) {
    if (engine::Ref<engine::Transform> replaced = TransformUtil::FindDeep(root, kReplacedBySight))
      replaced->gameObject()->SetActive(false);
  }
  // This comes after the loop because it reads the views that the loop set on the parts.
  CollectPartRenderers();
  ApplyPartViewModes();
}

void PartsEquipmentView::CollectPartRenderers() {
  partRenderers_.reset();
  std::vector<engine::Ref<engine::Renderer>> all;
  character::AttachableItem* item = GetPartsItem();
  if (item && item->GetParts()) {
    for (const auto& part : *item->GetParts()) {
      if (!part || !part->GetView()) continue;
      // GetRenderers returns its list by value, so the entries can be moved out without emptying
      // the model's own.
      for (engine::Ref<engine::Renderer>& r : part->GetView()->GetRenderers()) all.push_back(std::move(r));
    }
  }
  ItemViewCounters().partRenderers += static_cast<int>(all.size());
  partRenderers_ = std::move(all);
}

void PartsEquipmentView::UpdateVisibility() {
  if (partRenderers_) {
    character::Character* c = GetCharacter();
    // Without a character or a character view nothing counts as hidden, so the part renderers are
    // enabled.
    const bool hidden = c && c->GetView() && c->GetView()->GetItemRenderFlag();
    for (const engine::Ref<engine::Renderer>& r : *partRenderers_) {
      if (r) r->SetEnabled(!hidden);
    }
  }
  EquipmentView::UpdateVisibility();
  ApplyPartViewModes();
}

void PartsEquipmentView::ApplyPartViewModes() {
  auto* item = dynamic_cast<character::AttachableItem*>(GetItem());
  if (!item || !item->GetParts()) return;
  for (const auto& part : *item->GetParts()) {
    if (auto* lod = part ? dynamic_cast<ViewModeLodSwitch*>(part->GetView()) : nullptr) lod->ApplyViewMode();
  }
}

}  // namespace kestrel::presentation
