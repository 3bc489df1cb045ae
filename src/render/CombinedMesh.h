#pragma once
// One mesh standing in for a group of child renderers, and the shared buffers
// the combiner fills before the result is applied to a mesh.

#include <memory>
#include <utility>
#include <vector>

#include "engine/Renderer.h"

namespace kestrel::render {

/// The combiner's static buffers: one group is combined at a time, on the main thread.
class MeshCombiner {
 public:
  static void Reset();
  static void Add(int a, int b);
  static size_t Count();
  /// Replaces the mesh's parts with the buffered ones.
  static void ApplyTo(engine::Mesh& mesh);
};

/// What a group's combined mesh is built from: the source mesh and its extra vertex stream.
struct CombinedMeshData {
  /// A new extra stream; the holder that takes the data destroys it.
  static CombinedMeshData From(const engine::Ref<engine::Mesh>& source);
  engine::Ref<engine::Mesh> source;
  engine::Ref<engine::Mesh> extraStream;
};

class CombinedMeshHolder {
 public:
  CombinedMeshHolder() = default;
  CombinedMeshHolder(const CombinedMeshHolder&) = delete;
  CombinedMeshHolder& operator=(const CombinedMeshHolder&) = delete;
  ~CombinedMeshHolder() { Release(); }

  void Init(int instanceId, engine::Ref<engine::MeshFilter> filter, engine::Ref<engine::MeshRenderer> renderer, int key,
            CombinedMeshData data);
  /// Its renderer and filter are alive.
  bool IsReady() const { return filter_ && renderer_; }
  engine::Ref<engine::MeshRenderer> GetRenderer() const { return renderer_; }
  /// The combiner's buffers, to be filled for this holder.
  static MeshCombiner& GetBuilder();
  /// Built from the mesh data on the first request.
  engine::Ref<engine::Mesh> GetMesh();
  /// Puts the mesh on the filter and the extra stream on the renderer.
  void Apply();
  /// Destroys the mesh and the extra stream; the filter and renderer no longer show them.
  void Release();
  int GetInstanceId() const { return instanceId_; }
  int GetKey() const { return key_; }

 private:
  int instanceId_ = 0;
  engine::Ref<engine::MeshFilter> filter_;
  engine::Ref<engine::MeshRenderer> renderer_;
  int key_ = 0;
  CombinedMeshData data_;
  engine::Ref<engine::Mesh> mesh_;
};

}  // namespace kestrel::render
