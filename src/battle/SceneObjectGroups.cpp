#include "battle/SceneObjectGroups.h"

#include <algorithm>
#include <string>

#include "core/Log.h"

namespace kestrel::battle {

namespace {

bool InRange(int group) { return group >= SceneObjectGroups::kFirstGroup && group <= SceneObjectGroups::kLastGroup; }

}  // namespace

std::array<std::vector<engine::Ref<engine::GameObject>>, SceneObjectGroups::kLastGroup>& SceneObjectGroups::Groups() {
  static std::array<std::vector<engine::Ref<engine::GameObject>>, kLastGroup> groups;
  return groups;
}

bool SceneObjectGroups::Add(int group, const engine::Ref<engine::GameObject>& object) {
  if (!InRange(group) || !object) {
    Log::Error("SceneObjectGroups: no group " + std::to_string(group) + (object ? "" : " or no object"));
    return false;
  }
  auto& list = Groups()[static_cast<size_t>(group - 1)];
  if (std::find(list.begin(), list.end(), object) == list.end()) list.push_back(object);
  return true;
}

void SceneObjectGroups::Remove(int group, const engine::Ref<engine::GameObject>& object) {
  if (!InRange(group)) return;
  auto& list = Groups()[static_cast<size_t>(group - 1)];
  list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

void SceneObjectGroups::ForEach(int group, const std::function<void(engine::GameObject&)>& action) {
  if (!InRange(group)) return;
  auto& list = Groups()[static_cast<size_t>(group - 1)];
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& o) { return !o; }), list.end());
  // A copy: an action may make objects join or leave.
  const auto objects = list;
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

size_t SceneObjectGroups::Count(int group) { return InRange(group) ? Groups()[static_cast<size_t>(group - 1)].size() : 0; }

void SceneObjectGroups::Clear() {
  for (auto& list : Groups()) list.clear();
}

}  // namespace kestrel::battle
