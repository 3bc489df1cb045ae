/*
 * Finds an item's config rows, registers it in its character's slot and keeps its model, view and
 * animations in step with that character. The constructor resolves the rows and takes the slot;
 * Prepare later loads the assets, instantiates the model and hands its view component to the item
 * through SetView. From then on object, hand profile and sound queries are forwarded to the view,
 * with defaults while there is none. Animation queries depend on whether this item is the owner's
 * selected one, its active one or neither. ShowItemOnView runs Prepare for an item without a view
 * and otherwise moves the existing model under the character's current view.
 */
#include "character/core/Equipment.h"

#include <stdexcept>
#include <string>

#include "battle/ports/Texts.h"
#include "character/core/Character.h"
#include "character/core/ICharacterView.h"
#include "character/core/ItemViewSetUp.h"
#include "config/ConfigTables.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/item_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "platform/SoundIds.h"
#include "render/ModelLoader.h"
#include "session/AssetProvider.h"
#include "session/PreloadList.h"
#include "settings/BattleSettings.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {

namespace {

// Turns a missing row into a std::logic_error that names the caller, for reads that have no
// fallback value. Prepare uses it too, and ShowItemOnView catches what it throws there.
const config::EquipmentRow& Need(const config::EquipmentRow* row, const char* what) {
  if (!row) throw std::logic_error(std::string("Equipment: ") + what + " needs the item's EquipmentTable row");
  return *row;
}

}  // namespace

// Members are initialised in the order the class declares them, so rows_ has to be declared before
// soundSet_, which reads the equipment id from it.
Equipment::Equipment(int32_t itemConfigId, Character* owner)
    : rows_(config::LookupEquipment(itemConfigId)),
      soundSet_(std::make_unique<settings::EquipmentSoundSet>(rows_.EquipmentId)) {
  // Only logged: the item stays usable without this row, and later reads test for it.
  if (!rows_.D) Log::ErrorFormat("Equipment: no sound row (EquipmentTableD) for equipment {0}", rows_.EquipmentId);
  if (!rows_.Main) {
    Log::ErrorFormat("Equipment: no EquipmentTable row for equipment {0}; the item is not registered",
                     rows_.EquipmentId);
    // Leaves before the owner, slot, tool asset and speed factor are set. The object still exists,
    // but getters that go through Need will throw.
    return;
  }
  if (owner) {
    // Comes before the registration because AddItem is called through owner_.
    SetOwner(owner);
    slotId_ = config::SlotIdOf(rows_.Main, true);
    // A refused item keeps its owner and slot id. registered_ records the refusal, so the
    // destructor does not try to remove an entry this item never got.
    registered_ = owner_->AddItem(slotId_, this);
    if (!registered_) {
      Log::ErrorFormat("Equipment: slot {0} is taken; equipment {1} is not registered", slotId_,
                       rows_.EquipmentId);
    } else if (rows_.Main->GetLoadoutKind() != 0) {
      // Kind 0 stands for itself in GetEffectiveItem; the other kinds point at the owner's loadout
      // items. The latest one registered is remembered here, and GetEffectiveScale reads it back.
      owner_->SetLastLoadoutEquipment(this);
    }
  } else {
    slotId_ = config::kNoSlot;
  }
  if (rows_.B && !rows_.B->GetToolConfigPath().empty()) {
    asset_ = session::AssetProvider::GetInstance().LoadFromParts<engine::Object>(kAssetFolder, "",
                                                                                rows_.B->GetToolConfigPath());
  }
  moveSpeedFactor_ = config::FactorOf(rows_.Main);
}

Equipment::~Equipment() {
  // The view lets go of the item it shows before the item goes.
  if (IItemView* view = GetView()) view->OnDetached();
  // Drops the slot entry only when it is this item's, and the link when it points here.
  if (owner_ && registered_) owner_->RemoveItem(slotId_, this);
}

