#pragma once
// Instantiated objects kept for reuse by key: a scene item's view model goes
// back here when the item leaves the world and comes out again when it
// returns. Parked objects sit under the pool's own inactive object, which
// hides them; they keep their own active flag. Main thread only.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel::world {

class GameObjectPool final : public engine::Behaviour {
 public:
  static constexpr const char* kObjectName = "GameObjectPool";
  using Factory = std::function<engine::Ref<engine::GameObject>()>;

  /// A parked object of the key (detached, world position kept), else a new
  /// copy of what the factory returns (untracked until released). Null, logged,
  /// when the factory gives nothing to copy.
  static engine::Ref<engine::GameObject> Get(int32_t key, const Factory& factory);
  /// Parks the object under the inactive pool object on its key's stack; without a pool nothing.
  static void Release(int32_t key, const engine::Ref<engine::GameObject>& object);
  static engine::Ref<GameObjectPool> Instance() { return instance_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<GameObjectPool> instance_;
  std::unordered_map<int32_t, std::vector<engine::Ref<engine::GameObject>>> pools_;
};

}  // namespace kestrel::world
