/*
 * Builds a battle character from a spawn record and runs its items, views and trait components
 * until it is destroyed. Create checks the record and makes the items, then registers with the
 * battle, places the body, picks a view and installs the entries; later steps use what earlier
 * ones made. One list owns the items and another finds them by slot id, while the active, selected
 * and loadout pointers only borrow. Changes are stored first and then told to the agent, the event
 * listeners and the current view, which may be missing. The view maker, the capture hook and the
 * sound banks are shared by all characters.
 */
#include "character/core/Character.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/ObjectOwner.h"
#include "battle/audio/SoundBankSet.h"
#include "battle/buffs/BuffSet.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/CharacterEntityComponents.h"
#include "character/core/Equipment.h"
#include "character/core/ItemViewSetUp.h"
#include "character/core/ICharacterView.h"
#include "character/core/ItemClasses.h"
#include "config/ConfigTables.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/TableRules.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/motion_tables.gen.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "ecs/EntityWorldHost.h"
#include "engine/LODGroup.h"
#include "engine/Object.h"
#include "render/ModelLoader.h"
#include "render/models/ModelAssembler.h"
#include "session/AssetProvider.h"
#include "session/PreloadList.h"
#include "settings/BattleSettings.h"
#include "settings/RowOverrideCache.h"

namespace kestrel::character {

namespace {

// The fixed names of creation.
constexpr const char* kCommonBank = "Character_Common";
constexpr const char* kMarkerFolder = "Characters";
constexpr const char* kMarkerSubfolder = "Markers";
constexpr const char* kEntryFolder = "Characters";
constexpr const char* kEntrySubfolder = "Entries";
constexpr const char* kDefaultEntryName = "DefaultEntry";
constexpr const char* kEmitterObjectName = "CharacterEmitter";
constexpr const char* kSecondaryObjectName = "CharacterFollow";

class CharacterSoundBanks final : public battle::SoundBankSet<CharacterSoundBanks> {};
CharacterSoundBanks& Banks() {
  static CharacterSoundBanks banks;
  return banks;
}

// Empty until SetViewMaker is called; MakeView tests for that. A function-local static exists from
// its first use, whatever order other statics are made in.
Character::ViewMaker& Maker() {
  static Character::ViewMaker maker;
  return maker;
}

// Null when the character row, the table or the matching row is missing; Create makes no character
// in that case.
const config::MotionSpeedRow* SpeedRowOf(const config::CharacterRow* row) {
  auto table = config::ConfigTables::GetMotionSpeedTable();
  return row && table ? table->GetRow(row->GetColumn18()) : nullptr;
}

const config::CharacterSoundRow* SoundRowOf(const config::CharacterRow* row) {
  auto table = config::ConfigTables::GetCharacterSoundTable();
  return row && table ? table->GetRow(row->GetSoundId()) : nullptr;
}

ecs::EntityWorld& World() { return ecs::EntityWorldHost::GetWorld(); }

// Appearance: the skin rows name models whose renderers take the listed
// materials and then move onto the view's body; the models themselves go.
using RendererList = std::vector<engine::Ref<engine::Renderer>>;
// A material list dresses the renderers whose names carry its marker.
constexpr const char* kPartFilters[3] = {"_Head", "_Body", "_Legs"};

// Appends the model's renderers, those of inactive objects included, to the caller's list. The
// model is returned so that the caller can destroy it once the renderers have moved off it; an
// empty name or a failed load leaves the list as it was.
engine::Ref<engine::GameObject> LoadSkinModel(const std::string& name, RendererList& into) {
  if (name.empty()) return nullptr;  // the plain look names no model
  engine::Ref<engine::GameObject> model = render::ModelLoader::Instantiate(
      session::ConfigAssetPreloader::kSkinModelFolder + name, render::ModelLoader::kSourceBattle);
  if (!model) {
    Log::ErrorFormat("Character: there is no appearance model \"{0}\"", name);
    return nullptr;
  }
  for (const auto& renderer : model->GetComponentsInChildren<engine::Renderer>(true)) into.push_back(renderer);
  return model;
}

// The filter indexes kPartFilters and must be 0 to 2: 0 dresses renderers marked "_Head", 1
// "_Body" and 2 "_Legs".
void DressParts(const config::StringArray& materials, const RendererList& renderers, int filter) {
  render::ModelLoader::LoadParts(session::ConfigAssetPreloader::kSkinMaterialFolder, materials.Values(), renderers,
                                 kPartFilters[filter], render::ModelLoader::kSourceBattle);
}

// The body is the first object with detail levels under the view, else the view's own object.
engine::Ref<engine::GameObject> BodyOf(const engine::Ref<engine::GameObject>& instance) {
  engine::Ref<engine::LODGroup> group = instance->GetComponentInChildren<engine::LODGroup>(true);
  return group ? group->gameObject() : instance;
}

}  // namespace

void Character::SetViewMaker(ViewMaker maker) { Maker() = std::move(maker); }

namespace {
Character::CaptureStateHook& CaptureHook() {
  static Character::CaptureStateHook hook;
  return hook;
}
}  // namespace

void Character::SetCaptureStateHook(CaptureStateHook hook) { CaptureHook() = std::move(hook); }

void Character::SetCaptureState(bool on) {
  // Without an installed hook the call does nothing.
  if (CaptureHook()) CaptureHook()(*this, on);
}

namespace {
// Empty for a dead entity, for one without a follow component and while that component holds no
// object.
engine::Ref<engine::GameObject> FollowObjectOf(ecs::EntityId entity) {
  if (!ecs::EntityWorldHost::IsAlive(entity)) return {};
  const CharacterFollowComponent* follow = World().TryGetComponent<CharacterFollowComponent>(entity);
  return follow ? follow->Object : engine::Ref<engine::GameObject>();
}

/// Destroys the entities with the objects their follow components made.
void DestroyEntities(std::initializer_list<ecs::EntityId*> entities) {
  // A character can be torn down after the entity world has gone; asking for the world is avoided
  // then.
  if (!ecs::EntityWorldHost::HasInstance()) return;
  for (ecs::EntityId* e : entities) {
    // Destroy and the destructor both pass the same three ids, so the second pass finds them dead
    // and skips them.
    if (!World().IsAlive(*e)) continue;
    // The object is fetched before its entity is destroyed, since the component that refers to it
    // belongs to that entity.
    if (const engine::Ref<engine::GameObject> object = FollowObjectOf(*e); engine::IsAlive(object.get()))
      engine::Object::Destroy(object.get());
    World().DestroyEntity(*e);
  }
}
}  // namespace

Character::Character()
    : buffSet_(std::make_unique<battle::BuffSet>()), attributes_(std::make_unique<battle::StatusBoard>()) {}

Character::Character(const battle::CharacterSpawnInfo& spawn) : Character() {
  entity_ = World().CreateEntity();
  // Only a pointer is kept: the record must outlive the character, or be handed over as the owning
  // Create overload does.
  spawn_ = &spawn;
  characterRow_ = spawn.GetCharacterRow();
  skinRow_ = spawn.GetSkinRow();
  skinRowB_ = spawn.GetSkinRowB();
  const size_t extra = characterRow_ ? characterRow_->GetColumn28().size() : 0;
  // Sized once for the fixed slots, one slot per entry id and the row's extra ones: 3 entry ids
  // and 2 values in column 28 give kFixedSlots + 5. StoreComponent refuses an index beyond that.
  components_.resize(kFixedSlots + spawn.EntryIds.size() + extra);
  motionSpeedRow_ = SpeedRowOf(characterRow_);
  if (const config::MotionSpeedRow* row = GetMotionSpeedRow()) moveSpeed_ = row->GetColumn2();
  referenceSpeed_ = settings::BattleSettings::GetInstance().MoveSpeedSettings.Speeds[0];
  // Reads characterRow_ for its fallback, so it has to follow the row's assignment.
  displayPair_ = IdPair(GetDefaultDisplayId(), 0);
  Banks().Load(kCommonBank);
  soundRow_ = SoundRowOf(characterRow_);
  SetUpEmitter();
  CreateSecondaryEntity();
}

Character::~Character() {
  // Works with or without an earlier Destroy: the subscription flag and the entity checks turn
  // repeated steps into nothing.
  UnsubscribeRemoteShots();
  // The follow components call back into this character every frame.
  DestroyEntities({&entity_, &secondaryEntity_, &emitterEntity_});
  // Items unregister from the map as they go; the map goes first.
  items_.clear();
  owned_.clear();
}

void Character::SetUpEmitter() {
  emitterEntity_ = World().CreateEntity();
  // The callbacks read viewPoint_ and weight_ from this character when asked, rather than copies
  // taken now.
  World().AddComponent(emitterEntity_, std::make_shared<CharacterFollowComponent>(
                                           kEmitterObjectName, CharacterSharedCallbacks::EmitterCondition(),
                                           [this] { return viewPoint_; }));
  World().AddComponentValue(emitterEntity_, CharacterEmitterValue{});
  World().AddComponent(emitterEntity_,
                       std::make_shared<CharacterWatchComponent>([this] { return weight_; }));
}

engine::Ref<engine::GameObject> Character::GetEmitterObject() const { return FollowObjectOf(emitterEntity_); }
engine::Ref<engine::GameObject> Character::GetSecondaryObject() const { return FollowObjectOf(secondaryEntity_); }
// The transform handed out is that of the emitter's object; it is empty while that object does not
// exist.
engine::Ref<engine::Transform> Character::GetTransform() const {
  const engine::Ref<engine::GameObject> emitter = GetEmitterObject();
  return emitter ? emitter->transform() : engine::Ref<engine::Transform>();
}

void Character::CreateSecondaryEntity() {
  secondaryEntity_ = World().CreateEntity();
  World().AddComponent(secondaryEntity_, std::make_shared<CharacterFollowComponent>(
                                             kSecondaryObjectName, CharacterSharedCallbacks::SecondaryCondition(),
                                             [this] { return viewPoint_; }));
}

// Returns null, with a log line, when a required row or the starting item is missing. `firstView`
// chooses only which variant is current at the start, as the first one is made in either case.
std::unique_ptr<Character> Character::Create(const battle::CharacterSpawnInfo& spawn, bool firstView) {
  const config::CharacterRow* row = spawn.GetCharacterRow();
  if (!row) {
    Log::ErrorFormat("Character: spawn record of character {0} has no character row; no character",
                     static_cast<int>(spawn.GetCharacterId()));
    return nullptr;
  }
  if (!SpeedRowOf(row)) {
    Log::ErrorFormat("Character: no MotionSpeedTable row {0} for character config {1}; no character",
                     row->GetColumn18(), row->GetColumn0());
    return nullptr;
  }
  // Optional: a character without a sound row is still made, with the common bank that the
  // constructor loads.
  if (const config::CharacterSoundRow* sound = SoundRowOf(row)) Banks().Load(sound->GetColumn2());

  auto c = std::make_unique<Character>(spawn);
  const net::BattleData24& l1 = spawn.GetLoadoutRecord1();
  const net::BattleData24& l2 = spawn.GetLoadoutRecord2();
  c->loadout1_ = CreateLoadoutItem(*c, static_cast<int32_t>(l1.Field1), static_cast<int32_t>(l1.Field2), l1.Field3);
  c->loadout2_ = CreateLoadoutItem(*c, static_cast<int32_t>(l2.Field1), static_cast<int32_t>(l2.Field2), l2.Field3);
  static constexpr int32_t kFixedIds[3] = {3, 4, 5};
  // A fixed item that cannot be made leaves a null in its place and does not stop creation.
  for (int i = 0; i < 3; ++i) c->fixed_[i] = c->Adopt(ItemClasses::Create(kFixedIds[i], 0, c.get()));

  // Checked before anything is registered, so a failure leaves nothing behind.
  if (!c->loadout1_) {
    Log::ErrorFormat("Character: character {0} has no first loadout item; no character",
                     static_cast<int>(spawn.GetCharacterId()));
    return nullptr;
  }
  // The first item's config decides which loadout item starts selected. A 1 means the second,
  // which must then exist; otherwise a missing second item is tolerated.
  const std::optional<int> start = config::StartingLoadoutIndex(*c->loadout1_->GetConfig());
  if (!start || (*start == 1 && !c->loadout2_)) {
    Log::ErrorFormat("Character: loadout kind {0} of equipment {1} cannot start; no character",
                     c->loadout1_->GetConfig()->GetLoadoutKind(), c->loadout1_->GetEquipmentId());
    return nullptr;
  }

  // Creation also works without a running battle; the character is then simply not registered as a
  // buff owner.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    context->AddBuffOwner(c.get());
    c->registered_ = true;
  }
  c->ResetLean();
  const engine::Vector3 p = spawn.GetSpawnPosition();
  const engine::Quaternion q = spawn.GetSpawnRotation();
  c->SetPositionKeepViewPoint(p);
  c->SetRotationKeepViewPoint(q);
  // The two setters before this leave the view point alone, so it is placed explicitly: a spawn at
  // height 2 with a StandHeight of 1.5 puts it at 3.5.
  c->SetViewPoint(p + engine::Vector3(0, settings::BattleSettings::GetInstance().StandHeight, 0));
  c->SetLookRotation(q);
  c->SetAimRotation(q);

