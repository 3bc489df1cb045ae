/*
 * Writes character state into renderers through property blocks borrowed from a pool, and forces
 * levels of detail. The action progress view computes its value each frame, while the aim driver
 * gets weights by event and polls the buff tag. The part-bound drivers look up their character
 * anew through the part's item, so a missing link means no character. They hold plain pointers, so
 * binding, detaching and destruction have to keep part and listener in step.
 */
#include "presentation/items/MaterialDrivers.h"

#include <limits>

#include "battle/buffs/BuffSet.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/core/ICharacterView.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "engine/Mathf.h"
#include "engine/Material.h"
#include "engine/QualitySettings.h"
#include "platform/SpringBoneChain.h"
#include "presentation/items/ItemViewCounts.h"
#include "presentation/items/PartsEquipmentView.h"
#include "settings/AssetFields.h"

namespace kestrel::presentation {

namespace {

/// A block from the shared pool, cleared and handed back when it goes.
class PooledBlock {
 public:
  PooledBlock() : block_(ListPool::Get<engine::MaterialPropertyBlock>()) {}
  ~PooledBlock() {
    // Clearing comes before the move, which leaves block_ empty; the next user of the pool then
    // finds no values of this one.
    block_->Clear();
    ListPool::Release(std::move(block_));
  }
  PooledBlock(const PooledBlock&) = delete;
  PooledBlock& operator=(const PooledBlock&) = delete;
  engine::MaterialPropertyBlock& operator*() { return *block_; }
  engine::MaterialPropertyBlock* operator->() { return block_.get(); }

