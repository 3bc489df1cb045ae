#pragma once
// The level's numbered groups (1 to 5) of scene objects that the round flow
// shows and hides together. The groups are the scene's group members
// (render::SceneGroupMember, set in the level), collected by the scene group
// registry; an action runs over the game object of every live member.
// Main thread only.

#include <functional>

#include "engine/GameObject.h"

namespace kestrel::battle {

class SceneObjectGroups {
 public:
  static constexpr int kFirstGroup = 1;
  static constexpr int kLastGroup = 5;

  /// Runs the action over the game objects of the group's live members; nothing for another group.
  static void ForEach(int group, const std::function<void(engine::GameObject&)>& action);
  static void Show(int group);
  static void Hide(int group);
};

}  // namespace kestrel::battle
