/*
 * Carries a placeable item's objects from creation to removal. Init registers the item and builds
 * its views and prefab; a source then supplies the objects, either as the current object that
 * ConfirmPlacement puts down or as one that SpawnObject takes for a given id. Both routes list the
 * object in registry_, which FindObject searches, and in placed_, until it is resolved or removed.
 * The lists hold plain pointers, and new ids are built from nextIndex_, so the steps that list,
 * unlist and renumber have to stay together.
 */
#include "character/core/PlaceableItem.h"

#include <algorithm>

#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/core/CharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "session/AssetProvider.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

void PlaceableItemRegistry::Register(PlaceableItemBase* item) {
  // Null and repeated items are ignored, so an item is listed once however often it registers.
  if (item && std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
}

void PlaceableItemRegistry::Unregister(PlaceableItemBase* item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
}

PlacementViewObject::Tally& PlacementViewObject::GetTally() {
  static Tally tally;
  return tally;
}
bool PlacementViewObject::Get(battle::prop::SetActive) const { return gameObject()->activeSelf(); }
void PlacementViewObject::Set(battle::prop::SetActive, const bool& on) {
  // Counts calls, not changes: hiding a view that is already hidden still raises the count.
  ++(on ? GetTally().shown : GetTally().hidden);
  gameObject()->SetActive(on);
}
engine::Vector3 PlacementViewObject::Get(battle::prop::SetPosition) const { return transform()->position(); }
void PlacementViewObject::Set(battle::prop::SetPosition, const engine::Vector3& p) {
  ++GetTally().moved;
  transform()->SetPosition(p);
}
engine::Quaternion PlacementViewObject::Get(battle::prop::SetRotation) const { return transform()->rotation(); }
void PlacementViewObject::Set(battle::prop::SetRotation, const engine::Quaternion& r) { transform()->SetRotation(r); }

PlaceableItemBase::PlaceableItemBase(int32_t itemConfigId, Character* owner) : Equipment(itemConfigId, owner), owner_(owner) {
  // Called for its side effect: the holder exists in the scene before the first object is parented
  // to it.
  Holder(kPlacedHolder);
}

PlaceableItemBase::~PlaceableItemBase() {
  // The registry keeps a plain pointer, which would dangle if the item did not leave it here.
  if (sourceRegistry_) sourceRegistry_->Unregister(this);
}

void PlaceableItemBase::Init() {
  Equipment::Init();
  PlaceableItemRegistry& registry = KindRegistry();
  registry.Register(this);
  // Remembered so that the destructor leaves the same registry the item joined.
  SetSourceRegistry(&registry);
  OnConstructed();
  // The item's set-up follows its construction, as for every item made by equipment id.
  SetUp();
}

PlaceableItemRegistry& PlaceableItemBase::SharedRegistry() {
  static PlaceableItemRegistry registry;
  return registry;
}

std::optional<int64_t> PlaceableItemBase::QueryOwnerAgent() const {
  // No owner, an agent of another class or an agent without an id allocator all end in no value,
  // and NewObjectId then falls back to the owner's character id.
  auto* agent = owner_ ? dynamic_cast<CharacterAgent*>(owner_->GetAgent()) : nullptr;
  const ObjectIdAllocator* ids = agent ? agent->GetObjectIds() : nullptr;
  if (!ids) return std::nullopt;
  return ids->OwnerNumber();
}

IItemViewObject* PlaceableItemBase::GetViewAObject() const {
  // The reference can outlive its engine object, so a destroyed view is reported as null and
  // callers need only a null test.
  return engine::IsAlive(viewAObject_.get()) ? viewAObject_.get() : nullptr;
}

// Types 2 and 5 are treated alike here, in ResolveObject and in GetObjectForType; a new type has
// to be added to all three.
std::optional<int32_t> PlaceableItemBase::StateForType(int32_t type) {
  switch (type) {
    case 1:
      return 4;
    case 2:
    case 5:
      return 0;
    case 3:
      return 3;
    default:
      Log::ErrorFormat("placeable item: placement type {0} is out of range", type);
      return std::nullopt;
  }
}

engine::Ref<engine::Transform> PlaceableItemBase::Holder(const char* name) {
  // Items that ask for the same name share one holder; a new one is made only when the search
  // finds none.
  engine::Ref<engine::GameObject> holder = engine::GameObject::Find(name);
  if (!holder) holder = engine::GameObject::Create(name);
  return holder ? holder->transform() : nullptr;
}

void PlaceableItemBase::LogDeadView() const {
  Log::ErrorFormat("placeable item {0}: its view is gone", GetEquipmentId());
}

int32_t PlaceableItemBase::GetPhysicsObjectId() const {
  const config::EquipmentRowB* b = GetConfigB();
  return b ? b->GetPhysicsObjectId() : 0;
}

const config::PhysicsObjectRow* PlaceableItemBase::GetPhysicsObjectRow() {
  // Only a found row is kept. After a miss the next call asks again, so a table that becomes
  // available later is still used.
  if (!physicsObjectRow_) {
    auto table = config::ConfigTables::GetPhysicsObjectTable();
    physicsObjectRow_ = table ? table->GetRow(GetPhysicsObjectId()) : nullptr;
  }
  return physicsObjectRow_;
}

void PlaceableItemBase::CreateViews() {
  const auto* asset = dynamic_cast<const IPlaceableToolConfig*>(GetAsset().get());
  if (!asset) return;
  if (engine::Ref<engine::GameObject> prefab = asset->GetViewPrefab()) {
    viewA_ = engine::Object::Instantiate(prefab, Holder(kViewHolder), true);
    viewAObject_ = viewA_ ? viewA_->GetComponent<PlacementViewObject>() : nullptr;
    if (viewAObject_) {
      ++PlacementViewObject::GetTally().made;
      // The view starts hidden until a placement shows it. It is a command target, so it is
      // switched through the command centre, unlike the two plain objects below.
      battle::CommandCenter::SetActive(viewAObject_.get(), false);
    } else {
      Log::ErrorFormat("placeable item {0}: its view prefab '{1}' has no {2}", GetEquipmentId(), prefab->name(),
                       PlacementViewObject::kTypeName);
      // Without its component the instance cannot be driven by commands, so it is destroyed and
      // the reference dropped instead of staying in the scene.
      if (viewA_) engine::Object::Destroy(viewA_.get());
      viewA_ = {};
    }
  } else {
    Log::ErrorFormat("placeable item {0}: its tool config has no view prefab", GetEquipmentId());
  }
  // The second and third prefabs are optional: a config without them is not an error.
  if (engine::Ref<engine::GameObject> prefab = asset->GetSecondPrefab()) {
    viewB_ = engine::Object::Instantiate(prefab, Holder(kSecondHolder), true);
    if (viewB_) viewB_->SetActive(false);
  }
  if (engine::Ref<engine::GameObject> prefab = asset->GetThirdPrefab()) {
    viewC_ = engine::Object::Instantiate(prefab, Holder(kThirdHolder), true);
    if (viewC_) viewC_->SetActive(false);
  }
}

IPlaceableObject* PlaceableItemBase::GetOrCreateCurrentObject() {
  // The same object is returned until ConfirmPlacement or ReleaseCurrentObject clears it.
  if (currentObject_) return currentObject_;
  if (!source_) return nullptr;
  IPlaceableObject* o = source_->Create();
  if (!o) return nullptr;
  // Set before the calls on the object, so that one of them asking for the current object gets
  // this one and does not create another.
  currentObject_ = o;
  o->Attach(this);
  o->SetVisible(false);
  if (engine::Ref<engine::Transform> t = o->GetTransform()) t->SetParent(Holder(kPlacedHolder), true);
  // Listed for FindObject but not yet in placed_; ConfirmPlacement adds it there and its search
  // avoids a second entry here.
  registry_.push_back(o);
  o->OnCreated();
  return o;
}

ecs::PackedId PlaceableItemBase::NewObjectId() {
  // The object's kind is part of the id, so asking for an id creates the current object if there
  // is none. nextIndex_ is only read: two calls before a confirmation compose the same index.
  IPlaceableObject* o = GetOrCreateCurrentObject();
  const uint32_t kind = o ? static_cast<uint32_t>(o->GetObjectKind()) : 0;
  const std::optional<int64_t> fromAgent = QueryOwnerAgent();
  const uint32_t ownerNumber =
      static_cast<uint32_t>(fromAgent ? *fromAgent : owner_ ? owner_->GetCharacterId() : 0);
  return ecs::PackedId(PackedIdUtil::Compose(kind, ownerNumber, static_cast<uint32_t>(nextIndex_), GetSlotId()));
}

void PlaceableItemBase::AddPlacedObject(IPlaceableObject* object) {
  if (!object) return;
  if (std::find(registry_.begin(), registry_.end(), object) == registry_.end()) registry_.push_back(object);
  placed_.push_back(object);
}

void PlaceableItemBase::ConfirmPlacement(IPlaceableObject* object) {
  if (!object) return;
  if (std::find(registry_.begin(), registry_.end(), object) == registry_.end()) registry_.push_back(object);
  placed_.push_back(object);
  placingFlag_ = false;
  HideViewA();
  HidePreview();
  // The object is still the current one while this runs; it is let go only afterwards.
  object->OnPlaced();
  currentObject_ = nullptr;
  uint16_t kind = 0, index = 0, slot = 0;
  uint32_t owner = 0;
  PackedIdUtil::Split(object->GetId().ToUInt64(), kind, owner, index, slot);
  // The next index follows the confirmed id and not the local count: an object confirmed with
  // index 6 makes the next one 7, whatever nextIndex_ held.
  SetNextIndex(static_cast<int32_t>(index) + 1);
}

void PlaceableItemBase::Unlist(IPlaceableObject* object) {
  registry_.erase(std::remove(registry_.begin(), registry_.end(), object), registry_.end());
  placed_.erase(std::remove(placed_.begin(), placed_.end(), object), placed_.end());
}

void PlaceableItemBase::ResolveObject(IPlaceableObject* object, int32_t type) {
  if (!object) return;
  // Settled first, so that an unknown type leaves the object, the lists and the view untouched.
  const std::optional<int32_t> state = StateForType(type);
  if (!state) return;  // logged; nothing of the object changes
  // The view takes the object's pose before the state change and the hooks can alter it.
  if (IItemViewObject* view = GetViewAObject()) {
    battle::CommandCenter::SetRotation(view, object->GetRotation());
    battle::CommandCenter::SetPosition(view, object->GetPosition());
  }
  object->SetState(*state);
  object->OnApplied();
  // Unlisted before the outcome hooks, which therefore no longer find the object through
  // FindObject.
  Unlist(object);
  if (type == 1) {
    OnResolvedPlaced(object);
  } else if (type == 2 || type == 5) {
    OnResolvedReturned(object);
  } else {
    // Only type 3 arrives here, as StateForType has turned the unknown types away.
    OnResolvedKept(object);
  }
}

void PlaceableItemBase::RemoveObject(ecs::PackedId id) {
  IPlaceableObject* object = FindObject(id);
  // An id that is not listed ends here, so repeating a removal does not lower the index a second
  // time.
  if (!object) return;
  if (!KeepsRemovedVisible()) object->SetVisible(false);
  Unlist(object);
  SetNextIndex(nextIndex_ - 1);
}

// Lists an object whose id is already given, without touching currentObject_ or nextIndex_.
IPlaceableObject* PlaceableItemBase::SpawnObject(int32_t type, ecs::PackedId id) {
  IPlaceableObject* object = GetObjectForType(type, id);
  if (!object) return nullptr;
  object->Attach(this);
  const config::PhysicsObjectRow* row = GetPhysicsObjectRow();
  // Without a physics row the flag is false, the same as for a row whose column is 0.
  RegisterSpawned(object, row && row->GetColumn10() != 0);
  registry_.push_back(object);
  placed_.push_back(object);
  return object;
}

IPlaceableObject* PlaceableItemBase::GetObjectForType(int32_t type, ecs::PackedId id) {
  switch (type) {
    case 1:
      return TakeObject(id);
    case 2:
    case 5:
      return TakeRestoredObject(id);
    case 3: {
      IPlaceableObject* object = source_ ? source_->Take(id) : nullptr;
      if (!object) {
        Log::ErrorFormat("placeable item {0}: no object {1} to take", GetEquipmentId(), id.ToString());
        return nullptr;
      }
      object->SetVisible(true);
      object->SetId(id);
      object->SetState(2);
      return object;
    }
    default:
      Log::ErrorFormat("placeable item {0}: placement type {1} is out of range", GetEquipmentId(), type);
      return nullptr;
  }
}

namespace {
// Brings a taken object to the same visible, identified state 2 as the type 3 branch above. Null
// passes through, so callers can wrap the source's answer directly.
IPlaceableObject* Prepared(IPlaceableObject* object, ecs::PackedId id) {
  if (!object) return nullptr;
  object->SetVisible(true);
  object->SetId(id);
  object->SetState(2);
  return object;
}
}  // namespace

IPlaceableObject* PlaceableItemBase::TakeObject(ecs::PackedId id) {
  return source_ ? Prepared(source_->Take(id), id) : nullptr;
}

IPlaceableObject* PlaceableItemBase::TakeRestoredObject(ecs::PackedId id) {
  return source_ ? Prepared(source_->TakeRestored(id), id) : nullptr;
}

IPlaceableObject* PlaceableItemBase::FindObject(ecs::PackedId id) const {
  // Searches registry_ and not placed_, so the current object is found before its placement is
  // confirmed.
  auto it = std::find_if(registry_.begin(), registry_.end(), [id](IPlaceableObject* o) { return o->GetId() == id; });
  return it == registry_.end() ? nullptr : *it;
}

void PlaceableItemBase::ReleaseCurrentObject() {
  if (!currentObject_) {
    Log::ErrorFormat("placeable item {0}: no current object to release", GetEquipmentId());
    return;
  }
  // Visibility is settled while the pointer is still set; the object itself stays in registry_.
  currentObject_->SetVisible(ReleasedVisibility());
  placingFlag_ = false;
  currentObject_ = nullptr;
}

void PlaceableItemBase::HideViews() {
  placingFlag_ = false;
  HideViewA();
  HidePreview();
}

void PlaceableItemBase::HideViewA() {
  if (IItemViewObject* view = GetViewAObject()) battle::CommandCenter::SetActive(view, false);
}

namespace {
PlaceableItemBase::PreviewTally previewTally;
}  // namespace

const PlaceableItemBase::PreviewTally& PlaceableItemBase::GetPreviewTally() { return previewTally; }

// Meant to be called every frame while the device is held: the instance is made on the first call,
// or again after its scene object was destroyed, and otherwise only moved and resized.
void PlaceableItemBase::ShowPreview(const engine::Vector3& position, const engine::Quaternion& rotation) {
  bool inView = false;
  if (engine::IsAlive(preview_.get())) {
    inView = preview_->activeSelf();
  } else {
    // Drops the reference to a destroyed instance, so that the test after loading speaks only of
    // the new one.
    preview_ = {};
    // A preview the data lacks is said once; asking again every frame the device is held would only
    // repeat the load and its error.
    if (previewMissing_) return;
    const std::string& path = settings::BattleSettings::GetInstance().CharacterCore.RemoteItems.PlacementPreviewPrefab;
    auto& assets = session::AssetProvider::GetInstance();
    // Leaves without setting previewMissing_, so a later call tries again once there is a source.
    if (!assets.HasSource()) return;
    engine::Ref<engine::GameObject> prefab = assets.Load<engine::GameObject>(path);
    if (prefab) preview_ = engine::Object::Instantiate(prefab, Holder(kPreviewHolder), true);
    if (!preview_) {
      previewMissing_ = true;
      Log::ErrorFormat("placeable item {0}: no placement preview from '{1}'; the device is placed without one",
                       GetEquipmentId(), path);
      return;
    }
    preview_->SetName(std::string("Preview_") + ObjectTypeName() + "_Placement");
    ++previewTally.made;
  }
  // Counts appearances, not frames: ten calls in a row on a visible preview add nothing, while one
  // after HidePreview adds 1.
  if (!inView) ++previewTally.shown;
  const auto* asset = dynamic_cast<const IPlaceableToolConfig*>(GetAsset().get());
  const engine::Vector3 size = asset ? asset->GetBounds().size() : engine::Vector3{};
  engine::Ref<engine::Transform> t = preview_->transform();
  t->SetPositionAndRotation(position, rotation);
  // The margin makes the preview slightly larger than the device: bounds of 2 by 1 by 0.5 give a
  // scale of 2.1 by 1.1 by 0.6. Without a tool config only the 0.1 margin remains.
  t->SetLocalScale(size + engine::Vector3{0.1f, 0.1f, 0.1f});
  preview_->SetActive(true);
}

void PlaceableItemBase::HidePreview() {
  if (engine::IsAlive(preview_.get())) preview_->SetActive(false);
}

void PlaceableItemBase::LoadPrefab(int32_t physicsObjectId) {
  auto table = config::ConfigTables::GetPhysicsObjectTable();
  const config::PhysicsObjectRow* row = table ? table->GetRow(physicsObjectId) : nullptr;
  if (!row) {
    Log::ErrorFormat("placeable item {0}: no PhysicsObjectTable row {1}", GetEquipmentId(), physicsObjectId);
    return;
  }
  if (row->GetAssetPath().empty()) {
    Log::ErrorFormat("placeable item {0}: physics object {1} has no asset path", GetEquipmentId(), physicsObjectId);
    return;
  }
  auto& assets = session::AssetProvider::GetInstance();
  // Having no asset source is not logged, unlike a missing row or path, and OnPrefabLoaded is then
  // not called.
  if (!assets.HasSource()) return;
  OnPrefabLoaded(assets.Load<engine::GameObject>(kPrefabFolder + row->GetAssetPath()));
}

void PlaceableItemBase::SetObjectSource(std::unique_ptr<IPlaceableSource> source) {
  // The item owns its source; assigning a new one destroys the previous one, and null leaves the
  // item without objects to create or take.
  source_ = std::move(source);
  if (!source_) return;
  source_->Bind(this);
  source_->SetCapacity(10);
}

void PlaceableItemBase::SetUp() {
  CreateViews();
  // The prefab is loaded ahead of PrepareForCount, and OnSetUp comes last, once the views and the
  // prefab have been dealt with.
  LoadPrefab(GetPhysicsObjectId());
  PrepareForCount(GetUseCount());
  OnSetUp();
}

void PlaceableItemBase::ReturnObject(IPlaceableObject* object) {
  // The lists are left alone here; on the ResolveObject path the object is already unlisted when
  // the outcome hooks run.
  if (source_ && object) source_->Return(object);
}

}  // namespace kestrel::character
