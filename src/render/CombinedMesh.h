#pragma once
// One mesh standing in for a group of child renderers: a borrowed copy of the
// group's source mesh whose triangle list holds only the active parts' index
// ranges, drawn over the source as an extra vertex stream. The triangle list
// is written through MeshBuildBuffers.

#include "engine/Renderer.h"
#include "render/mesh/MeshCopies.h"

namespace kestrel::render {

/// What a group's combined mesh is built from: the source mesh and its copy set.
struct CombinedMeshData {
  static CombinedMeshData From(const engine::Ref<engine::Mesh>& source);
  engine::Ref<engine::Mesh> source;
  MeshCopySet* set = nullptr;
};

class CombinedMeshHolder {
 public:
  CombinedMeshHolder() = default;
  CombinedMeshHolder(const CombinedMeshHolder&) = delete;
  CombinedMeshHolder& operator=(const CombinedMeshHolder&) = delete;
  ~CombinedMeshHolder() { Release(); }

  /// The filter's current mesh is what the holder restores on release.
  void Init(int instanceId, engine::Ref<engine::MeshFilter> filter, engine::Ref<engine::MeshRenderer> renderer, int key,
            CombinedMeshData data);
  /// Its renderer and filter are alive.
  bool IsReady() const { return binding_.IsBound(); }
  engine::Ref<engine::MeshRenderer> GetRenderer() const { return binding_.renderer; }
  /// The source's triangles, which the parts' index ranges point into; null without a source.
  const std::vector<int>* GetSourceTriangles() const { return binding_.GetSourceTriangles(); }
  /// The borrowed copy, taken on the first request; null without a source.
  engine::Ref<engine::Mesh> GetMesh() { return binding_.GetCopy(); }
  /// Sets the index ranges added to MeshBuildBuffers as the copy's triangles.
  bool ApplyBuiltIndices();
  /// Puts the copy on the filter and the source on the renderer as its extra stream.
  void Apply() { binding_.ShowBaseMesh(false); }
  /// Gives the copy's slot back; a filter still showing it gets its own mesh back.
  void Release();
  int GetInstanceId() const { return binding_.ownerId; }
  int GetKey() const { return key_; }

 private:
  MeshCopyBinding binding_;
  int key_ = 0;
};

}  // namespace kestrel::render
