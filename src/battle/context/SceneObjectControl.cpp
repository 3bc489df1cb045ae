/*
 * Carries server orders to scene objects and entity events to listeners. ApplyState and Remove
 * both resolve the id through Controllable and do nothing when it yields null; NotifyA and NotifyB
 * share NotifyAll and differ only in the callback they pass.
 */
#include "battle/context/SceneObjectControl.h"

#include <string>

#include "battle/commands/CommandCenter.h"
#include "battle/context/PackedIdRegistry.h"
#include "core/Log.h"
#include "ecs/EntityWorldHost.h"

namespace kestrel::battle {

namespace {
// Uses Find instead of Get and so skips Get's logging: an unknown id and an object of another type
// both come back as null.
IControllableObject* Controllable(ecs::PackedId id) {
  return dynamic_cast<IControllableObject*>(PackedIdRegistry::Find(id));
}
}  // namespace

bool SceneObjectController::ApplyState(ecs::PackedId id, int32_t state, const engine::Vector3& position) {
  if (state < 1 || state > 4) {
    // A peer value out of range: dropped here so the rest of the timeline still runs.
    Log::Error("scene object " + id.ToString() + ": no state " + std::to_string(state));
    return false;
  }
  IControllableObject* object = Controllable(id);
  if (!object) return false;
  // The state is set through the command facade before the object's own step runs; an object
  // without a target still takes the step.
  if (auto* target = object->GetControlTarget()) CommandCenter::SetIntC(target, state);
  switch (state) {
    case 1: object->ApplyReportedPose(); break;
    case 2: object->MoveTo(position); break;
    case 3: object->ApplyStateC(); break;
    // Only state 4 gets here, as the range check has dropped the rest.
    default: object->ApplyStateD(); break;
  }
  return true;
}

void SceneObjectController::Remove(ecs::PackedId id) {
  if (IControllableObject* object = Controllable(id)) object->RemoveControlled();
}

namespace {
template <class F>
void NotifyAll(const ecs::EntityId& entity, F f) {
  // A dead entity is turned away before its component is looked up.
  if (!ecs::EntityWorldHost::IsAlive(entity)) return;
  auto* component = ecs::EntityWorldHost::TryGetComponent<EntityEventListeners>(entity);
  if (!component) return;
  // A listener may remove itself while it is told.
  const std::vector<IEntityEventListener*> listeners = component->listeners;
  for (IEntityEventListener* listener : listeners) {
    if (listener) f(*listener);
  }
}
}  // namespace

void EntityEvents::NotifyA(const ecs::EntityId& entity) {
  NotifyAll(entity, [](IEntityEventListener& l) { l.OnEventA(); });
}
void EntityEvents::NotifyB(const ecs::EntityId& entity) {
  NotifyAll(entity, [](IEntityEventListener& l) { l.OnEventB(); });
}

}  // namespace kestrel::battle