  if (*start == 1) {
    // Assigned directly, not through SelectEquipmentById, so the starting item raises no selection
    // event and makes no agent call.
    c->selected_ = c->loadout2_;
    battle::CommandCenter::SetItemId(c.get(), c->loadout1_->GetSlotId());
  } else {
    c->selected_ = c->loadout1_;
  }

  // Comes after the items are made, because SetView shows each registered item on the new view.
  c->SetView(firstView ? c->GetOrCreateFirstView() : c->GetOrCreateSecondView());

  if (c->view_ && session::AssetProvider::GetInstance().HasSource()) {
    auto marker = session::AssetProvider::GetInstance().LoadFromParts<engine::GameObject>(
        kMarkerFolder, kMarkerSubfolder, settings::BattleSettings::GetInstance().CharacterCore.MarkerPrefab);
    // The marker is given to the starting view only; SetView passes it on at later switches.
    if (marker) c->view_->SetAttachment(engine::Object::Instantiate(marker));
  }

  std::vector<CharacterEntry> entries;
  entries.reserve(spawn.EntryIds.size());
  // The index is the position in EntryIds, also when an entry is skipped: ids 7, 0, 9 yield
  // entries with index 0 and 2, so each component keeps the slot of its id.
  for (size_t i = 0; i < spawn.EntryIds.size(); ++i) CreateEntry(spawn.EntryIds[i], static_cast<int32_t>(i), entries);
  c->InstallEntries(entries);

