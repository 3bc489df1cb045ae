#include "engine/Renderer.h"

#include <algorithm>

namespace kestrel::engine {

Bounds Mesh::bounds() const {
  Bounds b;
  if (vertices.empty()) return b;
  b.center = vertices.front();
  for (const Vector3& v : vertices) b.Encapsulate(v);
  return b;
}

// A clone shares the materials but not the ownership of instances.
Renderer::Renderer(const Renderer& other)
    : Component(other), enabled_(other.enabled_), materials_(other.materials_), block_(other.block_) {}

Ref<Material> Renderer::sharedMaterial() const { return materials_.empty() ? Ref<Material>() : materials_.front(); }

void Renderer::SetSharedMaterial(Ref<Material> m) {
  if (materials_.empty()) {
    materials_.push_back(m);
  } else {
    materials_.front() = m;
  }
}

void Renderer::SetSharedMaterials(std::vector<Ref<Material>> ms) { materials_ = std::move(ms); }

Ref<Material> Renderer::InstanceAt(size_t index) {
  if (index >= materials_.size()) return nullptr;
  Ref<Material>& slot = materials_[index];
  if (!slot) return nullptr;
  if (std::find(ownInstances_.begin(), ownInstances_.end(), slot) != ownInstances_.end()) return slot;
  Ref<Material> copy = Material::Create(slot);
  copy->SetName(slot->name() + " (Instance)");
  ownInstances_.push_back(copy);
  slot = copy;
  return copy;
}

Ref<Material> Renderer::material() { return InstanceAt(0); }

std::vector<Ref<Material>> Renderer::materials() {
  std::vector<Ref<Material>> out;
  out.reserve(materials_.size());
  for (size_t i = 0; i < materials_.size(); ++i) out.push_back(InstanceAt(i));
  return out;
}

void Renderer::OnDestroy() {
  for (auto& m : ownInstances_) Object::Destroy(m);
  ownInstances_.clear();
}

}  // namespace kestrel::engine
