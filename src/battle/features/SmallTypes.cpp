/*
 * Small helpers over the engine, the config tables and the entity world that do not call one
 * another. They share a pattern: a lookup is made once and its result is kept. Layer numbers stay
 * for the whole process, table groups until Fill runs again, and an entity's id for the life of
 * its provider.
 */
#include "battle/features/SmallTypes.h"

#include <array>

#include "config/ConfigTables.h"
#include "config/tables/SetupRules.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "ecs/EntityBehaviour.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Material.h"

namespace kestrel::settings {

int LayerNumbers::Get(int index) {
  static const std::array<int, 7> layers = [] {
    std::array<int, 7> l{};
    for (size_t i = 0; i < l.size(); ++i) l[i] = engine::LayerMask::NameToLayer(kNames[i]);
    return l;
  }();
  // The range is tested before the cast, since -1 as size_t would index far past the array.
  return index >= 0 && index < 7 ? layers[static_cast<size_t>(index)] : -1;
}

void Table67Groups::Fill() {
  auto lists = config::TeamMessageLists(config::ConfigTables::GetConfigTable67().get());
  kindOneRows_ = std::move(lists.first);
  kindTwoRows_ = std::move(lists.second);
}

int Table67Groups::CompareByOrder(const config::ConfigRow67* a, const config::ConfigRow67* b) {
  if (!a && !b) return 0;
  if (!a) return -1;
  // Zero is tested before the plain comparison: orders 5 and 2 give 1, but 5 and 0 give -1.
  if (!b || a->GetSortOrder() == 0) return 1;
  if (b->GetSortOrder() == 0) return -1;
  return a->GetSortOrder() < b->GetSortOrder() ? -1 : (a->GetSortOrder() > b->GetSortOrder() ? 1 : 0);
}

ShaderPropertyTarget::ShaderPropertyTarget(engine::Ref<engine::Object> target, std::string_view property) {
  if (!target) {
    Log::ErrorFormat("ShaderPropertyTarget: no target for the property {0}", property);
    return;
  }
  target_ = target;
  propertyId_ = engine::Shader::PropertyToID(property);
}

std::optional<ecs::PackedId> ObjectIdProvider::GetId() {
  if (id_) return id_;
  engine::GameObject* object = gameObject().get();
  engine::Ref<ecs::EntityBehaviour> entity = object ? object->GetComponent<ecs::EntityBehaviour>() : nullptr;
  if (entity && ecs::EntityWorldHost::IsAlive(entity->GetEntityRef())) {
    bool exists = false;
    const ObjectId& id = ecs::EntityWorldHost::TryGetComponentValue<ObjectId>(entity->GetEntityRef(), exists);
    // A failed lookup leaves id_ empty, so the next call tries again; a found id is returned from
    // then on without asking the entity.
    if (exists) id_ = id.Id;
  }
  return id_;
}

}  // namespace kestrel::settings