  // Announced only now, so that listeners meet a character with its items, view and entries in
  // place.
  c->AttachToBattleContext();
  // Makes the first variant in advance when the second is current; otherwise the cached one is
  // simply returned.
  c->GetOrCreateFirstView();
  return c;
}

std::unique_ptr<Character> Character::Create(std::unique_ptr<battle::CharacterSpawnInfo> spawn, bool firstView) {
  if (!spawn) return nullptr;
  std::unique_ptr<Character> c = Create(*spawn, firstView);
  // Moving the unique_ptr does not move the record, so the spawn_ pointer taken in the constructor
  // stays valid. If creation failed, the record is freed on return.
  if (c) c->ownedSpawn_ = std::move(spawn);
  return c;
}

void Character::InstallEntries(const std::vector<CharacterEntry>& entries) {
  // Components keep pointers to their entries: the list is kept and never grows after this.
  entries_ = entries;
  // Runs over the stored copy, not the parameter, so the addresses that components keep point into
  // the character's own list.
  for (const CharacterEntry& entry : entries_) {
    entry.Apply(*this);
  }
}

void Character::AttachToBattleContext() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  context->RaiseCharacterCreated(this);
  // The shots relayed to the battle reach the character (its view marks the near misses).
  context->RemoteShots.Add(RemoteShotsHandler());
  // Remembers that the handler was really added, which is what UnsubscribeRemoteShots goes by.
  shotsSubscribed_ = true;
}

