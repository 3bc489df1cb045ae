#pragma once
// The level's numbered groups (1 to 5) of scene objects that the round flow
// shows and hides together. Scene objects join a group when they start and
// leave it when they go; an action runs over every live object of a group.
// Main thread only.

#include <array>
#include <functional>
#include <vector>

#include "engine/GameObject.h"

namespace kestrel::battle {

class SceneObjectGroups {
 public:
  static constexpr int kFirstGroup = 1;
  static constexpr int kLastGroup = 5;

  /// False (logged) for a group outside 1 to 5 or a null object; an object joins a group once.
  static bool Add(int group, const engine::Ref<engine::GameObject>& object);
  static void Remove(int group, const engine::Ref<engine::GameObject>& object);
  /// Runs the action over the group's live objects (destroyed ones are dropped); nothing for another group.
  static void ForEach(int group, const std::function<void(engine::GameObject&)>& action);
  static void Show(int group);
  static void Hide(int group);
  static size_t Count(int group);
  static void Clear();

 private:
  static std::array<std::vector<engine::Ref<engine::GameObject>>, kLastGroup>& Groups();
};

}  // namespace kestrel::battle
