#pragma once
// What the two unit control views and the spectate panel share: their
// buttons made over prefab children, the unit a side object drives, and the
// look pad's frame written into the input state. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "ecs/PackedId.h"
#include "engine/GameObject.h"

namespace kestrel::ui {

class HudButton;
class TouchPad;

/// The button over the child at `path`, in state 0 re-applied; a missing child raises the binding error.
std::unique_ptr<HudButton> MakeHudButton(const engine::Ref<engine::Transform>& parent, const char* path,
                                         const engine::Ref<engine::GameObject>& userData = nullptr);

/// The unit driven by the side of a unit-alert side code (0 team 1's side object, 1 team 2's); none for
/// another code or a missing side object.
std::optional<ecs::PackedId> DrivenUnitOfSide(int sideCode);

/// The name of a named map area (ConfigTable53); none for an id without a row.
std::optional<std::string> AreaNameOf(int32_t areaId);

/// The pad's largest delta, press point (none without a touch) and tap pulse, then the input's apply step.
void WriteLookInput(TouchPad& pad);

}  // namespace kestrel::ui