void Character::CreateEntry(int32_t id, int32_t index, std::vector<CharacterEntry>& list) {
  // An id of 0 marks an empty place and is passed over without a log line; an unknown id or a
  // descriptor that does not load is logged.
  if (id == 0) return;
  auto table = config::ConfigTables::GetConfigTable77();
  const config::ConfigRow77* row = table ? table->GetRow(id) : nullptr;
  if (!row) {
    Log::ErrorFormat("Character: entry {0} has no ConfigTable77 row; skipped", id);
    return;
  }
  const std::string name = row->GetAssetName().empty() ? kDefaultEntryName : row->GetAssetName();
  auto descriptor =
      session::AssetProvider::GetInstance().LoadFromParts<CharacterTraitAsset>(kEntryFolder, kEntrySubfolder, name);
  if (!descriptor) {
    Log::ErrorFormat("Character: entry {0} names descriptor '{1}', which does not load; skipped", row->GetId(), name);
    return;
  }
  list.push_back(CharacterEntry{descriptor, index, row});
}

void Character::StoreComponent(const CharacterEntry& entry, std::unique_ptr<CharacterComponent> component) {
  if (entry.Index < 0 || static_cast<size_t>(entry.Index) >= components_.size()) {
    Log::ErrorFormat("Character: entry slot {0} is outside the {1} component slots; skipped", entry.Index,
                     components_.size());
    // The component was passed by value, so on a refused slot it is released here and freed on
    // return.
    component->Release();
    return;
  }
  components_[static_cast<size_t>(entry.Index)] = std::move(component);
}

void Character::AddComponentA(const CharacterEntry& e) { AddComponent<EntryItemComponentA>(e); }
void Character::AddComponentB(const CharacterEntry& e) { AddComponent<ListenerComponent>(e); }
void Character::AddComponentC(const CharacterEntry& e) { AddComponent<ExtraItemComponent>(e); }
void Character::AddComponentD(const CharacterEntry& e) { AddComponent<PlainComponent>(e); }
void Character::AddComponentE(const CharacterEntry& e) { AddComponent<KeptItemComponent>(e); }
void Character::AddComponentF(const CharacterEntry& e) { AddComponent<LoadoutComponentF>(e); }
void Character::AddComponentG(const CharacterEntry& e) { AddComponent<EntryItemComponentB>(e); }
void Character::AddComponentH(const CharacterEntry& e) { AddComponent<LoadoutComponentH>(e); }
void Character::AddComponentI(const CharacterEntry& e) { AddComponent<LoadoutComponentI>(e); }

// Answers null for a slot of kFixedSlots or more, even where an entry's component exists at that
// index.
CharacterComponent* Character::GetFixedComponent(int slot) const {
  return slot >= 0 && slot < kFixedSlots ? GetComponent(static_cast<size_t>(slot)) : nullptr;
}


void Character::Destroy() {
  // Items are released while the character's pointers and view are still in place. The slot map is
  // emptied before the owning list, so items that unregister on destruction find nothing left to
  // remove.
  for (auto& [slot, item] : items_) item->ReleaseItem();
  items_.clear();
  owned_.clear();
  // These only borrow from owned_, which has just been emptied; as nulls they make getters such as
  // GetActiveSlotId answer 0.
  active_ = selected_ = loadout1_ = loadout2_ = lastLoadout_ = extra_ = entryA_ = entryB_ = nullptr;
  fixed_[0] = fixed_[1] = fixed_[2] = nullptr;
  for (auto& component : components_) {
    if (component) component->Release();
    component.reset();
  }
  // Kept aside because SetViewObject clears view_; the old view is detached first and hears
  // OnUnbound last.
  ICharacterView* old = view_;
  SetViewObject(nullptr);
  if (old) old->OnUnbound();
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    if (spawn_) context->RemoveBuffOwner(GetObjectId());
  }
  UnsubscribeRemoteShots();
  registered_ = false;
  DestroyEntities({&entity_, &secondaryEntity_, &emitterEntity_});
  destroyed_ = true;
}

bool Character::OwnsObject(const void* object) const {
  if (!object) return false;
  // A pointer to one base of an object can differ from the object's start. The cast to void gives
  // the start of the most derived object, so callers must pass an address obtained in the same
  // way.
  if (object == dynamic_cast<const void*>(this)) return true;
  for (const auto& [slot, item] : items_) {
    if (item && object == dynamic_cast<const void*>(item)) return true;
  }
  for (const auto& item : owned_) {
    if (item && object == dynamic_cast<const void*>(item.get())) return true;
  }
  for (const auto& component : components_) {
    if (component && object == dynamic_cast<const void*>(component.get())) return true;
  }
  return false;
}

