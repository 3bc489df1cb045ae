/*
 * Sets whole groups of scene objects active or inactive: Show and Hide hand ForEach a small
 * action, and ForEach gathers the group's objects before running it.
 */
#include "battle/SceneObjectGroups.h"

#include <vector>

#include "render/scene/SceneGroups.h"

namespace kestrel::battle {

void SceneObjectGroups::ForEach(int group, const std::function<void(engine::GameObject&)>& action) {
  // Calling an empty std::function would throw, so it is turned away here along with groups such
  // as 0 or 6.
  if (group < kFirstGroup || group > kLastGroup || !action) return;
  // Collected first: showing an object wakes members below it, which join the registry's lists.
  std::vector<engine::Ref<engine::GameObject>> objects;
  render::SceneGroupRegistry::ForEach(group, [&objects](render::SceneGroupMember& member) {
    if (engine::Ref<engine::GameObject> object = member.gameObject()) objects.push_back(object);
  });
  for (const auto& object : objects) {
    if (object) action(*object);
  }
}

void SceneObjectGroups::Show(int group) {
  ForEach(group, [](engine::GameObject& o) { o.SetActive(true); });
}

void SceneObjectGroups::Hide(int group) {
  ForEach(group, [](engine::GameObject& o) { o.SetActive(false); });
}

}  // namespace kestrel::battle
