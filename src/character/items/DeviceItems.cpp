/*
 * Implements item kinds that put device behaviour on top of Equipment: a tool with four switchable
 * variant models, a holder of one operable target, a device that drives world zones, a tool that
 * reads points off its linked view, and two kinds that also live as components on their owner's
 * entity. Settings come from the item's asset, and the accessors that need them return empty
 * results when they are absent. State is changed before views or listeners are told, so a callback
 * reads the new value. The function at the end registers the kinds by name with their makers.
 */
#include "character/items/DeviceItems.h"

#include <iterator>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/RemoteStationModule.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "ecs/EntityWorldHost.h"
#include "engine/GameObject.h"
#include "render/ModelLoader.h"
#include "session/AssetProvider.h"
#include "session/PreloadList.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {

namespace {

// The variant number (1 to 4) of each mode.
constexpr int kVariantOfMode[4] = {2, 4, 1, 3};

// An empty reference and an object of another kind both come out as null, so callers need one test
// for either case.
IItemView* AsItemView(const engine::Ref<engine::Object>& view) { return dynamic_cast<IItemView*>(view.get()); }

// Always throws, so callers carry on below the call as if the value were in range and need no
// return after it.
void OutOfRange(const char* what, int32_t value) {
  throw std::out_of_range(std::string(what) + " out of range: " + std::to_string(value));
}

// A use of a counter: unlimited stays unlimited, never below 0.
int32_t UsedOnce(int32_t count) { return count < 0 ? count : (count > 0 ? count - 1 : 0); }

// An empty path, or an asset provider without a source, gives an empty reference instead of a load
// attempt.
engine::Ref<engine::GameObject> LoadPrefab(const std::string& path) {
  if (path.empty()) return {};
  auto& assets = session::AssetProvider::GetInstance();
  return assets.HasSource() ? assets.Load<engine::GameObject>(path) : nullptr;
}

}  // namespace

// ---- VariantToolItem ----

VariantToolItem::VariantToolItem(int32_t itemConfigId, Character* owner) : Equipment(itemConfigId, owner) {
  // Without settings the constructor stops here and companion_ stays unset; the item itself still
  // exists.
  const settings::VariantToolSettings* settings = GetAssetAs<settings::VariantToolSettings>().get();
  if (!settings) {
    Log::ErrorFormat("VariantToolItem: equipment {0} has no variant settings; no companion item", GetEquipmentId());
    return;
  }
  std::unique_ptr<Equipment> companion = ItemClasses::Create(settings->CompanionEquipmentId, 0, owner);
  if (!companion) return;
  // The plain pointer is taken before the unique_ptr is moved away below. It stays usable
  // whichever side ends up owning the companion: the character when there is one, otherwise this
  // item.
  companion_ = companion.get();
  if (owner) {
    owner->Adopt(std::move(companion));
  } else {
    ownCompanion_ = std::move(companion);
  }
}

VariantToolItem::~VariantToolItem() {
  // The variant models stay in the scene after the item: their views let go of it before it goes.
  for (size_t i = 0; i < std::size(variants_); ++i) SetVariant(i, nullptr);
}

const settings::VariantToolSettings* VariantToolItem::Settings() const {
  return GetAssetAs<settings::VariantToolSettings>().get();
}

// Setting the current mode again does nothing. A new mode is checked before it is stored, so a
// throw leaves the old mode in place and the views untouched.
void VariantToolItem::SetVariantMode(int32_t mode) {
  if (mode == mode_) return;
  if (mode < 0 || mode > 3) OutOfRange("VariantToolItem: variant mode", mode);
  mode_ = mode;
  RefreshVariants();
}

// Variants are numbered from 1 while the array starts at 0, so number 4 reads variants_[3]. The
// result is null while that slot holds no item view.
IItemView* VariantToolItem::GetVariant(int number) const {
  if (number < 1 || number > 4) OutOfRange("VariantToolItem: variant", number);
  return AsItemView(variants_[number - 1]);
}

// Goes through the mode table, as mode and variant number differ: mode 0 gives variant 2, mode 1
// gives variant 4 and mode 2 gives variant 1.
IItemView* VariantToolItem::GetActiveVariant() const {
  if (mode_ < 0 || mode_ > 3) OutOfRange("VariantToolItem: variant mode", mode_);
  return GetVariant(kVariantOfMode[mode_]);
}