// Kinds 1 and 2 answer with whatever the owner holds for that loadout. Kind 0, a missing row or
// owner and a kind out of range all answer with the item itself.
Equipment* Equipment::GetEffectiveItem() {
  if (!rows_.Main || !owner_) {
    Log::ErrorFormat("Equipment: item {0} has no main row or owner for its effective item", rows_.ItemConfigId);
    return this;
  }
  const int32_t kind = rows_.Main->GetLoadoutKind();
  switch (kind) {
    case 0: return this;
    case 1: return owner_->GetLoadoutEquipment1();
    case 2: return owner_->GetLoadoutEquipment2();
    default:
      Log::ErrorFormat("Equipment: loadout kind {0} of item {1} is out of range", kind, rows_.ItemConfigId);
      return this;
  }
}

}  // namespace kestrel::character

namespace kestrel::character {

void Equipment::SetOwner(Character* owner) {
  if (owner == owner_) return;
  Character* previous = owner_;
  owner_ = owner;
  // Told after owner_ has changed: the view can read the new owner from the item and needs the old
  // one passed in.
  if (IItemView* view = GetView()) view->OnOwnerChanged(previous);
}

void Equipment::SetView(engine::Ref<engine::Object> view) {
  if (view.get() == view_.get()) return;
  // The old view is detached while view_ still refers to it, since GetView would no longer find it
  // after the assignment. An empty reference just detaches; the same object was turned away above,
  // so it is not attached twice.
  if (IItemView* old = GetView()) old->OnDetached();
  view_ = view;
  if (IItemView* next = GetView()) next->OnAttached(*this);
}

void Equipment::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  RefreshVisibility();
}

// Two conditions meet here: the item's own flag and its owner's flag B. Without an owner the
// item's own flag decides alone, so SetVisible(true) on an item of a hidden character does not
// make it visible.
bool Equipment::IsVisible() const {
  if (!visible_) return false;
  return owner_ ? owner_->GetFlagB() : true;
}

engine::Ref<engine::Object> Equipment::GetPrimaryObject() const {
  IItemView* view = GetView();
  return view ? view->GetPrimaryObject() : engine::Ref<engine::Object>();
}

engine::Ref<engine::Object> Equipment::GetSecondaryObject() const {
  IItemView* view = GetView();
  return view ? view->GetSecondaryObject() : engine::Ref<engine::Object>();
}

HandProfile& Equipment::GetFirstHandProfile() const {
  IItemView* view = GetView();
  return view ? view->GetFirstHandProfile() : HandProfiles::Default(0);
}

HandProfile& Equipment::GetSecondHandProfile() const {
  IItemView* view = GetView();
  return view ? view->GetSecondHandProfile() : HandProfiles::Default(0);
}

uint32_t Equipment::GetSoundIdA() const {
  IItemView* view = GetView();
  const uint32_t id = view ? view->GetSoundIdA() : 0;
  // An id of 0 from the view counts as having no sound of its own and gets the same fallback as a
  // missing view.
  return id != 0 ? id : platform::SoundEventIds::Get(1);
}

uint32_t Equipment::GetSoundIdB() const {
  IItemView* view = GetView();
  const uint32_t id = view ? view->GetSoundIdB() : 0;
  return id != 0 ? id : platform::SoundEventIds::Get(1);
}

float Equipment::GetViewFactor() const {
  IItemView* view = GetView();
  return view ? view->GetViewFactor() : 1.0f;
}

void Equipment::RefreshView() {
  if (IItemView* view = GetView()) view->OnRefresh();
}

void Equipment::RefreshVisibility() {
  if (IItemView* view = GetView()) view->RefreshVisibility();
}

void Equipment::ReleaseView() {
  // The hook that Prepare calls with the new component is called with none first, while the view
  // still has its model.
  OnModelCreated({});
  if (IItemView* view = GetView()) view->ReleaseModel();
}

