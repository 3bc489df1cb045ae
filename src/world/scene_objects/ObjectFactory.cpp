/*
 * Turns a kind number into a concrete scene object through one table that pairs each kind with a
 * constructor. The makers pass through a row check before anything is constructed, so a refused id
 * leaves no object in SceneObjectStore. Make also places the object, while MakeUnplaced leaves id
 * and pose to its caller. CreateForOwner works out config id and team from the owning character,
 * then goes through Create, except for slot devices, which the item already holds and which are
 * just spawned.
 */
#include "world/scene_objects/ObjectFactory.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "battle/context/SceneObjectFactory.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "world/level/MountVolume.h"
#include "world/scene_objects/CarriedObjects.h"
#include "world/scene_objects/Devices.h"
#include "world/scene_objects/PlacedDevices.h"
#include "world/scene_objects/Projectiles.h"
#include "world/scene_objects/SceneHelpers.h"
#include "world/scene_objects/SupplyBoxes.h"
#include "world/scene_objects/ThrownObjects.h"
#include "world/scene_objects/VolumeSensor.h"
#include "world/scene_objects/ZoneCharges.h"

namespace kestrel::world {

namespace {
using Constructor = std::function<std::unique_ptr<battle::IWorldObject>(ecs::PackedId, int32_t, int32_t)>;
// `thrown` decides whether the config id must also have a throwable row before `make` may run.
struct Entry {
  uint32_t kind;
  bool thrown;
  Constructor make;
};

// The lambda captures nothing; T is fixed per instantiation, so each class in the table needs a
// constructor taking id, config id and team in that order.
template <class T>
Constructor Make() {
  return [](ecs::PackedId id, int32_t configId, int32_t team) { return std::make_unique<T>(id, configId, team); };
}

// Built on first use and constant afterwards, so the Entry pointers that Find returns stay valid.
// Kinds 16 and 25 share one class. Kind 15, the slot device, has no entry, so HasKind is false for
// it.
const std::vector<Entry>& Table() {
  static const std::vector<Entry> table{
      {27, true, Make<ZoneChargeWrapper>()}, {17, true, Make<HeldThrowable>()},
      {18, true, Make<HelperThrowable>()},   {20, true, Make<ImpactThrowable>()},
      {26, true, Make<LandingThrowable>()},  {29, false, Make<ZoneDeviceWrapper>()},
      {7, false, Make<StatusDevice>()},
      {8, false, Make<AnchoredDevice>()},    {14, false, Make<SupplyBoxWrapper>()},
      {24, false, Make<PlacedDeviceWrapper>()},
      {31, true, Make<LinkedThrowable>()},
      {32, false, Make<AreaDevice>()},       {30, true, Make<TriggerThrowable>()},
      {33, true, Make<AlignedThrowableWrapper>()}, {35, true, Make<ModeThrowable>()},
      {23, false, Make<LinearProjectile>()}, {37, true, Make<StickyObjectWrapper>()},
      {16, false, Make<CarriedObject>()},    {25, false, Make<CarriedObject>()},
  };
  return table;
}

int& SlotDeviceCount() {
  static int count = 0;
  return count;
}

const Entry* Find(uint32_t kind) {
  for (const Entry& e : Table()) {
    if (e.kind == kind) return &e;
  }
  return nullptr;
}
// The kind's entry when the physics object (and a thrown kind's throwable) has its row.
const Entry* EntryWithRows(uint32_t kind, int32_t configId, const std::string& what) {
  // An unknown kind returns null without a log here; Create logs it beforehand, while the makers
  // handed out by Install stay silent.
  const Entry* entry = Find(kind);
  if (!entry) return nullptr;
  auto objects = config::ConfigTables::GetPhysicsObjectTable();
  if (!objects || !objects->GetRow(configId)) {
    Log::ErrorFormat("ObjectFactory: object {0} names physics object {1}, which has no row", what, configId);
    return nullptr;
  }
  auto throwables = config::ConfigTables::GetThrowableTable();
  // Kind 17 with config id 40 needs row 40 in both tables; kind 7 with the same id needs just the
  // physics row.
  if (entry->thrown && (!throwables || !throwables->GetRow(configId))) {
    Log::ErrorFormat("ObjectFactory: thrown object {0} names throwable {1}, which has no row", what, configId);
    return nullptr;
  }
  return entry;
}
}  // namespace

bool ObjectFactory::HasKind(uint32_t kind) { return Find(kind) != nullptr; }

battle::IWorldObject* ObjectFactory::Make(ecs::PackedId id, const engine::Vector3& position,
                                          const engine::Quaternion& rotation, int32_t configId, int32_t teamId) {
  const Entry* entry = EntryWithRows(PackedIdUtil::GetKind(id.value), configId, id.ToString());
  if (!entry) return nullptr;
  // The store takes ownership before Init runs, so callers get a plain pointer they must not
  // delete.
  battle::IWorldObject* object = SceneObjectStore::Keep(entry->make(id, configId, teamId));
  object->Init(position, rotation);
  return object;
}

// A negative kind wraps to a large unsigned number (-1 becomes 4294967295), matches no entry and
// gives null.
battle::IWorldObject* ObjectFactory::MakeUnplaced(int kind, int32_t configId, int32_t teamId) {
  const Entry* entry = EntryWithRows(static_cast<uint32_t>(kind), configId, "of kind " + std::to_string(kind));
  return entry ? SceneObjectStore::Keep(entry->make(ecs::PackedId(), configId, teamId)) : nullptr;
}

battle::IWorldObject* ObjectFactory::Create(ecs::PackedId id, const engine::Vector3& position,
                                            const engine::Quaternion& rotation, int32_t configId, int32_t teamId) {
  if (!HasKind(PackedIdUtil::GetKind(id.value))) {
    Log::ErrorFormat("ObjectFactory: no scene object of kind {0} for id {1}", PackedIdUtil::GetKind(id.value),
                     id.ToString());
    return nullptr;
  }
  return Make(id, position, rotation, configId, teamId);
}

battle::IWorldObject* ObjectFactory::CreateForOwner(battle::BattleSession* session, ecs::PackedId id,
                                                    const engine::Vector3& position,
                                                    const engine::Quaternion& rotation) {
  // The low 8 bits of the owner field are the player: an owner of 0x0103 gives player 3.
  const int player = static_cast<int>(PackedIdUtil::GetOwner(id.value) & 0xFF);
  const uint32_t itemId = PackedIdUtil::GetSlot(id.value);
  // A null session, an unknown player or a character of another class all end as a null owner, so
  // the one item test below covers them.
  auto* owner = session ? dynamic_cast<character::Character*>(session->FindCharacter(player)) : nullptr;
  character::Equipment* item = owner ? owner->GetItem(static_cast<uint16_t>(itemId)) : nullptr;
  if (!item) {
    Log::ErrorFormat("ObjectFactory: player {0} holds no item {1} for object {2}", player, itemId, id.ToString());
    return nullptr;
  }
  // This must come before Create, which would reject kind 15 as unknown. The null returned here
  // covers both a spawned and a refused device, so a caller cannot tell them apart from the
  // result.
  if (PackedIdUtil::GetKind(id.value) == kSlotDeviceKind) {
    SpawnSlotDevice(*item, id, position, rotation);
    return nullptr;
  }
  const config::EquipmentRowB* rowB = item->GetConfigB();
  // The team in the spawn info wins over the character's own. Without a second config row the
  // config id is 0, which still has to pass the row check.
  const int32_t team = owner->GetSpawnInfo() ? owner->GetSpawnInfo()->GetTeamId() : owner->GetTeamId();
  return Create(id, position, rotation, rowB ? rowB->GetPhysicsObjectId() : 0, team);
}

bool ObjectFactory::SpawnSlotDevice(character::Equipment& item, ecs::PackedId id, const engine::Vector3& position,
                                    const engine::Quaternion& rotation) {
  // Bits 16 to 23 pick the device among the item's spawn data: low 32 bits of 0x00020005 mean item
  // 5, device index 2.
  const auto index = static_cast<int32_t>((id.value >> 16) & 0xFF);
  auto* device = dynamic_cast<ViewedSceneObject*>(item.GetSpawnData(index));
  // The whole id must match, not just the index, so an id that differs in any other bit spawns
  // nothing.
  if (!device || device->GetId() != id) {
    Log::ErrorFormat("ObjectFactory: item {0} places no device {1} in its slot {2}", item.GetEquipmentId(),
                     id.ToString(), index);
    return false;
  }
  // A list may name a device already out: it stays where it is.
  if (device->IsSpawned()) return true;
  device->Spawn(position, rotation);
  // Counted after the already-spawned exit, so a repeated request for the same device adds
  // nothing.
  ++SlotDeviceCount();
  // A sensor sits on the level's volume it was put on.
  if (auto* sensor = dynamic_cast<VolumeSensor*>(device)) sensor->SetMountVolume(MountVolume::FindAt(position));
  return true;
}

int ObjectFactory::SlotDevicesSpawned() { return SlotDeviceCount(); }

void ObjectFactory::Install() {
  battle::SceneObjectFactory::SetMaker(&ObjectFactory::Make);
  battle::SceneObjectFactory::SetUnplacedMaker(&ObjectFactory::MakeUnplaced);
}

}  // namespace kestrel::world