 private:
  std::unique_ptr<engine::MaterialPropertyBlock> block_;
};

character::Character* CharacterOfPart(const character::WeaponPart* part) {
  character::Equipment* item = part ? part->GetOwner() : nullptr;
  return item ? item->GetCharacter() : nullptr;
}

}  // namespace

int MaterialPropertyIds::AimFade() {
  static const int id = engine::Shader::PropertyToID(kAimFadeName);
  return id;
}

void ProgressToolAsset::Register() {
  // The comma expression runs the registration while the static is initialised, so it happens on
  // the first call and not again.
  static const bool registered = (settings::RegisterAssetFields<ProgressToolAsset>(kTypeName), true);
  (void)registered;
}

// ---- ActionProgressMaterialView ----

int ActionProgressMaterialView::ActionProgress() {
  static const int id = engine::Shader::PropertyToID(kActionProgressName);
  return id;
}

// Example for action 23 with a duration of 2, started at 10: at 11.5 the result is 0.75, at 15 it
// is 2.5, as nothing caps it at 1. A bound item that is not the selected one gives 0 whatever the
// action.
float ActionProgressMaterialView::ComputeProgress() {
  character::Character* c = GetCharacter();
  character::Equipment* item = GetItem();
  if (!c || c->GetSelectedEquipment() != item) return 0;
  const battle::ActionRecord& action = c->GetActionRef();
  if (action.ActionId == 4) return 1;
  if (action.ActionId != 23) return 0;
  engine::Ref<ProgressToolAsset> asset = item->GetAssetAs<ProgressToolAsset>();
  if (!asset) {
    // Without its duration the progress cannot be told: none is shown (logged once per view).
    if (!reportedAsset_)
      Log::ErrorFormat("ActionProgressMaterialView: item {0} has no progress configuration; its progress stays 0",
                       item->GetItemConfigId());
    reportedAsset_ = true;
    return 0;
  }
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const float elapsed = (session ? session->GetNow() : 0.0f) - action.StartTime;
  // A configured duration of 0 is over at once.
  return asset->Duration > 0 ? elapsed / asset->Duration : 1.0f;
}

void ActionProgressMaterialView::UpdateProgress() {
  if (!GetItem() || !GetCharacter()) return;
  ApplyProgress(ComputeProgress());
}

void ActionProgressMaterialView::ApplyProgress(float value) {
  PooledBlock block;
  block->SetFloat(ActionProgress(), value);
  for (const MaterialSlot& slot : Slots) {
    if (slot.renderer) slot.renderer->SetPropertyBlock(*block, slot.materialIndex);
  }
}

// ---- ViewModeLodSwitch ----

character::Character* ViewModeLodSwitch::GetCharacter() const { return CharacterOfPart(part_); }

engine::Ref<engine::GameObject> ViewModeLodSwitch::GetParentObject() const {
  engine::Ref<engine::Transform> parent = transform()->parent();
  return parent ? parent->gameObject() : nullptr;
}

void ViewModeLodSwitch::OnDestroy() {
  // LeavePart needs part_, so it runs before the pointer is dropped; it clears the part's view
  // only if that is still this component.
  LeavePart(part_, this);
  part_ = nullptr;
}

void ViewModeLodSwitch::ApplyLod() {
  if (character::Character* c = GetCharacter()) ForceLod(c->IsViewInFirstMode());
}

void ViewModeLodSwitch::ApplyViewMode() {
  character::Character* c = GetCharacter();
  if (!c) return;
  if (!c->IsViewInFirstMode()) ApplyTint();
  ForceLod(c->IsViewInFirstMode());
}

void ViewModeLodSwitch::ForceLod(bool firstVariant) {
  // A call on a disabled or inactive group is dropped and not remembered, so the level has to be
  // applied again once the group is active.
  if (!LodGroup || !LodGroup->enabled() || !LodGroup->gameObject()->activeInHierarchy()) return;
  LodGroup->ForceLOD(firstVariant ? kFirstViewLod : engine::QualitySettings::maximumLODLevel());
  ++ItemViewCounters().lodSwitchesApplied;
}

void ViewModeLodSwitch::ApplyTint() {
  PooledBlock block;
  block->SetVector(EquipmentView::kThirdViewTint,
                   engine::Vector4(0, 1, 0, std::numeric_limits<float>::infinity()));
  for (const engine::Ref<engine::Renderer>& r : Renderers) {
    if (r) r->SetPropertyBlock(*block);
  }
}

// ---- AimMaterialDriver ----

AimMaterialDriver::~AimMaterialDriver() { StopListening(); }

character::Character* AimMaterialDriver::GetCharacter() const { return CharacterOfPart(part_); }

// Removes the handler from the character it was added to, not from the part's present one. Bind,
// Unbind and the destructor come through here, because the character's event holds a handler bound
// to this object.
void AimMaterialDriver::StopListening() {
  if (listened_) listened_->WeightChanged.Remove(Handler<float>::Bind<&AimMaterialDriver::OnWeightChanged>(*this));
  listened_ = nullptr;
}

void AimMaterialDriver::Bind(character::WeaponPart* part) {
  StopListening();
  part_ = part;
  character::Character* c = GetCharacter();
  if (!c) return;
  c->WeightChanged.Add(Handler<float>::Bind<&AimMaterialDriver::OnWeightChanged>(*this));
  listened_ = c;
  ApplyWeight(c->GetWeight());
  ++ItemViewCounters().aimDriversBound;
  if (Mode == kTagSwitchOff) return;
  // The first tag state is written without comparing, since UpdateTagState writes on changes alone
  // and needs lastTag_ to match what the renderers show.
  lastTag_ = c->GetBuffSetRef().HasTag(kBuffTag);
  ApplyTagState(lastTag_);
}

void AimMaterialDriver::OnDestroy() {
  LeavePart(part_, this);
  Unbind();
}

void AimMaterialDriver::Unbind() {
  StopListening();
  part_ = nullptr;
}

void AimMaterialDriver::Init() {
  muzzle_ = TransformUtil::FindDeep(transform(), kMuzzleName);
  if (slots_) slots_->clear();
  else slots_.emplace();
  for (const engine::Ref<engine::Renderer>& r : gameObject()->GetComponentsInChildren<engine::Renderer>(false)) {
    // Index 1 exists from two materials on; a renderer with three still has just that one slot
    // driven.
    if (r->sharedMaterials().size() >= 2) slots_->push_back({r, 1});
  }
}

// With the default ends 1 and 0, a weight of 0.25 gives a fade of 0.75. Until Init has made
// slots_, a weight writes nothing.
void AimMaterialDriver::ApplyWeight(float weight) {
  if (!slots_) return;
  const float fade = engine::Mathf::Lerp(FadeFrom, FadeTo, weight);
  PooledBlock block;
  for (const MaterialSlot& slot : *slots_) {
    if (!slot.renderer) continue;
    // Reading the slot's block first keeps the other properties set on it when the block is
    // written back.
    slot.renderer->GetPropertyBlock(*block, slot.materialIndex);
    block->SetFloat(MaterialPropertyIds::AimFade(), fade);
    slot.renderer->SetPropertyBlock(*block, slot.materialIndex);
  }
}

void AimMaterialDriver::UpdateTagState() {
  if (Mode == kTagSwitchOff) return;
  character::Character* c = GetCharacter();
  // The first view returns before lastTag_ is touched, so a tag that differs by the time that view
  // is left is still seen as changed, and is applied then.
  if (!c || c->IsViewInFirstMode()) return;
  const bool state = c->GetBuffSetRef().HasTag(kBuffTag);
  if (state == lastTag_) return;
  lastTag_ = state;
  ApplyTagState(state);
}

void AimMaterialDriver::ApplyTagState(bool state) {
  PooledBlock block;
  for (const engine::Ref<engine::Renderer>& r : Renderers) {
    if (!r) continue;
    const std::vector<engine::Ref<engine::Material>>& materials = r->sharedMaterials();
    for (size_t j = 0; j < materials.size(); ++j) {
      const engine::Ref<engine::Material>& m = materials[j];
      // A renderer may mix shaders, so each material is tested by shader name and the switch lands
      // on matching indices alone. With the tag the value is 0, without it 1.
      if (!m || !m->shader() || m->shader()->name() != kSwitchShaderName) continue;
      const int index = static_cast<int>(j);
      r->GetPropertyBlock(*block, index);
      block->SetInt(MaterialPropertyIds::AimFade(), state ? 0 : 1);
      r->SetPropertyBlock(*block, index);
    }
  }
}

void AimMaterialDriver::NotifyView() {
  character::Character* c = GetCharacter();
  if (!c || !part_ || c->GetSelectedEquipment() != part_->GetOwner()) return;
  if (character::ICharacterView* view = c->GetView()) view->OnSelectedItemSignal();
}

engine::Matrix4x4 AimMaterialDriver::GetMuzzleMatrix() const {
  return muzzle_ ? muzzle_->localToWorldMatrix() : engine::Matrix4x4::identity();
}

// ---- SpringBoneLodSwitch ----

void SpringBoneLodSwitch::Setup(character::WeaponPart& part) {
  SetPart(&part);
  SpringBones = GetComponent<platform::SpringBoneChain>();
  if (SpringBones) SpringBones->distanceDisabling = true;
}

void SpringBoneLodSwitch::ApplyViewMode() {
  // The base class sets tint and level first; callers holding a ViewModeLodSwitch, such as
  // PartsEquipmentView, get here by the virtual call.
  ViewModeLodSwitch::ApplyViewMode();
  character::Character* c = GetCharacter();
  if (c && !c->IsViewInFirstMode() && SpringBones) SpringBones->UpdateParameters();
}

}  // namespace kestrel::presentation