engine::Ref<engine::Object> VariantToolItem::GetActivePrimaryObject() const {
  IItemView* view = GetActiveVariant();
  return view ? view->GetPrimaryObject() : engine::Ref<engine::Object>();
}

engine::Ref<engine::Object> VariantToolItem::GetActiveSecondaryObject() const {
  IItemView* view = GetActiveVariant();
  return view ? view->GetSecondaryObject() : engine::Ref<engine::Object>();
}

namespace {
// Shared by all items of this kind and only ever raised, in SetVariant. It counts bindings made,
// not views held now, so a view bound a second time counts twice.
int viewsBound = 0;
}  // namespace

int VariantToolItem::ViewsBound() { return viewsBound; }

// The old view is detached before the slot changes, and the new one is stored before OnAttached,
// so a callback that asks the item for this variant finds the new view. The same view again causes
// no callbacks. Null just empties the slot, which is what the destructor relies on.
void VariantToolItem::SetVariant(size_t index, engine::Ref<engine::Object> view) {
  if (variants_[index] == view) return;
  if (IItemView* old = AsItemView(variants_[index])) old->OnDetached();
  variants_[index] = view;
  if (IItemView* now = AsItemView(view)) {
    now->OnAttached(*this);
    ++viewsBound;
  }
}

void VariantToolItem::RefreshVariants() {
  for (int number : {2, 1, 4, 3}) {
    if (IItemView* view = GetVariant(number)) view->RefreshVisibility();
  }
}

void VariantToolItem::RefreshAllVariants() {
  for (int number : {2, 4, 1, 3}) {
    if (IItemView* view = GetVariant(number)) view->OnRefresh();
  }
}

// The clips are loaded on the first call that has both settings and an owner, then kept. The slot
// is two for first person plus one for modes 1 and 3: mode 3 in first person gives 2 + 1 = 3, the
// first-person B clip.
engine::Ref<engine::AnimationClip> VariantToolItem::GetModeAnimation() {
  if (mode_ < 0 || mode_ > 3) OutOfRange("VariantToolItem: variant mode", mode_);
  const settings::VariantToolSettings* settings = Settings();
  Character* owner = GetOwner();
  if (!settings || !owner) return {};
  if (!animationsLoaded_) {
    // Set before loading, so a clip that fails to load stays empty and is not tried again on each
    // call.
    animationsLoaded_ = true;
    animations_[0] = LoadAnimationAsset(settings->ThirdPersonAnimationA);
    animations_[1] = LoadAnimationAsset(settings->ThirdPersonAnimationB);
    animations_[2] = LoadAnimationAsset(settings->FirstPersonAnimationA);
    animations_[3] = LoadAnimationAsset(settings->FirstPersonAnimationB);
  }
  const bool b = mode_ == 1 || mode_ == 3;
  return animations_[(owner->IsViewInFirstMode() ? 2 : 0) + (b ? 1 : 0)];
}

void VariantToolItem::SetVisible(bool visible) {
  // The base goes first, so the variants refresh against the visibility already updated there.
  Equipment::SetVisible(visible);
  RefreshVariants();
}

void VariantToolItem::Prepare() {
  Equipment::Prepare();
  const settings::VariantToolSettings* settings = Settings();
  // Without settings the slots keep whatever they held.
  if (!settings) return;
  SetVariant1(InstantiateView(settings->VariantPrefabs[0]));
  SetVariant2(InstantiateView(settings->VariantPrefabs[1]));
  SetVariant3(InstantiateView(settings->VariantPrefabs[2]));
  SetVariant4(InstantiateView(settings->VariantPrefabs[3]));
}

// Returns the view component found on the new model, not the model itself. An empty path takes the
// same way out as a failed load: an error in the log and an empty reference, which leaves that
// variant slot without a view.
engine::Ref<engine::Object> VariantToolItem::InstantiateView(const std::string& prefabPath) {
  engine::Ref<engine::GameObject> model =
      prefabPath.empty() ? nullptr
                         : render::ModelLoader::Instantiate(session::ConfigAssetPreloader::kModelFolder + prefabPath,
                                                            render::ModelLoader::kSourceBattle);
  if (!model) {
    Log::Error("VariantToolItem: the variant prefab " + prefabPath + " made no model");
    return {};
  }
  return FindItemViewComponent(model);
}

