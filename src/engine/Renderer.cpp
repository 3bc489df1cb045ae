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

int Mesh::subMeshCount() const {
  if (!subMeshStarts.empty()) return static_cast<int>(subMeshStarts.size());
  return triangles.empty() ? 0 : 1;
}

std::vector<int> Mesh::GetTriangles(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) return {};
  if (subMeshStarts.empty()) return triangles;
  const size_t begin = static_cast<size_t>(subMeshStarts[static_cast<size_t>(subMesh)]);
  const size_t end = static_cast<size_t>(subMesh) + 1 < subMeshStarts.size()
                         ? static_cast<size_t>(subMeshStarts[static_cast<size_t>(subMesh) + 1])
                         : triangles.size();
  if (begin > end || end > triangles.size()) return {};
  return std::vector<int>(triangles.begin() + static_cast<std::ptrdiff_t>(begin),
                          triangles.begin() + static_cast<std::ptrdiff_t>(end));
}

void CombineMeshes(Mesh& target, const std::vector<CombineInstance>& entries, bool merge, bool useMatrices) {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  std::vector<int> starts;
  for (const CombineInstance& e : entries) {
    if (!e.mesh || e.subMeshIndex < 0 || e.subMeshIndex >= e.mesh->subMeshCount()) continue;
    const int base = static_cast<int>(vertices.size());
    for (const Vector3& v : e.mesh->vertices) vertices.push_back(useMatrices ? e.transform.MultiplyPoint3x4(v) : v);
    if (!merge) starts.push_back(static_cast<int>(triangles.size()));
    for (int index : e.mesh->GetTriangles(e.subMeshIndex)) triangles.push_back(base + index);
  }
  target.vertices = std::move(vertices);
  target.triangles = std::move(triangles);
  target.subMeshStarts = merge ? std::vector<int>{} : std::move(starts);
  target.indices32 = target.vertices.size() > 65535;
  ++target.version;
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
