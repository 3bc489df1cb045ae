/*
 * Keeps two lists: plain pointers in the order they are updated, and owning pointers for the
 * adopted objects alone. An object that was only registered belongs to its maker, who must
 * unregister it before destroying it.
 */
#include "battle/requests/BattleObjectPool.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/Time.h"

namespace kestrel::battle {

bool BattleObjectPool::Register(IFrameObject* object) {
  if (!object) {
    Log::Error("BattleObjectPool: a null object is not registered");
    return false;
  }
  if (IsRegistered(object)) return false;
  objects_.push_back(object);
  return true;
}

IFrameObject* BattleObjectPool::Adopt(std::unique_ptr<IFrameObject> object) {
  IFrameObject* raw = object.get();
  if (!raw) return nullptr;
  Register(raw);
  owned_.push_back(std::move(object));
  return raw;
}

bool BattleObjectPool::Unregister(IFrameObject* object) {
  auto it = std::find(objects_.begin(), objects_.end(), object);
  if (it == objects_.end()) return false;
  objects_.erase(it);
  return true;
}

bool BattleObjectPool::IsRegistered(const IFrameObject* object) const {
  return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

void BattleObjectPool::UpdateAll(float deltaTime) {
  // An update may register or unregister objects: walk a copy, skip the ones gone.
  walk_.assign(objects_.begin(), objects_.end());
  for (IFrameObject* object : walk_) {
    // An object registered during the walk is not in the copy, so its first update comes with the
    // next walk.
    if (IsRegistered(object)) object->UpdateFrame(deltaTime);
  }
  walk_.clear();
}

void BattleObjectPool::Update() { UpdateAll(engine::Time::deltaTime()); }

void BattleObjectPool::OnRelease() {
  // The plain pointers go first, so a destructor run by the next line that calls Unregister finds
  // nothing and gets false.
  objects_.clear();
  owned_.clear();
  BattleSingleton::OnRelease();
}

}  // namespace kestrel::battle