// ---- identity ----

ecs::PackedId Character::GetObjectId() const { return spawn_ ? spawn_->ObjectId : ecs::PackedId(); }
// Without a spawn record the ids here are the empty or 0 value, which callers cannot tell from a
// real 0.
uint64_t Character::GetPackedId() const { return GetObjectId().value; }
int Character::GetTeamId() const { return spawn_ ? spawn_->GetTeamId() : 0; }
int Character::GetCharacterId() const { return spawn_ ? spawn_->GetCharacterId() : 0; }
// The qualified call reaches the base class getter; an unqualified one would find this method
// again and recurse.
engine::Vector3 Character::GetPosition() const { return const_cast<Character*>(this)->MotionBody::GetPosition(); }
engine::Quaternion Character::GetRotation() const { return const_cast<Character*>(this)->MotionBody::GetRotation(); }
int32_t Character::GetCurrentEquipmentId() const { return selected_ ? selected_->GetEquipmentId() : 0; }
int32_t Character::GetSpawnConfigId() const { return spawn_ ? spawn_->GetConfigId() : 0; }
// Null when there is no owner or the owner is not an agent, so callers test it before use.
ICharacterAgent* Character::GetAgent() const { return dynamic_cast<ICharacterAgent*>(GetOwner()); }

void Character::SetThrowHold(int32_t value) { battle::CommandCenter::SetIntB(this, value); }

void Character::SetIntValueG(int32_t v) {
  // Setting the same value again raises no event; otherwise the field is updated first, so
  // handlers that read it see the new value.
  if (v == intValueG_) return;
  intValueG_ = v;
  IntValueGChanged.Raise(v);
}

// ---- items ----

bool Character::AddItem(uint16_t slotId, Equipment* item) {
  // The first item to claim a slot keeps it. A null item or a taken slot gives false and changes
  // nothing, which is what keeps slot ids unique in the list.
  if (!item || GetItem(slotId)) return false;
  items_.emplace_back(slotId, item);
  return true;
}

void Character::RemoveItem(uint16_t slotId, const Equipment* item) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& e) { return e.first == slotId; });
  // Removes the entry only if it is this very item, so an item that AddItem refused cannot throw
  // out the slot's holder when it unregisters.
  if (it != items_.end() && it->second == item) items_.erase(it);
  if (lastLoadout_ == item) lastLoadout_ = nullptr;
}

battle::IProperty<battle::prop::SetItemCount>* Character::GetItemCounter(uint16_t slotId) { return GetItem(slotId); }

Equipment* Character::GetItem(uint16_t slotId) const {
  for (const auto& [slot, item] : items_) {
    if (slot == slotId) return item;
  }
  return nullptr;
}

Equipment* Character::Adopt(std::unique_ptr<Equipment> item) {
  if (!item) return nullptr;
  // Ownership goes to the list; the returned pointer survives the list's growth and lasts until
  // owned_ is cleared.
  owned_.push_back(std::move(item));
  return owned_.back().get();
}

Equipment* Character::CreateLoadoutItem(Character& owner, int32_t equipmentId, int32_t itemId,
                                        const net::NetArray<net::BattleData22>& parts) {
  // The parts go in through a callback given to the factory, which captures them by reference, so
  // they must live until the call is over.
  Equipment* item = owner.Adopt(
      ItemClasses::Create(equipmentId, itemId, &owner, [&parts](Equipment& made) { made.SetUpParts(parts); }));
  if (!item) {
    Log::ErrorFormat("Character: loadout item of equipment {0} could not be made for character {1}", equipmentId,
                     owner.GetCharacterId());
  }
  return item;
}

void Character::SetActiveEquipment(Equipment* item) {
  // Putting the same item in use again is silent: no event and no view call.
  if (item == active_) return;
  active_ = item;
  ActiveEquipmentChanged.Raise();
  if (view_) view_->OnActiveItemChanged();
}

uint16_t Character::GetActiveSlotId() const { return active_ ? active_->GetSlotId() : 0; }

void Character::SetActiveEquipmentById(uint16_t id) {
  // Id 0 means no item in use. An unknown id is logged and leaves the current item in place, so it
  // does not act as a clear.
  if (id == 0) {
    SetActiveEquipment(nullptr);
    return;
  }
  Equipment* item = GetItem(id);
  if (!item) {
    Log::ErrorFormat("Character: no item {0} to put in use on character {1}; ignored", id, GetCharacterId());
    return;
  }
  SetActiveEquipment(item);
}

uint16_t Character::GetSelectedSlotId() const { return selected_ ? selected_->GetSlotId() : 0; }

