/*
 * Holds the behaviour of tools that act on scene objects, and registers each kind under its stem
 * so items can be made by it. Launches and companions both start from the physics row that the
 * item's row B names. The operating item owns no weapon: it looks the weapon up through its linked
 * id on each call, and changing that id moves ownership of the weapon. The range indicator and the
 * placed devices take their settings from the item's asset, and placement runs from confirming
 * through attaching to activation and joining the battle.
 */
#include "character/items/SceneToolItems.h"

#include "character/items/LaunchSlots.h"

#include "character/items/MountedObject.h"

#include <cmath>
#include <typeinfo>

#include "battle/BattleContext.h"
#include "battle/audio/BattleAudio.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/RemoteStationModule.h"
#include "character/core/WeaponItem.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "platform/SoundIds.h"
#include "session/AssetProvider.h"
#include "settings/BattleSettings.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {

namespace {

// Null when the item has no row B, when the table is absent or when the table has no such row, so
// callers test one pointer for all three.
const config::PhysicsObjectRow* PhysicsRowOf(const Equipment& item) {
  const config::EquipmentRowB* b = item.GetConfigB();
  auto table = config::ConfigTables::GetPhysicsObjectTable();
  return b && table ? table->GetRow(b->GetPhysicsObjectId()) : nullptr;
}

}  // namespace

// ---- LaunchDataToolItem ----

int32_t LaunchDataToolItem::GetNextLaunchIndex() const {
  if (GetUseCount() == 0) return -1;
  // With slots used, empty, ready the answer is 1; with three used slots it is 3, one past the
  // end, which GetLaunchData then fills by growing the list.
  for (size_t i = 0; i < launches_.size(); ++i) {
    if (!launches_[i] || launches_[i]->IsReady()) return static_cast<int32_t>(i);
  }
  return static_cast<uint8_t>(launches_.size());
}

LaunchData* LaunchDataToolItem::GetLaunchData(int32_t index) {
  return LaunchSlotOf(launches_, *this, kLaunchKind, index, "LaunchDataToolItem",
                      [this](ecs::PackedId id, Character* owner) -> std::unique_ptr<LaunchData> {
                        // Row and team are read when the object is made, at the first ask for its
                        // slot; without an owner the team is 0.
                        return std::make_unique<MountedObject>(id, PhysicsRowOf(*this), owner ? owner->GetTeamId() : 0);
                      });
}

void LaunchDataToolItem::ResetLaunches() {
  for (const std::unique_ptr<LaunchData>& launch : launches_) {
    // Empty slots need no reset, because GetNextLaunchIndex already counts them as free.
    if (launch) battle::CommandCenter::SetStageB(launch.get(), static_cast<int32_t>(LaunchData::kReadyStage));
  }
}

// ---- SubItemToolItem ----

SubItemToolItem::SubItemToolItem(int32_t itemConfigId, Character* owner, bool second)
    : Equipment(itemConfigId, owner), second_(second) {}

Equipment* MakeCompanion(Equipment& item, std::unique_ptr<Equipment>& kept, const char* who, bool required) {
  const config::PhysicsObjectRow* physics = PhysicsRowOf(item);
  // The optional case must be settled before the missing-row check below, or an item that simply
  // has no companion would be logged as an error.
  if (!required && (!physics || physics->GetColumn6() == 0)) return nullptr;
  if (!physics) {
    Log::ErrorFormat("{0}: equipment {1} has no physics object row; no companion", who, item.GetEquipmentId());
    return nullptr;
  }
  const int32_t equipmentId = physics->GetColumn6();
  Character* owner = item.GetOwner();
  Equipment* companion = nullptr;
  // Whatever item the owner has in that slot is taken; its equipment id is not compared with the
  // one asked for.
  if (owner) companion = owner->GetItem(Character::GetSlotIdOfEquipment(equipmentId));
  if (!companion) {
    std::unique_ptr<Equipment> made = ItemClasses::Create(equipmentId, 0, owner);
    // The raw pointer is taken before ownership moves to the owner or to the caller's holder, so
    // it stays usable as the result after either move.
    companion = made.get();
    if (owner && made) {
      owner->Adopt(std::move(made));
    } else {
      kept = std::move(made);
    }
  }
  return companion;
}

