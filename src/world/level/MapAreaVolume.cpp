/*
 * Turns an object's collider into a map area known to the main game and the area system. Start
 * fills the zone values, joins the list, then registers the bounds; OnDestroy undoes each of the
 * two only if it took place.
 */
#include "world/level/MapAreaVolume.h"

#include <string>

#include "character/local_agent/AreaSystem.h"
#include "config/ConfigTables.h"
#include "config/tables/TableRules.h"
#include "config/tables/equipment_tables.gen.h"
#include "core/Log.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SerializedFields.h"
#include "engine/physics/Collider.h"

namespace kestrel::world {

namespace {
std::string NameOf(const engine::GameObject* object) {
  return object && !object->name().empty() ? object->name() : MapAreaVolume::kNoName;
}
}  // namespace

void MapAreaVolume::Start() {
  const std::string name = NameOf(gameObject().get());
  if (std::shared_ptr<config::ConfigTable06> table = config::ConfigTables::GetConfigTable06()) {
    const config::ConfigRow06* row = table->GetRow(areaId);
    // An unusable row is only logged: the zone values set in the scene stay, and the area is still
    // listed and registered.
    if (config::IsVolumeRowUsable(row)) {
      zoneValue1 = row->GetColumn2();
      zoneValue2 = row->GetColumn3();
      zoneValue3 = row->GetColumn4();
    } else {
      Log::Warning(name);
    }
    GameMain::GetInstance().AddAreaVolume(this);
    listed_ = true;
  } else {
    // Without the table the area is not listed, yet it still registers below with its scene
    // values.
    Log::Error(name);
  }
  engine::Ref<engine::Collider> collider = gameObject()->GetComponent<engine::Collider>();
  if (!collider) {
    Log::Error(name + kNoCollider);
    return;
  }
  // Copied before the collider is switched off; ContainsPoint tests this copy and no longer needs
  // the collider.
  bounds_ = collider->bounds();
  registration_ = character::AreaSystem::GetInstance().Register(areaId, bounds_, zoneValue1, zoneValue2, zoneValue3, nameId);
  collider->SetEnabled(false);
}

void MapAreaVolume::OnDestroy() {
  if (listed_) GameMain::GetInstance().RemoveAreaVolume(this);
  listed_ = false;
  // 0 means not registered, as when Start found no collider.
  if (registration_) character::AreaSystem::GetInstance().Unregister(registration_);
  registration_ = 0;
}

void RegisterMapAreaVolume() {
  engine::ComponentRegistry::Register<MapAreaVolume>("MapAreaVolume");
  engine::SerializedFields::Of<MapAreaVolume>("MapAreaVolume")
      .Field("areaId", &MapAreaVolume::areaId)
      .Field("zoneValue1", &MapAreaVolume::zoneValue1)
      .Field("zoneValue2", &MapAreaVolume::zoneValue2)
      .Field("zoneValue3", &MapAreaVolume::zoneValue3)
      .Field("nameId", &MapAreaVolume::nameId);
}

}  // namespace kestrel::world