void Character::SelectEquipmentById(uint16_t id) {
  Equipment* next = GetItem(id);
  if (!next) {
    Log::ErrorFormat("Character: no item {0} to select on character {1}; ignored", id, GetCharacterId());
    return;
  }
  // The old item hears of its successor while it is still the selected one. From the next line on,
  // the agent, the event's listeners and the view find the new item, in that order. Selecting the
  // current item again runs all the steps.
  if (selected_) selected_->OnReplacedBy(next);
  selected_ = next;
  if (ICharacterAgent* agent = GetAgent()) agent->OnSelectingItem(id);
  SelectedEquipmentChanged.Raise();
  if (view_) view_->OnSelectedItemChanged();
}

void Character::NotifyAfterSelect(uint16_t id) {
  if (ICharacterAgent* agent = GetAgent()) agent->OnItemSelected(id);
}

void Character::OnAfterChange(battle::prop::SetActiveItemId, const uint16_t& previous) {
  (void)previous;
  // Reports the item selected now; the previous id is not needed.
  NotifyAfterSelect(GetSelectedSlotId());
}

uint16_t Character::GetSlotIdOfEquipment(int32_t equipmentId) {
  auto table = config::ConfigTables::GetEquipmentTable();
  const config::EquipmentRow* row = table ? table->GetRow(equipmentId) : nullptr;
  if (!row) {
    Log::ErrorFormat("Character: no EquipmentTable row for equipment {0}", equipmentId);
    return 0;
  }
  // Narrowed to the 16 bits a slot id has. A missing row answers 0, the same value
  // GetSelectedSlotId gives for no item.
  return static_cast<uint16_t>(row->GetSlotId());
}

Equipment* Character::FindItemByObjectId(ecs::PackedId id) const {
  // The low 16 bits of an object id are the slot of the item it came from: 0x20007 leads to slot
  // 7. An item that cannot make objects counts as not found.
  Equipment* item = GetItem(static_cast<uint16_t>(id.value & 0xFFFF));
  return item && dynamic_cast<IItemObjectSource*>(item) ? item : nullptr;
}

ISpawnedItemObject* Character::SpawnItemObject(ecs::PackedId id, int32_t value, const std::any& a, const std::any& b,
                                               const engine::Vector3& position, const engine::Vector3& angles) {
  Equipment* item = FindItemByObjectId(id);
  if (!item) return nullptr;
  auto* source = dynamic_cast<IItemObjectSource*>(item);
  ISpawnedItemObject* object = source ? source->CreateObject() : nullptr;
  if (!object) {
    // The log takes the id apart: 10 bits of kind at the top, 22 bits of owner, 16 bits of value
    // and 16 bits of slot.
    Log::ErrorFormat("Character: item {0} gave no object for id {1} (kind {2}, owner {3}, value {4}, slot {5})",
                     item->GetEquipmentId(), id.value, id.value >> 54, (id.value >> 32) & 0x3FFFFF,
                     (id.value >> 16) & 0xFFFF, id.value & 0xFFFF);
    return nullptr;
  }
  // The object gets its id and pose, then its source and the battle are told, and only then is it
  // activated, so it does not become active unplaced or unregistered.
  object->SetId(id);
  object->SetPosition(position);
  object->SetRotation(engine::Quaternion::Euler(angles));
  source->OnSpawned(object, value, a, b, position, angles);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->AddItemObject(object);
  object->SetActive(true);
  return object;
}

void Character::DespawnItemObject(ISpawnedItemObject* object) {
  if (!object) return;
  // Undoes SpawnItemObject: inactive first, then out of the battle by its id, and back to its
  // source last, because the id and the source are still read from the object.
  object->SetActive(false);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->RemoveItemObject(object->GetId());
  if (battle::ISourceItem* source = object->GetSourceItem()) source->Release(object, 2);
}

void Character::TryUseItemConfig(int32_t configId, int32_t count) {
  const std::optional<uint16_t> slot = config::CharacterItemSlot(configId);  // logs a missing row
  if (!slot) return;
  Equipment* item = GetItem(*slot);
  if (!item) {
    Log::ErrorFormat("Character: no item in slot {0}", *slot);
    return;
  }
  // The count is changed through the command center rather than on the item itself.
  battle::CommandCenter::SetItemCount(item, count);
}

// The default of 1 makes a character without attribute 15 answer false; only a value of exactly 0
// answers true.
bool Character::HasZeroAttribute15() const { return attributes_->GetValue(15, 1.0f) == 0.0f; }

// ---- view ----

namespace {
engine::Ref<engine::GameObject> ViewGameObject(ICharacterView* view) {
  // The view interface is not an engine type, so the object is reached by a cast to Component. A
  // null view, one that is no component or a destroyed one gives an empty reference.
  auto* component = dynamic_cast<engine::Component*>(view);
  return engine::IsAlive(component) ? component->gameObject() : engine::Ref<engine::GameObject>();
}
}  // namespace

void Character::SetViewObject(ICharacterView* view) {
  if (view == view_) return;
  if (view_) {
    // The old view gives up its ownership link and its character before view_ changes, so two
    // views are not bound at the same time.
    battle::ObjectOwner::Detach(ViewGameObject(view_), this);
    view_->Detach();
  }
  view_ = view;
  if (view_) {
    view_->Attach(this);
    // The view's hit colliders name this character to shots, sweeps and aim queries.
    battle::ObjectOwner::Attach(ViewGameObject(view_), this);
  }
}

