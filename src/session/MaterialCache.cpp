/*
 * Finds a material by id in the map and, when it is missing, builds a copy from the config row's
 * path. The property setters go through the same lookup, so setting a value on an unused id
 * creates its copy first.
 */
#include "session/MaterialCache.h"

#include "config/ConfigTables.h"
#include "config/tables/interface_tables.gen.h"
#include "core/Log.h"
#include "session/AssetProvider.h"

namespace kestrel::session {

engine::Ref<engine::Material> MaterialCache::Get(int32_t id) {
  auto it = entries_.find(id);
  if (it != entries_.end() && it->second) return it->second;
  auto table = config::ConfigTables::GetConfigTable65();
  const config::ConfigRow65* row = table ? table->GetRow(id) : nullptr;
  engine::Ref<engine::Material> source =
      row ? AssetProvider::GetInstance().Load<engine::Material>(row->GetMaterialPath()) : engine::Ref<engine::Material>();
  engine::Ref<engine::Material> copy;
  if (source) {
    copy = engine::Material::Create(source);
  } else {
    Log::ErrorFormat("screen materials: material {0} has no loadable source; a plain one stands in", id);
    copy = engine::Material::Create(engine::Ref<engine::Shader>());
  }
  entries_[id] = copy;
  return copy;
}

void MaterialCache::SetFloat(int32_t id, int propertyId, float value) {
  if (engine::Material* m = Get(id).get()) m->SetFloat(propertyId, value);
}

void MaterialCache::SetColor(int32_t id, int propertyId, engine::Color colour) {
  if (engine::Material* m = Get(id).get()) m->SetColor(propertyId, colour);
}

void MaterialCache::Clear() { entries_.clear(); }

}  // namespace kestrel::session