// ---- TargetHolderItem ----

IOperableObject* TargetHolderItem::GetTarget() const {
  // The stored pointer counts only while its id still looks up to the same object. It is compared,
  // not dereferenced, so a target that has since been destroyed reads as null here.
  return target_ && RemoteObjectLinkModule::FindOperable(targetId_) == target_ ? target_ : nullptr;
}

ecs::PackedId TargetHolderItem::GetTargetId() const { return GetTarget() ? targetId_ : ecs::PackedId(); }

// The default id means no target and clears the current one.
void TargetHolderItem::SetTargetById(ecs::PackedId id) {
  SetTarget(id == ecs::PackedId() ? nullptr : RemoteObjectLinkModule::FindOperable(id));
}

// A target the battle does not track has no id to look it up by later, so it is logged and handled
// as null, which clears the present target.
void TargetHolderItem::SetTarget(IOperableObject* target) {
  ecs::PackedId id{};
  if (target) {
    auto* tracked = dynamic_cast<battle::ITrackedObject*>(target);
    if (!tracked) {
      Log::ErrorFormat("TargetHolderItem: equipment {0} was given a target the battle does not track",
                       GetEquipmentId());
      target = nullptr;
    } else {
      id = tracked->GetId();
    }
  }
  // Nothing happens when the target is unchanged, with one exception: if null is given while
  // target_ still holds a pointer that no longer resolves, GetTarget() is also null, yet the code
  // goes on so that the stale pointer and id are cleared and listeners hear of it.
  if (target == GetTarget() && (target || !target_)) return;
  // Called while the old target and id are still stored; OnTargetSet and the event follow once
  // both fields are replaced.
  OnTargetLeaving();
  target_ = target;
  targetId_ = id;
  OnTargetSet();
  targetChanged_.Raise();
}

// ---- ZoneDeviceItem ----

namespace {
// One finder serves all zone devices. As a function-local static it exists from its first use,
// whatever the initialisation order of other files.
ZoneDeviceItem::ZoneFinder& Finder() {
  static ZoneDeviceItem::ZoneFinder finder = nullptr;
  return finder;
}
}  // namespace

void ZoneDeviceItem::SetZoneFinder(ZoneFinder finder) { Finder() = finder; }

// Null without a finder, so callers treat that like an unknown zone.
IDeviceZone* ZoneDeviceItem::FindZone(int32_t zoneId) { return Finder() ? Finder()(zoneId) : nullptr; }

// No linked view gives null, but a view of another kind throws std::bad_cast through the reference
// cast.
IZoneDeviceView* ZoneDeviceItem::ZoneView() const {
  engine::Object* view = GetLinkedView().get();
  if (!view) return nullptr;
  return &dynamic_cast<IZoneDeviceView&>(*view);
}

void ZoneDeviceItem::SetStage(int32_t stage) {
  // Stages are stored unsigned, so both sides are compared that way; an unchanged stage neither
  // writes the property nor tells the view.
  if (static_cast<uint32_t>(stage) == GetStage()) return;
  Equipment::Set(battle::prop::SetStage{}, static_cast<uint32_t>(stage));
  if (IZoneDeviceView* view = ZoneView()) view->OnStageChanged(stage);
}

// False means the zone was not found and nothing changed.
bool ZoneDeviceItem::ApplyZoneStage(int32_t stage, int32_t zoneId) {
  IDeviceZone* zone = FindZone(zoneId);
  if (!zone) return false;
  // The flag is read before the stage is sent, because it decides whether this call costs a use.
  // Stage 4 on a zone without the flag takes a count of 3 to 2, while 0 and a negative, unlimited
  // count stay as they are.
  if (stage == 4 && !zone->IsDeviceFlagSet()) {
    battle::CommandCenter::SetItemCount(this, UsedOnce(GetUseCount()));
    EventMessenger::Broadcast(EventIds::At(kUsedEventIndex));
  }
  battle::CommandCenter::SetStage(zone, stage);
  return true;
}