engine::Ref<engine::Object> Equipment::QueryViewA() const {
  // Only a linked view that also implements ISecondaryItemView can answer; for others the result
  // is an empty reference.
  auto* view = GetLinkedAs<ISecondaryItemView>();
  return view ? view->QueryA() : engine::Ref<engine::Object>();
}

engine::Ref<engine::Object> Equipment::QueryViewB() const {
  auto* view = GetLinkedAs<ISecondaryItemView>();
  return view ? view->QueryB() : engine::Ref<engine::Object>();
}

int32_t Equipment::GetSwitchKind() const { return rows_.D ? rows_.D->GetSoundSwitchKind() : 0; }

int32_t Equipment::GetColumn8() const { return Need(rows_.Main, "GetColumn8").GetColumn8(); }
bool Equipment::IsUseModeOne() const { return EquipmentRowUtil::GetUseMode(rows_.Main) == 1; }
float Equipment::GetColumn19() const { return Need(rows_.Main, "GetColumn19").GetColumn19(); }
float Equipment::GetColumn20() const { return Need(rows_.Main, "GetColumn20").GetColumn20(); }

engine::Vector2 Equipment::GetSpreadPairA(const Equipment* /*other*/, int32_t flags) const {
  const config::EquipmentRow& row = Need(rows_.Main, "GetSpreadPairA");
  // Bit 0 of flags picks the alternate time and other bits are ignored: 3 takes the alternate, 2
  // the normal one. The scale is the same either way.
  return {(flags & 1) ? row.GetPutAwayTimeAlt() : row.GetPutAwayTime(), row.GetSwitchTimeScale()};
}

engine::Vector2 Equipment::GetSpreadPairB(const Equipment* /*other*/, int32_t flags) const {
  const config::EquipmentRow& row = Need(rows_.Main, "GetSpreadPairB");
  return {(flags & 1) ? row.GetTakeOutTimeAlt() : row.GetTakeOutTime(), row.GetSwitchTimeScale()};
}

float Equipment::GetDefaultFieldOfView() const { return settings::BattleSettings::GetInstance().DefaultFieldOfView; }
float Equipment::GetDefaultTuningB() const { return settings::BattleSettings::GetInstance().DefaultAimFieldOfView; }

engine::Vector2 Equipment::GetAimOffset() const {
  if (!owner_) throw std::logic_error("Equipment: the aim offset needs the item's owner");
  // Only the first component depends on the character: a weight of 1.0 gives (0.063, -0.937).
  return {owner_->GetWeight() - 0.937f, -0.937f};
}

uint32_t Equipment::GetKindSoundId(int32_t kind) {
  // Checked before kind is used as an array index; 0 to 2 are accepted.
  if (kind < 0 || kind > 2) throw std::out_of_range("Equipment: no sound for item kind " + std::to_string(kind));
  return kKindSoundIds[kind];
}

// Without a remembered loadout item the own factor stands. With one, an active item's factor
// replaces the own factor entirely; with no active item the two multiply, so an own 0.9 and a
// bound 0.8 give 0.72.
float Equipment::GetEffectiveScale() const {
  const float own = GetFactor();
  Equipment* bound = owner_ ? owner_->GetLastLoadoutEquipment() : nullptr;
  if (!bound) return own;
  if (Equipment* active = owner_->GetActiveEquipment()) return active->GetFactor();
  return own * bound->GetFactor();
}

int32_t EquipmentRowUtil::GetEquipmentColumn11(const config::EquipmentRow* row) {
  return Need(row, "GetEquipmentColumn11").GetPairGroup();
}
int32_t EquipmentRowUtil::GetLoadoutKind(const config::EquipmentRow* row) {
  return Need(row, "GetLoadoutKind").GetLoadoutKind();
}
int32_t EquipmentRowUtil::GetUseMode(const config::EquipmentRow* row) {
  return Need(row, "GetUseMode").GetSwitchPairMark();
}
std::string EquipmentRowUtil::GetNameText(const config::EquipmentRow* row) {
  return battle::Texts::GetChecked(Need(row, "GetNameText").GetNameTextId());
}

