/*
 * Walks the active root objects of a scene and tallies what their hierarchies hold, then turns the
 * tallies into one line of text. Most numbers come from the scene alone, but the floors come from
 * the settings, the cameras depend on the running battle, and the area names come from a config
 * table. A census is therefore a snapshot of the moment Of is called.
 */
#include "world/level/LevelCensus.h"

#include <sstream>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/util/BoundsVolume.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "render/culling/RayCulledRenderer.h"
#include "render/scene/LightmapSet.h"
#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "settings/ConfigText.h"
#include "settings/ThresholdList.h"
#include "world/level/MapAreaVolume.h"
#include "world/level/RegionVolume.h"
#include "world/objects/DestructibleProp.h"

namespace kestrel::world {

namespace {

// Looks for a volume on the collider's own object that refers to this very collider, compared by
// address.
bool TakenByVolume(const engine::Collider& collider) {
  const engine::Ref<engine::GameObject> owner = collider.gameObject();
  if (!owner) return false;
  for (const auto& volume : owner->GetComponents<battle::BoundsVolume>()) {
    if (volume->GetCollider().get() == &collider) return true;
  }
  return false;
}

}  // namespace

LevelCensus LevelCensus::Of(const engine::Scene& scene) {
  LevelCensus c;
  // Read before the scene is checked, so an invalid scene still reports the floors with every
  // count at zero. The stream writes 3.5 as "3.5", where to_string would give "3.500000".
  if (const std::vector<float>* floors = settings::ThresholdList::GetThresholds()) {
    for (float h : *floors) {
      std::ostringstream text;
      text << h;
      c.floors += (c.floors.empty() ? "" : ", ") + text.str();
    }
  }
  if (!scene.IsValid()) return c;
  for (const engine::Ref<engine::GameObject>& root : scene.GetRootGameObjects()) {
    // An inactive root drops everything beneath it.
    if (!root || !root->activeInHierarchy()) continue;
    for (const auto& collider : root->GetComponentsInChildren<engine::Collider>()) {
      if (!collider->enabled()) {
        // A trigger box the level handed to a bounds volume is still the level's trigger.
        if (collider->isTrigger() && TakenByVolume(*collider)) ++c.triggers;
        continue;
      }
      // A character controller is a collider too, so it is tested first; otherwise it would land
      // among the triggers or the solid colliders.
      if (dynamic_cast<const engine::CharacterController*>(collider.get())) {
        ++c.controllers;
      } else if (collider->isTrigger()) {
        ++c.triggers;
      } else {
        ++c.colliders;
      }
    }
    c.bodies += static_cast<int>(root->GetComponentsInChildren<engine::Rigidbody>().size());
    const battle::BattleContext* context = battle::ActiveBattle::GetContext();
    for (const auto& camera : root->GetComponentsInChildren<DestructibleProp>()) {
      // The lookup must return this same object, so a prop whose id is filed for another is left
      // out. Without a running battle the count stays 0.
      if (context && context->FindWorldObject(camera->GetId()) == camera.get()) ++c.cameras;
    }
    for (const auto& slot : root->GetComponentsInChildren<RegionVolume>()) {
      ++c.plateSlots;
      if (slot->IsActive()) ++c.platesUp;
    }
    for (const auto& set : root->GetComponentsInChildren<render::LightmapSet>()) {
      ++c.lightingSets;
      // The set is already counted here, so one without lights still shows up in lightingSets.
      if (!set->lights) continue;
      for (const auto& record : *set->lights)
        if (record.light && record.light->bakingOutput.isBaked) ++c.bakedLights;
    }
    c.culledRenderers += static_cast<int>(root->GetComponentsInChildren<render::RayCulledRenderer>(true).size());
    for (const auto& area : root->GetComponentsInChildren<MapAreaVolume>()) {
      // An area that has not been listed adds neither to the count nor to the names.
      if (!area->IsListed()) continue;
      ++c.mapAreas;
      const std::string name =
          settings::ConfigText::GetNameText(config::ConfigTables::GetConfigTable53().get(), area->GetNameRowId());
      // The separator goes before every name but the first: "Hall" followed by an empty text gives
      // "Hall, unnamed".
      c.areaNames += (c.areaNames.empty() ? "" : ", ") + (name.empty() ? std::string("unnamed") : name);
    }
  }
  return c;
}

LevelCensus LevelCensus::OfScene(const std::string& name) {
  // An unknown name relies on the validity check in Of to end the count early.
  return Of(engine::SceneManager::GetSceneByName(name));
}

std::string LevelCensus::Describe() const {
  // Zero counts are still written out; the floors are the one part whose wording changes when
  // empty.
  return std::to_string(colliders) + " colliders, " + std::to_string(triggers) + " triggers, " +
         std::to_string(bodies) + " bodies, " + std::to_string(controllers) + " character controllers, " + std::to_string(cameras) + " cameras, " +
         std::to_string(plateSlots) + " plate slots (" + std::to_string(platesUp) + " with its plate up), " +
         std::to_string(lightingSets) + " baked lighting set(s) (" + std::to_string(bakedLights) + " light(s) baked), " + std::to_string(mapAreas) + " map area(s) (" + areaNames + "), " + std::to_string(culledRenderers) + " ray-culled renderer(s)" + (floors.empty() ? "; no floors" : "; floors at " + floors + " m");
}

}  // namespace kestrel::world