void SubItemToolItem::Prepare() {
  Equipment::Prepare();
  Equipment* companion = MakeCompanion(*this, ownCompanion_, "SubItemToolItem");
  // Without a companion the existing link is left as it was.
  if (!companion) return;
  if (second_) {
    SetSecondLinkedItem(companion);
  } else {
    SetLinkedItem(companion);
  }
}

// ---- OperatorItem ----

IOperableObject* OperatorItem::GetOperableView() const {
  // Looked up by id on every call and never cached, so an object the battle stops tracking reads
  // as none from then on.
  return RemoteObjectLinkModule::FindOperable(GetLinkedObjectId());
}

MountedWeaponItem* OperatorItem::GetViewComponent() const {
  IOperableObject* view = GetOperableView();
  // A handler that is some other class of equipment gives null here, the same as no handler.
  return view ? dynamic_cast<MountedWeaponItem*>(view->GetOperationHandler()) : nullptr;
}

std::string OperatorItem::GetTextA() const {
  MountedWeaponItem* h = GetViewComponent();
  return h ? h->GetTextA() : std::string();
}
std::string OperatorItem::GetTextB() const {
  MountedWeaponItem* h = GetViewComponent();
  return h ? h->GetTextB() : std::string();
}
std::string OperatorItem::GetTextC() const {
  MountedWeaponItem* h = GetViewComponent();
  return h ? h->GetTextC() : std::string();
}
std::string OperatorItem::GetTextD() const {
  MountedWeaponItem* h = GetViewComponent();
  return h ? h->GetTextD() : std::string();
}

float OperatorItem::GetTuningB() const {
  MountedWeaponItem* h = GetViewComponent();
  // The fallback is this item's own default tuning, so the answer is usable while nothing is
  // linked.
  return h ? h->GetDefaultTuningB() : GetDefaultTuningB();
}

float OperatorItem::GetFieldOfView() const {
  MountedWeaponItem* h = GetViewComponent();
  return h ? h->GetDefaultFieldOfView() : GetDefaultFieldOfView();
}

uint32_t OperatorItem::GetSoundIdA() const {
  MountedWeaponItem* h = GetViewComponent();
  const uint32_t id = h ? h->GetSoundIdA() : 0;
  // Two cases end in id 0 and share this fallback: no mounted weapon, and a weapon that has no
  // sound of its own.
  return id != 0 ? id : platform::SoundEventIds::Get(1);
}

uint32_t OperatorItem::GetSoundIdB() const {
  MountedWeaponItem* h = GetViewComponent();
  const uint32_t id = h ? h->GetSoundIdB() : 0;
  return id != 0 ? id : platform::SoundEventIds::Get(1);
}

engine::Vector3 OperatorItem::GetAnchorPosition() const {
  MountedWeaponItem* h = GetViewComponent();
  return h ? h->GetAnchorPosition() : engine::Vector3{};
}

const config::WeaponRow* OperatorItem::GetWeaponRow() const {
  MountedWeaponItem* h = GetViewComponent();
  return h ? h->GetWeaponRow() : nullptr;
}

bool OperatorItem::IsColumn87Off() const {
  MountedWeaponItem* h = GetViewComponent();
  // The row is tested before the column is asked for, so a weapon without a row answers false.
  return h && h->GetWeaponRow() && h->IsColumn87Off();
}

IWeaponView* OperatorItem::GetWeaponView() const {
  MountedWeaponItem* h = GetViewComponent();
  return h ? h->GetWeaponView() : nullptr;
}

void OperatorItem::ConsumeRound() {
  if (MountedWeaponItem* h = GetViewComponent()) h->ConsumeRound();
}

namespace {
OperatorItem::HandOvers& HandOverCounts() {
  // One set of counts shared by all operating items for the life of the process; GetHandOvers
  // returns a copy, so callers cannot change it.
  static OperatorItem::HandOvers counts;
  return counts;
}
}  // namespace

OperatorItem::HandOvers OperatorItem::GetHandOvers() { return HandOverCounts(); }

// The link and the owner belong to the base classes and are still intact here, which Detach needs
// to find the weapon and check who holds it.
OperatorItem::~OperatorItem() { Detach(); }

void OperatorItem::Set(battle::prop::SetLinkedObject tag, const ecs::PackedId& id) {
  // Setting the same id again must not let the weapon go and take it back, which would also raise
  // both counts.
  if (id == GetLinkedObjectId()) return;
  // Detach finds the weapon through the stored id, so it has to run before the new id is stored,
  // and Attach after. Going from gun A to gun B lets A go, stores B, then takes B.
  Detach();
  Row60Item::Set(tag, id);
  if (GetOwner()) Attach();
}

