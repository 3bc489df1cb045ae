#include "battle/context/SceneObjectKinds.h"

namespace kestrel::battle {

namespace {
using Table = std::map<uint64_t, engine::Ref<engine::Object>>;
std::map<int, Table>& Tables() {
  static std::map<int, Table> tables;
  return tables;
}
}  // namespace

void SceneObjectKinds::Add(int kind, ecs::PackedId id, engine::Ref<engine::Object> object) {
  if (!object) {
    Remove(kind, id);
    return;
  }
  Tables()[kind][id.value] = std::move(object);
}

void SceneObjectKinds::Remove(int kind, ecs::PackedId id) {
  auto it = Tables().find(kind);
  if (it != Tables().end()) it->second.erase(id.value);
}

engine::Ref<engine::Object> SceneObjectKinds::Find(int kind, ecs::PackedId id) {
  auto it = Tables().find(kind);
  if (it == Tables().end()) return nullptr;
  auto found = it->second.find(id.value);
  return found != it->second.end() && found->second ? found->second : nullptr;
}

std::vector<engine::Ref<engine::Object>> SceneObjectKinds::GetAll(int kind) {
  std::vector<engine::Ref<engine::Object>> live;
  auto it = Tables().find(kind);
  if (it == Tables().end()) return live;
  for (const auto& [key, object] : it->second) {
    if (object) live.push_back(object);
  }
  return live;
}

int SceneObjectKinds::Count(int kind) { return static_cast<int>(GetAll(kind).size()); }

void SceneObjectKinds::ClearAll() { Tables().clear(); }

}  // namespace kestrel::battle
