/*
 * Binds a filter and renderer to a borrowed copy of a mesh and undoes that on release. Init only
 * records the binding; the copy is borrowed when GetMesh first asks for it.
 */
#include "render/CombinedMesh.h"

#include "render/mesh/MeshBuildBuffers.h"

namespace kestrel::render {

CombinedMeshData CombinedMeshData::From(const engine::Ref<engine::Mesh>& source) {
  return CombinedMeshData{source, MeshCopySet::GetOrCreate(source)};
}

void CombinedMeshHolder::Init(int instanceId, engine::Ref<engine::MeshFilter> filter,
                              engine::Ref<engine::MeshRenderer> renderer, int key, CombinedMeshData data) {
  // Has to run before sharedMesh is read below, or a second Init on the same filter could record
  // the old copy as the mesh to restore.
  Release();
  binding_.ownerId = instanceId;
  binding_.baseMesh = filter ? filter->sharedMesh : nullptr;
  binding_.set = data.set;
  binding_.handle = {};
  binding_.filter = std::move(filter);
  binding_.renderer = std::move(renderer);
  key_ = key;
}

bool CombinedMeshHolder::ApplyBuiltIndices() {
  engine::Ref<engine::Mesh> copy = GetMesh();
  if (!copy) {
    // Discards the collected ranges so they do not end up in the next mesh built.
    MeshBuildBuffers::Clear();
    return false;
  }
  return MeshBuildBuffers::ApplyIndices(*copy, 0);
}

void CombinedMeshHolder::Release() {
  engine::Ref<engine::Mesh> copy = binding_.handle.GetMesh();
  // A filter that was given another mesh in the meantime keeps it. The check needs the handle, so
  // it runs before the binding is released.
  if (copy && binding_.filter && binding_.filter->sharedMesh == copy) {
    binding_.filter->sharedMesh = binding_.baseMesh;
    if (binding_.renderer) binding_.renderer->additionalVertexStreams = nullptr;
  }
  binding_.Release();
  binding_.filter = nullptr;
  binding_.renderer = nullptr;
}

}  // namespace kestrel::render