namespace {

// The item's presentation assets sit in its model folder, where the preloader asks for them.
constexpr const char* kItemAssetFolder = "models";

// An empty path means the row names no asset and is passed over silently. A path that fails to
// load is logged and also gives an empty reference, so one missing clip does not stop the rest of
// the set-up.
template <class T>
engine::Ref<T> LoadAnimationPart(const std::string& path) {
  if (path.empty()) return {};
  engine::Ref<T> asset = session::AssetProvider::GetInstance().LoadFromParts<T>(kItemAssetFolder, "", path);
  if (!asset) Log::Error("Equipment: the animation asset " + path + " did not load");
  return asset;
}

// The model's renderers, inactive ones included.
std::vector<engine::Ref<engine::Renderer>> Renderers(const engine::Ref<engine::GameObject>& model) {
  return model->GetComponentsInChildren<engine::Renderer>(true);
}

// The first component that implements IItemView wins. Its engine handle goes out through
// component, which is left untouched when none is found, so callers pass in an empty one.
IItemView* ItemViewOf(const engine::Ref<engine::GameObject>& model, engine::Ref<engine::Object>& component) {
  for (const engine::Ref<engine::Component>& c : model->GetAllComponents()) {
    if (auto* view = dynamic_cast<IItemView*>(c.get())) {
      component = engine::Ref<engine::Object>(c.get());
      return view;
    }
  }
  return nullptr;
}

}  // namespace

engine::Ref<engine::AnimationClip> Equipment::LoadAnimationAsset(const std::string& path) {
  return LoadAnimationPart<engine::AnimationClip>(path);
}

engine::Ref<engine::RuntimeAnimatorController> Equipment::LoadControllerAsset(const std::string& path) {
  return LoadAnimationPart<engine::RuntimeAnimatorController>(path);
}

engine::Ref<engine::Object> Equipment::FindItemViewComponent(const engine::Ref<engine::GameObject>& model) {
  engine::Ref<engine::Object> component;
  if (model) ItemViewOf(model, component);
  return component;
}

namespace {

// The folders the preloader asks for the item's model and materials under.
const std::string kItemModelFolder = session::ConfigAssetPreloader::kModelFolder;
const std::string kItemMaterialFolder = session::ConfigAssetPreloader::kMaterialFolder;

// Only ever counts up: releasing or replacing a view does not lower it, and an item handed a view
// twice counts twice.
int& AttachedCount() {
  static int count = 0;
  return count;
}

// Prepare's way of linking a view; one set through SetView directly is neither counted nor logged.
void HandViewToItem(Equipment& item, const engine::Ref<engine::Object>& component) {
  item.SetView(component);
  ++AttachedCount();
  const config::ItemRow* row = item.GetItemRow();
  Character* owner = item.GetCharacter();
  Log::Info("item view: " + (row ? row->GetName() : std::to_string(item.GetEquipmentId())) +
            " attached under character " + std::to_string(owner ? owner->GetCharacterId() : 0) + "'s view");
}

}  // namespace

// The number of hand-overs so far, not of views attached at the moment.
int ItemViewsAttached() { return AttachedCount(); }

void ShowItemOnView(Equipment& item) {
  item.ReapplyView();
  Character* owner = item.GetCharacter();
  ICharacterView* ownerView = owner ? owner->GetView() : nullptr;
  // Without a character view there is no item root to hang a model on.
  if (!ownerView) return;
  auto* component = dynamic_cast<engine::Component*>(item.GetLinkedView().get());
  // No view is linked yet, so everything is set up from scratch; Prepare itself puts the model
  // under the owner's item root.
  if (!item.GetLinkedView()) {
    try {
      item.Prepare();
    } catch (const std::exception& e) {
      // The error ends here, so an item that cannot be set up does not break its caller's work.
      Log::Error("item view: the view of equipment " + std::to_string(item.GetEquipmentId()) +
                 " could not be set up: " + e.what());
    }
    return;
  }
  // A linked view that is not an engine component has no transform to move.
  if (!component) return;
  // Already set up: its model (the view component sits on the model's root) moves under the newly bound view.
  engine::Ref<engine::Transform> model = component->transform();
  // Passing false keeps the local values instead of the world pose; the reset that follows then
  // puts the model exactly at the item root.
  model->SetParent(ownerView->GetItemRoot(), false);
  TransformUtil::ResetLocal(model);
  item.RefreshVisibility();
}

