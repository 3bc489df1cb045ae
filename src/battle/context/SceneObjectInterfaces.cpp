/*
 * Files entries and models under the id they report when added; a later change of that id does not
 * move them.
 */
#include "battle/context/SceneObjectInterfaces.h"

#include "core/Log.h"

namespace kestrel::battle {

bool ThrowableEntryRegistry::Add(std::shared_ptr<ThrowableEntry> entry) {
  if (!entry) {
    Log::Error("ThrowableEntryRegistry: a null entry is not added");
    return false;
  }
  // Read before the entry is moved into the map, as the pointer may be empty by the time the
  // duplicate is logged.
  const ecs::PackedId id = entry->GetObjectId();
  if (!entries_.emplace(id, std::move(entry)).second) {
    Log::ErrorFormat("ThrowableEntryRegistry: object {0} has an entry already", id.ToString());
    return false;
  }
  return true;
}

bool PendingModelRegistry::Add(ISceneObject* model) {
  if (!model) return false;
  const ecs::PackedId id = model->GetId();
  if (!models_.emplace(id, model).second) {
    Log::ErrorFormat("PendingModelRegistry: model {0} is registered already", id.ToString());
    return false;
  }
  return true;
}

}  // namespace kestrel::battle
