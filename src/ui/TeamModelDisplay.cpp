/*
 * Keeps the models in slots_ in step with the member data that the installed room source returns.
 * Enable must come first, then Bind, which finds the stage and its anchors; until both succeed,
 * refreshes and ShowSlot do nothing. Each refresh ends in ShowSlot, which compares the new data
 * with the slot's stored data and destroys and rebuilds the model only on a difference. Reset
 * undoes it all, and a new Enable and Bind are then needed.
 */
#include "ui/TeamModelDisplay.h"

#include <algorithm>
#include <string>

#include "config/ConfigTables.h"
#include "config/tables/CosmeticRules.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "engine/Coroutine.h"
#include "net/lobby/lobby.gen.h"
#include "render/HierarchySearch.h"
#include "render/ModelLoader.h"

namespace kestrel::ui {

namespace {

TeamModelDisplay::RoomSource& Room() {
  static TeamModelDisplay::RoomSource source;
  return source;
}

engine::Routine OneFrame() { co_yield nullptr; }

// Compares without regard to order: {1, 2} matches {2, 1}, so reordered ids alone don't cause a
// rebuild.
bool SameIds(const std::vector<int64_t>& a, const std::vector<int64_t>& b) {
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&b](int64_t id) { return std::find(b.begin(), b.end(), id) != b.end(); });
}

}  // namespace

// ---------------------------------------------------------------- animator

TeamModelAnimator::TeamModelAnimator(engine::Ref<engine::GameObject> m) : model(std::move(m)) {
  // With no model the references stay empty, and PlayEnter then does nothing.
  if (!model) return;
  head = render::HierarchySearch::FindByName(model->transform(), kHeadName);
  spine = render::HierarchySearch::FindByName(model->transform(), kSpineName);
  animator = model->GetComponentInChildren<engine::Animator>(true);
}

int TeamModelAnimator::TriggerHash() {
  static const int hash = engine::Animator::StringToHash(kTriggerName);
  return hash;
}

int TeamModelAnimator::PoseHash() {
  static const int hash = engine::Animator::StringToHash(kPoseName);
  return hash;
}

void TeamModelAnimator::PlayEnter() {
  if (!animator) return;
  // The pose is set before the trigger, so its value is in place when the animator acts on the
  // trigger.
  animator->SetInteger(PoseHash(), 5);
  animator->SetTrigger(TriggerHash());
}

// ---------------------------------------------------------------- slot

void TeamModelSlot::Build(const MemberData& member, const engine::Ref<engine::Transform>& anchor) {
  // Stored before anything can return or fail: if no model comes back, the slot still remembers
  // the member, and a refresh with equal data doesn't repeat the build. A slot that already has a
  // model keeps it, which is why ShowSlot calls Destroy first.
  data = member;
  if (model || !member) return;
  const MemberLoadout loadout = TeamModelDisplay::CollectLoadout(*member);
  render::ModelRequest request;
  request.modelType = 2;
  request.bodyId = loadout.characterId;
  request.skinValueA = loadout.skinPartA;
  request.skinValueB = loadout.skinPartB;
  request.skinSetId = loadout.skinSet;
  request.itemIdA = loadout.weaponSkinA;
  request.itemIdB = loadout.weaponSkinB;
  request.number = -1;
  render::BuiltModel built = render::ModelLoader::BuildCharacterModel(request);
  if (built.model) {
    model = built.model;
    engine::Ref<engine::Transform> t = model->transform();
    // The parent is set without keeping the world position, then the local transform is reset, so
    // the model takes the anchor's position, rotation and scale.
    t->SetParent(anchor, false);
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale({1, 1, 1});
    t->SetLocalRotation(engine::Quaternion::identity());
    animator = std::make_unique<TeamModelAnimator>(model);
    animator->PlayEnter();
  }
  // These two loops run even when no main model was built. The extra animators get the same
  // trigger as the model, but no pose number.
  for (const engine::Ref<engine::Animator>& extra : built.animators)
    if (extra) extra->SetTrigger(TeamModelAnimator::TriggerHash());
  for (const engine::Ref<engine::GameObject>& object : built.activate)
    if (object) object->SetActive(true);
}

