#pragma once
// The entity component that puts a presentation object's component into the
// entity world: a view's own entity carries it so that entity systems reach
// the view's engine side.

#include <utility>

#include "ecs/ComponentTypes.h"
#include "engine/Component.h"

namespace kestrel::settings {

struct ViewObjectComponent : ecs::ComponentBase {
  explicit ViewObjectComponent(engine::Ref<engine::Component> view) : View(std::move(view)), Enabled(true) {}
  engine::Ref<engine::Component> View;
  bool Enabled;
};

}  // namespace kestrel::settings