// Index 2 picks from the C and D models; 0 and 1 both pick from A and B. The second of each pair
// is for first person.
engine::Ref<engine::GameObject> ZoneDeviceItem::GetModelFor(int32_t index) const {
  if (index < 0 || index > 2) OutOfRange("ZoneDeviceItem: model index", index);
  const settings::ZoneDeviceSettings* settings = GetAssetAs<settings::ZoneDeviceSettings>().get();
  Character* owner = GetOwner();
  if (!settings || !owner) return {};
  const bool first = owner->IsViewInFirstMode();
  if (index == 2) return LoadPrefab(first ? settings->ModelD : settings->ModelC);
  return LoadPrefab(first ? settings->ModelB : settings->ModelA);
}

// ---- LinkedViewToolItem ----

ILinkedToolView* LinkedViewToolItem::GetLinkedToolView() const {
  engine::Object* view = GetLinkedView().get();
  // As a reference cast, this throws std::bad_cast for a view that is not a linked tool view.
  return view ? &dynamic_cast<ILinkedToolView&>(*view) : nullptr;
}

// The zero vector stands for a missing view, so a caller cannot tell it from a point at the
// origin.
engine::Vector3 LinkedViewToolItem::GetViewPointA() const {
  ILinkedToolView* view = GetLinkedToolView();
  return view ? view->GetViewPointA() : engine::Vector3{};
}

engine::Vector3 LinkedViewToolItem::GetViewPointB() const {
  ILinkedToolView* view = GetLinkedToolView();
  return view ? view->GetViewPointB() : engine::Vector3{};
}

// ---- the kinds on the owner's entity ----

namespace {
// Returns the entity joined, or a default id when there is no owner or its entity is not alive.
// The caller keeps that id for leaving again.
template <class T>
ecs::EntityId JoinOwnerEntity(T* item, Character* owner) {
  const ecs::EntityId entity = owner ? owner->GetEntityId() : ecs::EntityId{};
  if (!owner || !ecs::EntityWorldHost::IsAlive(entity)) return {};
  // The item is owned elsewhere: the entity only refers to it.
  ecs::EntityWorldHost::AddComponent<T>(entity, std::shared_ptr<T>(item, [](T*) {}));
  return entity;
}
template <class T>
void LeaveEntity(const ecs::EntityId& entity) {
  // The entity may have gone before the item, hence the test before its component is removed.
  if (ecs::EntityWorldHost::IsAlive(entity)) ecs::EntityWorldHost::GetWorld().TryRemoveComponent<T>(entity);
}
}  // namespace

EntityFloatValueToolItem::EntityFloatValueToolItem(int32_t itemConfigId, Character* owner)
    : FloatValueToolItem(itemConfigId, owner), entity_(JoinOwnerEntity(this, owner)) {}
// The component's pointer does not keep the item alive, so it has to be taken off the entity
// before the item's memory goes.
EntityFloatValueToolItem::~EntityFloatValueToolItem() { LeaveEntity<EntityFloatValueToolItem>(entity_); }

EntityToolItem::EntityToolItem(int32_t itemConfigId, Character* owner)
    : Equipment(itemConfigId, owner), entity_(JoinOwnerEntity(this, owner)) {}
EntityToolItem::~EntityToolItem() { LeaveEntity<EntityToolItem>(entity_); }

// ---- stems ----

void RegisterDeviceItemKinds() {
  RegisterPlainKind("VariantTool", &MakeItemOfKind<VariantToolItem>);
  RegisterPlainKind("TargetHolder", &MakeItemOfKind<TargetHolderItem>);
  RegisterPlainKind("ZoneDevice", &MakeItemOfKind<ZoneDeviceItem>);
  RegisterPlainKind("LinkedViewTool", &MakeItemOfKind<LinkedViewToolItem>);
  RegisterPlainKind("NoOpTool", &MakeItemOfKind<ToolItemNoOp>);
  RegisterPlainKind("EntityFloatValueTool", &MakeItemOfKind<EntityFloatValueToolItem>);
  RegisterPlainKind("EntityTool", &MakeItemOfKind<EntityToolItem>);
}

}  // namespace kestrel::character