void Character::SetView(ICharacterView* view) {
  ICharacterView* old = view_;
  SetViewObject(view);
  if (old) {
    // The attachment moves only if there is a view to take it; with a null view it stays on the
    // old one.
    engine::Ref<engine::GameObject> attachment = old->GetAttachment();
    if (attachment && view_) view_->SetAttachment(old->GetAttachment());
  }
  // Items belong to the character, not to a view, so they have to be shown again on the new one.
  for (const auto& [slot, item] : items_) ShowItemOnView(*item);
  if (old) old->OnUnbound();
}

ICharacterView* Character::MakeView(bool first) {
  // One cached component per variant. A failed attempt is not cached, so the next request tries
  // again.
  engine::Ref<engine::Component>& cached = first ? firstView_ : secondView_;
  if (cached) return dynamic_cast<ICharacterView*>(cached.get());
  if (!Maker()) {
    Log::Error("Character: no view maker is installed; the character has no view");
    return nullptr;
  }
  engine::Ref<engine::Component> made = Maker()(*this, first);
  auto* view = dynamic_cast<ICharacterView*>(made.get());
  if (!view) {
    Log::ErrorFormat("Character: the {0} view variant could not be made", first ? "first" : "second");
    return nullptr;
  }
  // The maker dressed the object before the view read it (DressView).
  cached = made;
  return view;
}

// Uses one skin row and one model, of which only the "_Body" renderers get materials. Without a
// row the view keeps the look it was made with.
void Character::DressSecondView(const engine::Ref<engine::GameObject>& instance) const {
  if (!skinRow_) return;
  std::unique_ptr<RendererList> parts = ListPool::Get<RendererList>();
  engine::Ref<engine::GameObject> model = LoadSkinModel(skinRow_->GetColumn5(), *parts);
  DressParts(skinRow_->GetColumn7(), *parts, 1);
  render::ModelAssembler::AssembleParts(BodyOf(instance), *parts);
  // Emptied before it goes back, so the pool does not hold on to renderers or hand them to the
  // next user.
  parts->clear();
  ListPool::Release(std::move(parts));
  // Destroyed only after assembly, when its renderers have moved to the body. Earlier, they would
  // go with it.
  if (model) engine::Object::DestroyImmediate(model);
}

void Character::DressFirstView(const engine::Ref<engine::GameObject>& instance) const {
  // Both rows are required: with one missing nothing is dressed, rather than half of the body.
  if (!skinRow_ || !skinRowB_) return;
  std::unique_ptr<RendererList> partsA = ListPool::Get<RendererList>();
  std::unique_ptr<RendererList> partsB = ListPool::Get<RendererList>();
  std::unique_ptr<RendererList> partsC = ListPool::Get<RendererList>();
  // Each model fills its own list, so the materials of one row cannot land on the other row's
  // renderers, which may carry the same markers. The lists are joined only for the single assembly
  // call.
  engine::Ref<engine::GameObject> modelB = LoadSkinModel(skinRow_->GetColumn3(), *partsB);
  engine::Ref<engine::GameObject> modelC = LoadSkinModel(skinRowB_->GetColumn3(), *partsC);
  DressParts(skinRow_->GetColumn6(), *partsB, 0);
  DressParts(skinRow_->GetColumn7(), *partsB, 1);
  DressParts(skinRow_->GetColumn8(), *partsB, 2);
  DressParts(skinRowB_->GetColumn5(), *partsC, 0);
  DressParts(skinRowB_->GetColumn6(), *partsC, 1);
  DressParts(skinRowB_->GetColumn7(), *partsC, 2);
  partsA->insert(partsA->end(), partsB->begin(), partsB->end());
  partsA->insert(partsA->end(), partsC->begin(), partsC->end());
  render::ModelAssembler::AssembleParts(BodyOf(instance), *partsA);
  // Goes over pointers to the three owners, because each list is moved back into the pool.
  for (auto* list : {&partsA, &partsB, &partsC}) {
    (*list)->clear();
    ListPool::Release(std::move(*list));
  }
  if (modelB) engine::Object::DestroyImmediate(modelB);
  if (modelC) engine::Object::DestroyImmediate(modelC);
}

ICharacterView* Character::GetOrCreateFirstView() { return MakeView(true); }
ICharacterView* Character::GetOrCreateSecondView() { return MakeView(false); }

// A character without a view counts as being in first mode.
bool Character::IsViewInFirstMode() const { return view_ ? view_->IsFirstMode() : true; }

void Character::SetDisplayPair(IdPair pair) { SetDisplayPair(pair, std::nullopt, std::nullopt); }

// The view reads the change's reason and the position it came from (where a
// hit came from) while it is told; a plain change carries neither.
void Character::SetDisplayPair(IdPair pair, std::optional<int32_t> mode, std::optional<engine::Vector3> extra) {
  // Stored before the view is called so that it can read them. They stay until the next change,
  // which is why the plain overload passes empty values to clear them.
  displayMode_ = mode;
  displayExtra_ = extra;
  const IdPair old = displayPair_;
  displayPair_ = pair;
  // The view is told even if the pair is equal to the old one; it gets both and can compare.
  if (view_) view_->OnDisplayPairChanged(old, pair);
}

