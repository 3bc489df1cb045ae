#pragma once
// Level objects watch character bodies through a battle bounds volume in
// place of their box collider: the volume takes the box's place and the box
// stays on the object, disabled, as the volume's shape.

#include "battle/util/BoundsVolume.h"
#include "engine/physics/Collider.h"

namespace kestrel::world {

/// The tag the volume reports bodies by.
inline constexpr const char* kCharacterBodyTag = "CharacterBody";

/// Fits `trigger` to `box`, tags it for character bodies and disables the box.
void MakeBodyTrigger(battle::BoundsVolume& trigger, const engine::Ref<engine::BoxCollider>& box);

}  // namespace kestrel::world