void TeamModelSlot::Destroy() {
  // Destroyed immediately rather than at the end of the frame, because ShowSlot may build the
  // replacement in the same call.
  if (model) engine::Object::DestroyImmediate(model);
  model = nullptr;
  animator.reset();
  data.reset();
}

// ---------------------------------------------------------------- display

void TeamModelDisplay::SetRoomSource(RoomSource source) { Room() = std::move(source); }

engine::EnumeratorPtr TeamModelDisplay::Init() { return OneFrame().Share(); }

void TeamModelDisplay::Enable() {
  if (enabled_) return;
  enabled_ = true;
  // A first Enable starts hidden; repeated calls return above and leave the visibility as it is.
  visible_ = false;
}

// Returns false while the stage can't be found, so it can be called again until the stage exists.
// After a success further calls return true and change nothing.
bool TeamModelDisplay::Bind() {
  if (bound_) return true;
  if (!stage_) stage_ = engine::GameObject::Find(kStageName);
  if (!stage_) return false;
  // Set before the calls below, since ClearModels and RefreshAll return at once while the display
  // is unbound.
  bound_ = true;
  engine::Ref<engine::Transform> markerTransform = stage_->transform()->Find(kMarkerName);
  marker_ = markerTransform ? markerTransform->gameObject() : nullptr;
  // Applies a visibility that SetVisible stored before the stage was found.
  if (marker_) marker_->SetActive(visible_);
  anchors_.clear();
  // Looks up Anchor1 to Anchor5. A missing one is stored as an empty reference, and its slot's
  // model is then built with no parent.
  for (int slot = 1; slot <= kSlots; ++slot)
    anchors_[slot] = stage_->transform()->Find(std::string(kAnchorPrefix) + std::to_string(slot));
  ClearModels();
  SetAltObjectActive(false);
  RefreshAll();
  return true;
}

void TeamModelDisplay::Reset() {
  if (!enabled_) return;
  // The models go while the display still counts as bound, so ClearModels reaches them.
  ClearModels();
  enabled_ = bound_ = visible_ = false;
  stage_ = nullptr;
  if (marker_) marker_->SetActive(false);
  marker_ = nullptr;
  anchors_.clear();
  // The stored reference is released only after this call, which uses it to switch the same object
  // back on.
  SetAltObjectActive(true);
  altObject_ = nullptr;
}

void TeamModelDisplay::SetVisible(bool visible) {
  if (!enabled_) return;
  // Remembered even while unbound; Bind applies it to the marker later.
  visible_ = visible;
  if (bound_ && marker_) marker_->SetActive(visible);
}

void TeamModelDisplay::RefreshAll() {
  if (!enabled_ || !bound_ || !Room().count) return;
  const int count = Room().count();
  // Slots count from 1. A count of 7 still fills only slots 1 to 5, as ShowSlot rejects the rest.
  // Without a member source each slot gets null data, which removes its model.
  for (int slot = 1; slot <= count; ++slot) ShowSlot(slot, Room().member ? Room().member(slot) : nullptr);
}

void TeamModelDisplay::RefreshSlot(int slot) {
  if (!Usable(slot)) return;
  ShowSlot(slot, Room().member ? Room().member(slot) : nullptr);
}

// Null data empties the slot. Otherwise the outcome depends on what the slot holds: equal data
// leaves the model alone, different data destroys it and builds a new one in the same map entry,
// and an unused slot gets a new entry.
void TeamModelDisplay::ShowSlot(int slot, const MemberData& data) {
  if (!Usable(slot)) return;
  auto it = slots_.find(slot);
  if (it != slots_.end()) {
    if (SameMember(it->second.data, data)) return;
    it->second.Destroy();
  }
  if (!data) {
    slots_.erase(slot);
    return;
  }
  auto anchor = anchors_.find(slot);
  TeamModelSlot& built = slots_[slot];
  built.Build(data, anchor != anchors_.end() ? anchor->second : engine::Ref<engine::Transform>());
}