int32_t Character::GetDefaultDisplayId() const {
  std::optional<int32_t> id;
  // Asked only while a battle's cache lives: reading must not create one.
  if (settings::RowOverrideCache::HasInstance()) id = settings::RowOverrideCache::GetInstance().GetDisplayIdOverride();
  // An override wins, then the row's gauge maximum, then 0.
  if (!id) id = characterRow_ ? config::GaugeMaximum(*characterRow_) : 0;
  // Cut to 16 bits: 70000 would come out as 4464 and -1 as 65535.
  return static_cast<int32_t>(static_cast<uint16_t>(*id));
}

// Without a view, points fall back to the view point and the rotation to the aim rotation, while
// the roots and bones below come back empty.
engine::Vector3 Character::GetViewEyePosition() const { return view_ ? view_->GetEyePosition() : viewPoint_; }
engine::Quaternion Character::GetViewEyeRotation() const {
  return view_ ? view_->GetEyeRotation() : aimRotation_;
}

engine::Ref<engine::Transform> Character::GetViewItemRoot() const { return view_ ? view_->GetItemRoot() : nullptr; }
engine::Vector3 Character::GetViewMarkerPoint() const { return view_ ? view_->GetMarkerPoint() : viewPoint_; }
engine::Ref<engine::Transform> Character::GetViewItemRootB() const { return view_ ? view_->GetItemRootB() : nullptr; }
BoneRef Character::GetViewMainBone() const { return view_ ? view_->GetMainBone() : nullptr; }
std::vector<BoneRef> Character::GetViewBones() const { return view_ ? view_->GetBones() : std::vector<BoneRef>{}; }
engine::Vector3 Character::GetViewFocusPoint() const { return view_ ? view_->GetFocusPoint() : viewPoint_; }
void Character::PlayViewHit(int32_t kind, const std::any& a, const std::any& b, const std::any& c) {
  if (view_) view_->PlayHit(kind, a, b, c);
}
void Character::RefreshView() {
  if (view_) view_->Refresh();
}

void Character::NotifyViewA(const std::any& object) {
  if (view_) view_->OnObjectA(object);
}
void Character::NotifyViewB(const std::any& object) {
  if (view_) view_->OnObjectB(object);
}
void Character::PlayViewEffect(const std::any& a, const std::any& b) {
  if (view_) view_->PlayEffect(a, b);
}
void Character::ShowHit(int32_t part, const std::optional<std::pair<engine::Vector3, engine::Vector3>>& ray,
                        engine::Vector3 first, engine::Vector3 second) {
  // A missing ray is passed as an empty any, so the view has to test for a value before it casts.
  PlayViewHit(part, ray ? std::any(*ray) : std::any(), first, second);
}

void Character::PresentFire(int fireMode) {
  if (view_) view_->OnShot(fireMode, false);
}

namespace {
int recentFireMarks = 0;
}

void Character::SetRecentFireMark(float endTime) {
  recentFire_ = true;
  recentFireEnd_ = endTime;
  // A replay sets the mark again on its recorded shots; the count is of the marks the live shots set.
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  // Without a session the mark counts as live.
  if (!session || !session->IsRerunningRecorded()) ++recentFireMarks;
}

// One total for all characters; it only grows.
int Character::GetRecentFireMarksSet() { return recentFireMarks; }

Character::RemoteShotsCallback Character::RemoteShotsHandler() {
  // Add and Remove both take the handler from here, so that the two are bound alike and no handle
  // has to be stored.
  return RemoteShotsCallback::Bind<&Character::ForwardRemoteShots>(*this);
}

void Character::UnsubscribeRemoteShots() {
  if (!shotsSubscribed_) return;
  // Cleared even when the context has already gone, since there is then no event left to be
  // removed from.
  shotsSubscribed_ = false;
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext())
    context->RemoteShots.Remove(RemoteShotsHandler());
}

void Character::ForwardRemoteShots(const net::IBattleMessage* shot, const std::vector<engine::Vector3>* endPoints) {
  // Both pointers may be null, and a shot is then dropped, as it is for a character without a
  // view.
  if (view_ && shot && endPoints) view_->OnNearMiss(shot, *endPoints);
}

void Character::PlayViewPair(int32_t a, int32_t b) {
  if (view_) view_->PlayPair(a, b);
}

// Loads into the banks shared by all characters, not into one of this character's own.
void Character::LoadSoundBank(const std::string& name) { Banks().Load(name); }

// A rope throw (local or another player's) and a state snapshot name the rope by A and its rotation by C.
void Character::Set(battle::prop::SetValueA, const uint32_t& v) {
  // The value is kept as received and cast to signed for the rope call.
  snapshotBits_ = v;
  SetRope(static_cast<int32_t>(v));
  // C comes before A: the rope plane runs through the new rope's end only once the rope is known.
  SetRopeRotation(ropeRotation_);
}
void Character::Set(battle::prop::SetValueB, const int32_t& v) { snapshotInt_ = v; }
void Character::Set(battle::prop::SetValueC, const engine::Quaternion& v) {
  snapshotRotation_ = v;
  SetRopeRotation(v);
}
void Character::Set(battle::prop::SetValueD, const float& v) { snapshotValue_ = v; }

}  // namespace kestrel::character
