#include "render/CombinedMesh.h"

#include <string>

namespace kestrel::render {

namespace {
std::vector<std::pair<int, int>>& Buffer() {
  static std::vector<std::pair<int, int>> buffer;
  return buffer;
}
}  // namespace

void MeshCombiner::Reset() { Buffer().clear(); }
void MeshCombiner::Add(int a, int b) { Buffer().emplace_back(a, b); }
size_t MeshCombiner::Count() { return Buffer().size(); }
void MeshCombiner::ApplyTo(engine::Mesh& mesh) {
  mesh.parts = Buffer();
  ++mesh.version;
}

CombinedMeshData CombinedMeshData::From(const engine::Ref<engine::Mesh>& source) {
  CombinedMeshData data;
  data.source = source;
  data.extraStream = engine::Mesh::Create((source ? source->name() : std::string()) + " streams");
  return data;
}

void CombinedMeshHolder::Init(int instanceId, engine::Ref<engine::MeshFilter> filter,
                              engine::Ref<engine::MeshRenderer> renderer, int key, CombinedMeshData data) {
  Release();
  instanceId_ = instanceId;
  filter_ = std::move(filter);
  renderer_ = std::move(renderer);
  key_ = key;
  data_ = std::move(data);
}

MeshCombiner& CombinedMeshHolder::GetBuilder() {
  static MeshCombiner combiner;
  return combiner;
}

engine::Ref<engine::Mesh> CombinedMeshHolder::GetMesh() {
  if (!mesh_) {
    mesh_ = data_.source ? engine::Mesh::Create(data_.source) : engine::Mesh::Create();
    mesh_->SetName("combined " + std::to_string(key_));
  }
  return mesh_;
}

void CombinedMeshHolder::Apply() {
  if (!IsReady()) return;
  filter_->sharedMesh = GetMesh();
  renderer_->additionalVertexStreams = data_.extraStream;
}

void CombinedMeshHolder::Release() {
  if (data_.extraStream) {
    if (renderer_ && renderer_->additionalVertexStreams == data_.extraStream) renderer_->additionalVertexStreams = nullptr;
    engine::Object::DestroyImmediate(data_.extraStream);
  }
  if (!mesh_) return;
  if (filter_ && filter_->sharedMesh == mesh_) filter_->sharedMesh = nullptr;
  engine::Object::DestroyImmediate(mesh_);
  mesh_ = nullptr;
}

}  // namespace kestrel::render