// Throws without the main row. Assets are loaded before the model is built, and the character's
// view is told last, when the item has all it could get. Each call instantiates a new model, which
// is why ShowItemOnView calls it only while no view is linked.
void Equipment::Prepare() {
  const config::EquipmentRow& row = Need(rows_.Main, "Prepare");
  // Without the sound row (logged when the item was made) there are no banks to load.
  if (rows_.D) {
    for (const std::string& bank : rows_.D->GetSoundBanks()) Character::LoadSoundBank(bank);
  }
  // The slots are read by index in GetHeldAnimation: 0 and 1 are the pair for the selected item, 2
  // and 3 the pair for an item neither selected nor active, with the first-person clip second in
  // each. Slot 4 is the base animation.
  anims_[0] = LoadAnimationAsset(row.GetAssetPath27());
  anims_[1] = LoadAnimationAsset(row.GetAssetPath28());
  anims_[2] = LoadAnimationAsset(row.GetAssetPath29());
  anims_[3] = LoadAnimationAsset(row.GetAssetPath30());
  anims_[4] = LoadAnimationAsset(row.GetAssetPath25());
  controller_ = LoadControllerAsset(row.GetAssetPath26());

  const config::ItemRow* item = rows_.Item;
  // An item without a model path still has its sounds and animations, and the notification at the
  // end still goes out.
  if (item && !item->GetColumn3().empty()) {
    engine::Ref<engine::GameObject> model =
        render::ModelLoader::Instantiate(kItemModelFolder + item->GetColumn3(), render::ModelLoader::kSourceBattle);
    if (model) {
      render::ModelLoader::LoadPartSpecs(kItemMaterialFolder, item->GetColumn5(), item->GetColumn4(),
                                         Renderers(model), render::ModelLoader::kSourceBattle);
      ICharacterView* ownerView = owner_ ? owner_->GetView() : nullptr;
      // With no character view yet the model gets no parent; ShowItemOnView moves it under the
      // item root once a view is bound.
      model->transform()->SetParent(ownerView ? ownerView->GetItemRoot() : engine::Ref<engine::Transform>(), false);
      TransformUtil::ResetLocal(model->transform());
      engine::Ref<engine::Object> component;
      ItemViewOf(model, component);
      // Called even when the model has no view component, and before the link is tested, because
      // this hook may set the view itself.
      OnModelCreated(component);
      // The model's view component becomes the item's view (a kind may have taken it already).
      if (component && !GetLinkedView()) HandViewToItem(*this, component);
    }
  }
  // Only the selected or active item is what the character's view is showing, so preparing another
  // item needs no refresh.
  if (owner_ && (owner_->GetSelectedEquipment() == this || owner_->GetActiveEquipment() == this)) {
    if (ICharacterView* view = owner_->GetView()) view->OnSelectedItemChanged();
  }
}

namespace {
std::optional<std::array<std::string, 6>> Table27Paths(int32_t starting, int32_t inUse) {
  // A missing table is handled like a missing row.
  auto table = config::ConfigTables::GetConfigTable27();
  return Equipment::AnimationPathsOf(table ? table->GetRow(starting, inUse) : nullptr);
}
}  // namespace

const AnimationSet* Equipment::GetAnimationSet() { return FindAnimationSet(animationSets_, &Table27Paths); }

