/*
 * Calls SetInteractable only when the button's state disagrees with the entity's value, so
 * repeated runs with an unchanged value do nothing.
 */
#include "util/misc/InteractableByValue.h"

#include "ecs/EntityWorldHost.h"
#include "ecs/ScriptFloat.h"

namespace kestrel::util {

const ecs::ComponentBitSet& InteractableByValue::GetMatcher() {
  return ecs::ComponentTypeRegistry::GetMask<InteractableButton, ecs::ScriptFloat>();
}

void InteractableByValue::Execute(ecs::EntityId entity) {
  InteractableButton* holder = ecs::EntityWorldHost::TryGetComponent<InteractableButton>(entity);
  bool exists = false;
  const ecs::ScriptFloat& value = ecs::EntityWorldHost::TryGetComponentValue<ecs::ScriptFloat>(entity, exists);
  // The value is read only past this test, once exists has confirmed it.
  if (!holder || !holder->button || !exists) return;
  engine::Selectable& button = *holder->button;
  // A NaN fails both comparisons and leaves the button as it is.
  if (button.interactable() && value.value > 0) {
    button.SetInteractable(false);
  } else if (!button.interactable() && value.value <= 0) {
    button.SetInteractable(true);
  }
}

}  // namespace kestrel::util