void OperatorItem::Attach() {
  MountedWeaponItem* h = GetViewComponent();
  if (!h) return;
  h->TransferOwner(GetOwner(), GetSlotId());
  if (GetOwner()) ++HandOverCounts().taken;
}

void OperatorItem::Detach() {
  MountedWeaponItem* h = GetViewComponent();
  // If another character has taken the weapon since, its owner differs from ours and it is left
  // alone, so a late unlink cannot pull it out of that character's hands.
  if (!h || !GetOwner() || h->GetOwner() != GetOwner()) return;
  h->TransferOwner(nullptr, 255);
  ++HandOverCounts().letGo;
}

void OperatorItem::RefreshTarget() {
  RefreshView();
  IOperableObject* view = GetOperableView();
  // The interface pointer alone does not tell whether the engine object behind it still lives, so
  // that object is checked before its handler is used.
  if (!view || !engine::IsAlive(dynamic_cast<engine::Object*>(view))) return;
  // Any equipment handler is released here, not just a mounted weapon as in the queries above.
  if (Equipment* handler = view->GetOperationHandler()) handler->ReleaseItem();
}

// ---- RangeIndicatorItem ----

RangeIndicatorItem::~RangeIndicatorItem() {
  // The indicator hangs under a shared scene root and not under this item, so it would stay in the
  // scene if it were not destroyed here.
  if (engine::IsAlive(indicator_.get())) engine::Object::Destroy(indicator_.get());
}

const settings::PlacedDeviceAsset* RangeIndicatorItem::GetRangeSettings() const {
  if (!GetAsset()) {
    Log::ErrorFormat("RangeIndicatorItem: equipment {0} has no settings", GetEquipmentId());
    return nullptr;
  }
  // The pointer cast turns settings of another class into null, where GetKindSettings below uses a
  // reference cast that throws.
  return dynamic_cast<const settings::PlacedDeviceAsset*>(GetAsset().get());
}

const settings::PlacedDeviceAsset* RangeIndicatorItem::GetKindSettings() const {
  engine::Object* asset = GetAsset().get();
  return asset ? &dynamic_cast<const settings::PlacedDeviceAsset&>(*asset) : nullptr;
}

void RangeIndicatorItem::ShowRange(const engine::Vector3& target, const engine::Quaternion& rotation) {
  const settings::PlacedDeviceAsset* range = GetRangeSettings();
  Character* owner = GetOwner();
  if (!range || !owner) return;
  // The scene can destroy the indicator while this reference remains, so life is tested, not just
  // null. Clearing the reference first leaves it empty if the prefab cannot be loaded, and the
  // next call tries again.
  if (!engine::IsAlive(indicator_.get())) {
    indicator_ = {};
    const std::string& path = settings::BattleSettings::GetInstance().CharacterCore.RemoteItems.RangeIndicatorPrefab;
    auto& assets = session::AssetProvider::GetInstance();
    engine::Ref<engine::GameObject> prefab = assets.HasSource() ? assets.Load<engine::GameObject>(path) : nullptr;
    if (!prefab) return;
    // The root is found by name so that all indicators share one; it is made when the scene has
    // none.
    engine::Ref<engine::GameObject> root = engine::GameObject::Find(kIndicatorRoot);
    if (!root) root = engine::GameObject::Create(kIndicatorRoot);
    indicator_ = engine::Object::Instantiate(prefab, root->transform(), true);
    if (!indicator_) return;
    indicator_->SetName(kIndicatorPrefix + std::to_string(GetEquipmentId()));
  }
  const engine::Vector3 origin = owner->GetPosition();
  const engine::Vector3 d = target - origin;
  const engine::Vector3 size = range->Bounds.Size + engine::Vector3{0.1f, 0.1f, 0.1f};
  const float distance = d.magnitude();
  const float length = distance + size.z / 2 + 0.3f;
  // A target at the owner's own position has no direction; the zero vector avoids a division by
  // zero and leaves the indicator centred on the owner.
  const engine::Vector3 direction = distance > 0 ? d / distance : engine::Vector3{};
  engine::Ref<engine::Transform> t = indicator_->transform();
  // The centre is set so that the box starts 0.15 behind the owner. With a target 10 away and a
  // settings box 1 deep, size.z is 1.1 and length 10 + 0.55 + 0.3 = 10.85; the centre lies at
  // 5.275, so a centred prefab of unit length spans -0.15 to 10.7. The rotation is the caller's
  // and must point along the same line.
  t->SetPositionAndRotation(origin + direction * (length / 2 - 0.15f), rotation);
  t->SetLocalScale({size.x, size.y, length});
  indicator_->SetActive(true);
}