// The set belongs to the pairing of two items and is kept by the selected one. With 10 selected
// and 20 active, a call on 20 is passed to 10, which looks up (10, 20); any other item gets null.
// So does a call with no active item, or when the selected item is itself the active one.
const AnimationSet* Equipment::FindAnimationSet(AnimationSetCache& cache, AnimationRowLookup lookup) {
  Equipment* active = owner_ ? owner_->GetActiveEquipment() : nullptr;
  Equipment* starting = owner_ ? owner_->GetSelectedEquipment() : nullptr;
  if (!active || active == starting) return nullptr;
  // Uses the selected item's own cache and table lookup, not the arguments given here. This goes
  // one step deep at most, since the selected item is known to differ from the active one.
  if (active == this) return starting ? starting->GetAnimationSet() : nullptr;
  if (starting != this) return nullptr;
  const std::pair<int32_t, int32_t> key{GetEquipmentId(), active->GetEquipmentId()};
  if (!cache) cache = std::make_unique<std::map<std::pair<int32_t, int32_t>, std::unique_ptr<AnimationSet>>>();
  if (auto hit = cache->find(key); hit != cache->end()) return hit->second.get();
  const std::optional<std::array<std::string, 6>> paths = lookup(key.first, key.second);
  // A missing row is not remembered, so the next call looks it up again.
  if (!paths) return nullptr;
  // Kept before its assets load.
  std::unique_ptr<AnimationSet>& slot = (*cache)[key];
  // The set lives on the heap, so the pointer returned stays valid when further pairings are added
  // to the map.
  slot = std::make_unique<AnimationSet>();
  AnimationSet& set = *slot;
  set.baseAnimation = LoadAnimationAsset((*paths)[0]);
  set.baseController = LoadControllerAsset((*paths)[1]);
  // Index 0 and 1 of both pairs follow the order GetHeldAnimation reads: the first-person clip is
  // second.
  set.startingPair[0] = LoadAnimationAsset((*paths)[2]);
  set.startingPair[1] = LoadAnimationAsset((*paths)[3]);
  set.activePair[0] = LoadAnimationAsset((*paths)[4]);
  set.activePair[1] = LoadAnimationAsset((*paths)[5]);
  return &set;
}

engine::Ref<engine::AnimationClip> Equipment::GetBaseAnimation() {
  if (!owner_) return {};
  // With no active item each item answers with its own clip. Once there is one, the pairing's set
  // decides, and an item outside the pairing gets nothing. GetBaseController follows the same
  // rule.
  if (!owner_->GetActiveEquipment()) return anims_[4];
  const AnimationSet* set = GetAnimationSet();
  return set ? set->baseAnimation : engine::Ref<engine::AnimationClip>();
}

engine::Ref<engine::RuntimeAnimatorController> Equipment::GetBaseController() {
  if (!owner_) return {};
  if (!owner_->GetActiveEquipment()) return controller_;
  const AnimationSet* set = GetAnimationSet();
  return set ? set->baseController : engine::Ref<engine::RuntimeAnimatorController>();
}

engine::Ref<engine::AnimationClip> Equipment::GetHeldAnimation() {
  if (!owner_) return {};
  const bool firstPerson = owner_->IsViewInFirstMode();
  Equipment* active = owner_->GetActiveEquipment();
  // An item neither active nor selected uses its own second pair, whether or not another item is
  // active.
  if (active != this && owner_->GetSelectedEquipment() != this) return firstPerson ? anims_[3] : anims_[2];
  if (active) {
    const AnimationSet* set = GetAnimationSet();
    if (!set) return {};
    // Both items of a pairing share one set, so the side is chosen here: the active item takes
    // activePair, the selected one startingPair.
    const auto& pair = active == this ? set->activePair : set->startingPair;
    return pair[firstPerson ? 1 : 0];
  }
  return firstPerson ? anims_[1] : anims_[0];
}

}  // namespace kestrel::character
