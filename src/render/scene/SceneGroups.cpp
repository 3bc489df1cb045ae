/*
 * Keeps scene members in lists by group id and lets callers run an action on a group. The registry
 * is created by the first add and counts the members; waking adds one, destruction releases one.
 */
#include "render/scene/SceneGroups.h"

#include <map>
#include <memory>

#include "core/Log.h"

namespace kestrel::render {

namespace {
struct Registry {
  std::map<int32_t, SceneGroupRegistry::Members> groups;
  int references = 0;
};
std::unique_ptr<Registry>& Slot() {
  static std::unique_ptr<Registry> registry;
  return registry;
}
}  // namespace

void SceneGroupMember::Register() {
  if (registered_) return;
  // Set before the call, so repeated calls count this member once.
  registered_ = true;
  SceneGroupRegistry::Add(*this);
}

void SceneGroupMember::Unregister() {
  if (!registered_) return;
  registered_ = false;
  SceneGroupRegistry::Release(*this);
}

void SceneGroupRegistry::Add(SceneGroupMember& member) {
  if (!Slot()) Slot() = std::make_unique<Registry>();
  Slot()->references += 1;
  Slot()->groups[member.groupId].push_back(engine::Ref<SceneGroupMember>(&member));
}

void SceneGroupRegistry::Release(SceneGroupMember& member) {
  if (!Slot()) {
    Log::Error("SceneGroupRegistry: a release of group " + std::to_string(member.groupId) +
               " without a registry is ignored");
    return;
  }
  // Only the count changes here: after two joins and one release it is 1 and both references
  // remain listed; the second release drops all groups.
  if (--Slot()->references <= 0) Slot().reset();
}

const SceneGroupRegistry::Members* SceneGroupRegistry::Find(int32_t groupId) {
  if (!Slot()) return nullptr;
  auto it = Slot()->groups.find(groupId);
  return it == Slot()->groups.end() ? nullptr : &it->second;
}

void SceneGroupRegistry::ForEach(int32_t groupId, const std::function<void(SceneGroupMember&)>& action) {
  const Members* members = Find(groupId);
  if (!members) return;
  const Members copy = *members;  // an action may register or release members
  for (const engine::Ref<SceneGroupMember>& m : copy) {
    // Tested at each step, since an earlier action may have destroyed this member.
    if (SceneGroupMember* live = m.get()) action(*live);
  }
}

bool SceneGroupRegistry::Exists() { return Slot() != nullptr; }

}  // namespace kestrel::render