void RangeIndicatorItem::ApplyRange() {
  if (IItemView* view = GetView()) view->ApplyRange();
}

// ---- PlacedDeviceItem ----

const settings::PlacedDeviceAsset* PlacedDeviceItem::GetKindSettings() const {
  engine::Object* asset = GetAsset().get();
  if (!asset) {
    Log::ErrorFormat("PlacedDeviceItem: equipment {0} has no settings", GetEquipmentId());
    return nullptr;
  }
  return &dynamic_cast<const settings::PlacedDeviceAsset&>(*asset);
}

void PlacedDeviceItem::AddPlaced(IPlaceableObject* object) {
  if (!object) return;
  object->SetState(0);
  AddPlacedObject(&dynamic_cast<IPlacedDeviceObject&>(*object));
}

void PlacedDeviceItem::OnPlaced(IPlaceableObject* placed, const std::vector<ecs::PackedId>& ids,
                                std::optional<ecs::PackedId> attachId) {
  // Checked first because the reference cast below needs a real object.
  if (!placed) return;
  ConfirmPlacement(placed);
  IPlacedDeviceObject& object = dynamic_cast<IPlacedDeviceObject&>(*placed);
  if (attachId) {
    const uint32_t kind = PackedIdUtil::GetKind(attachId->ToUInt64());
    // An attach id of kind 21 is kept even when the array has entries. One of kind 5 with ids X
    // and Y attaches to X; with an empty array it is logged, the target stays unchanged and the
    // steps below still run.
    if (kind == kAttachKindA || kind == kAttachKindB) {
      object.SetAttachTarget(attachId);
    } else if (!ids.empty()) {
      object.SetAttachTarget(ids.front());
    } else {
      Log::ErrorFormat("PlacedDeviceItem: object {0} has nothing to attach to for id {1} of kind {2}",
                       object.GetId().ToString(), attachId->ToString(), kind);
    }
  } else {
    Log::ErrorFormat("PlacedDeviceItem: object {0} was placed without an attach id", object.GetId().ToString());
  }
  // An object already in state 2 is not activated a second time, though its sound and interaction
  // still follow.
  if (object.GetState() != 2) object.Activate();
  engine::Ref<engine::Transform> t = object.GetTransform();
  // The sound needs a game object to play at, so an object without a transform is placed silently.
  if (t && t->gameObject()) battle::BattleAudio::PlayGroup(GetEquipmentId(), 1, true, t->gameObject());
  // Without an active battle there is nothing to join, and the placement still stands.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->AddInteraction(&object);
}

// ---- stems ----

void RegisterSceneToolItemKinds() {
  RegisterPlainKind("LaunchDataTool", &MakeItemOfKind<LaunchDataToolItem>);
  RegisterPlainKind("SubItemTool", &MakeItemOfKind<SubItemToolItem>);
  RegisterPlainKind("SubItemToolB", &MakeItemOfKind<SecondSubItemToolItem>);
  RegisterPlainKind("Operator", &MakeItemOfKind<OperatorItem>);
  {
    // Another player's operate item takes it onto the map's guns and off again.
    ItemClass c = *ItemClasses::Find("Operator");
    c.MakeRemote = [](RemoteCharacterAgent& owner, Equipment& item) -> std::unique_ptr<RemoteEquipmentModule> {
      return std::make_unique<RemoteStationModule>(owner, item);
    };
    // The changed copy goes back under the same stem. The plain registration of that stem must
    // come before this block, since the result of Find is dereferenced without a null test.
    ItemClasses::Register(std::move(c));
  }
  RegisterPlainKind("RangeIndicator", &MakeItemOfKind<RangeIndicatorItem>);
  RegisterPlainKind("PlacedDevice", &MakeItemOfKind<PlacedDeviceItem>);
}

}  // namespace kestrel::character
