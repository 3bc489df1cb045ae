#pragma once
// The entity components a character puts on its emitter and secondary
// entities: a follow component that keeps a named scene object in step with
// the character (its system makes the object and keeps it here), the
// emitter's 12-byte value, and a watch component over the character's weight.

#include <functional>
#include <string>
#include <utility>

#include "ecs/ComponentTypes.h"
#include "engine/GameObject.h"
#include "engine/Vector.h"

namespace kestrel::character {

struct CharacterFollowComponent : ecs::ComponentBase {
  CharacterFollowComponent(std::string name, std::function<bool(uint64_t)> condition,
                           std::function<engine::Vector3()> value)
      : ObjectName(std::move(name)), Condition(std::move(condition)), Value(std::move(value)) {}
  std::string ObjectName;
  std::function<bool(uint64_t)> Condition;
  std::function<engine::Vector3()> Value;
  /// The object the follow system keeps in step; none until it makes one.
  engine::Ref<engine::GameObject> Object;
};

struct CharacterEmitterValue {
  float Values[3] = {0, 0, 0};
};

struct CharacterWatchComponent : ecs::ComponentBase {
  explicit CharacterWatchComponent(std::function<float()> value) : Value(std::move(value)) {}
  float LastValue = 1;
  std::function<float()> Value;
};

}  // namespace kestrel::character
