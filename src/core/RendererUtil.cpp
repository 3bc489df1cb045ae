/*
 * Walks an object's renderers, drops the effect-only ones by type name and writes one slot per
 * material, using two pooled scratch lists.
 */
#include "core/RendererUtil.h"

#include <algorithm>
#include <typeindex>

#include "core/ListPool.h"
#include "engine/ComponentRegistry.h"

namespace kestrel {

bool RendererUtil::IsSkipped(const engine::Renderer& renderer) {
  // typeid on a reference to a polymorphic object gives its dynamic type, so the name is that of
  // the concrete renderer.
  const std::string name = engine::ComponentRegistry::NameOf(std::type_index(typeid(renderer)));
  return std::find(kSkippedRendererTypes.begin(), kSkippedRendererTypes.end(), name) != kSkippedRendererTypes.end();
}

void RendererUtil::CollectMaterialSlots(const engine::Ref<engine::GameObject>& go, std::vector<MaterialSlot>& out) {
  out.clear();
  if (!go) return;
  // Scratch lists from the pool, given back cleared.
  auto renderers = ListPool::Get<std::vector<engine::Ref<engine::Renderer>>>();
  auto materials = ListPool::Get<std::vector<engine::Ref<engine::Material>>>();
  *renderers = go->GetComponentsInChildren<engine::Renderer>(false);
  for (const engine::Ref<engine::Renderer>& renderer : *renderers) {
    if (!renderer || IsSkipped(*renderer)) continue;
    materials->assign(renderer->sharedMaterials().begin(), renderer->sharedMaterials().end());
    // Indices restart at each renderer: A with two materials and B with one give (A,0), (A,1),
    // (B,0). An empty material still takes its slot.
    for (size_t i = 0; i < materials->size(); ++i) out.push_back({renderer, static_cast<int>(i)});
    materials->clear();
  }
  renderers->clear();
  ListPool::Release(std::move(renderers));
  ListPool::Release(std::move(materials));
}

}  // namespace kestrel