void TeamModelDisplay::ClearModels() {
  if (!enabled_ || !bound_) return;
  // The models must be destroyed explicitly before the map is cleared, as erasing an entry only
  // drops its references.
  for (auto& [slot, entry] : slots_) entry.Destroy();
  slots_.clear();
}

void TeamModelDisplay::SetAltObjectActive(bool active) {
  if (!altObject_) altObject_ = engine::GameObject::Find(kAltObjectName);
  if (altObject_) altObject_->SetActive(active);
}

// The pointer stays valid while other slots are added, but not after this slot is erased or the
// models are cleared.
const TeamModelSlot* TeamModelDisplay::GetSlot(int slot) const {
  auto it = slots_.find(slot);
  return it == slots_.end() ? nullptr : &it->second;
}

// Compares just the fields CollectLoadout reads, so a change elsewhere in the record doesn't
// rebuild the model. Items are matched by their id and part ids, in any order. Two nulls are
// equal, and a null differs from a record.
bool TeamModelDisplay::SameMember(const MemberData& a, const MemberData& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  if (a->GetField0() != b->GetField0()) return false;
  if (!SameIds(a->GetField1(), b->GetField1())) return false;
  const auto& itemsA = a->GetField2();
  const auto& itemsB = b->GetField2();
  if (itemsA.size() != itemsB.size()) return false;
  for (const auto& item : itemsA) {
    // A null item counts as a difference, which leads to a rebuild unless both sides are the same
    // record.
    if (!item) return false;
    const bool matched = std::any_of(itemsB.begin(), itemsB.end(), [&item](const auto& other) {
      return other && other->GetField0() == item->GetField0() && SameIds(item->GetField2(), other->GetField2());
    });
    if (!matched) return false;
  }
  return true;
}

// Converts the record's 64-bit ids to the 32-bit ids of the config tables, then lets
// PickPreviewCosmetics choose what the model wears. A pick is made from the member's equipped ids
// and, if the character has a row, the items.
MemberLoadout TeamModelDisplay::CollectLoadout(const net::LobbyRecord003& data) {
  MemberLoadout out;
  out.characterId = static_cast<int>(data.GetField0());
  auto narrow = [](const auto& ids) {
    std::vector<int32_t> out;
    for (int64_t id : ids) out.push_back(static_cast<int32_t>(id));
    return out;
  };
  const std::vector<int32_t> equipped = narrow(data.GetField1());
  // Reserved so that the spans into it stay valid.
  std::vector<std::vector<int32_t>> itemIds;
  itemIds.reserve(data.GetField2().size());
  std::vector<config::ItemCosmetics> items;
  for (const auto& item : data.GetField2()) {
    // Null items are skipped, so itemIds never outgrows the size reserved above and its vectors
    // don't move.
    if (!item) continue;
    itemIds.push_back(narrow(item->GetField2()));
    items.push_back({static_cast<int32_t>(item->GetField0()), itemIds.back()});
  }
  auto characters = config::ConfigTables::GetCharacterTable();
  const config::CharacterRow* character = characters ? characters->GetRow(out.characterId) : nullptr;
  // Without a character row no item belongs to a loadout list: only the appearance is picked.
  static const config::CharacterRow kNoCharacter;
  const config::PreviewCosmetics picks = config::PickPreviewCosmetics(
      character ? *character : kNoCharacter, equipped, character ? std::span<const config::ItemCosmetics>(items)
                                                                 : std::span<const config::ItemCosmetics>(),
      config::ConfigTables::GetSkinItemTable().get());
  out.skinSet = picks.SetId;
  out.skinPartB = picks.PartB;
  out.skinPartA = picks.PartA;
  out.weaponSkinA = picks.FirstItem;
  out.weaponSkinB = picks.SecondItem;
  return out;
}

}  // namespace kestrel::ui
