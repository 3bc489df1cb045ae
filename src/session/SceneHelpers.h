#pragma once
// Small scene calls the server-data managers offer the scripts.

#include <string>

#include "engine/Object.h"

namespace kestrel::engine {
class GameObject;
}

namespace kestrel::session {

/// Plays the state on the object's animator; nothing without an object or an animator.
void PlayAnimatorState(const engine::Ref<engine::GameObject>& object, const std::string& state);
/// Sets the object's slider to the value; nothing without an object or a slider.
void SetSliderValue(const engine::Ref<engine::GameObject>& object, float value);

}  // namespace kestrel::session
