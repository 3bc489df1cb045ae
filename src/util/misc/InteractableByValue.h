#pragma once
// Gates an entity's button by the float the scripts set on the entity: a
// value above 0 makes an interactable button non-interactable, 0 or less
// makes it interactable again.

#include "ecs/ComponentTypes.h"
#include "ecs/EntityId.h"
#include "ecs/EntitySystem.h"
#include "engine/ui/Selectable.h"

namespace kestrel::util {

class InteractableButton : public ecs::ComponentBase {
 public:
  InteractableButton() {}
  engine::Ref<engine::Selectable> button;
};

class InteractableByValue final : public ecs::EntitySystem<> {
 public:
  /// The button and the script float.
  static const ecs::ComponentBitSet& GetMatcher();
  const ecs::ComponentBitSet& GetAllOfMask() const override { return GetMatcher(); }
  void Execute(ecs::EntityId entity) override;
};

}  // namespace kestrel::util
