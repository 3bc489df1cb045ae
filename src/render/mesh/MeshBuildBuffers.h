#pragma once
// Reusable lists through which main-thread code writes vertices, colours and
// triangle lists into meshes without new arrays per build: callers queue
// data, then apply it to a mesh, and applying empties the lists it used. The
// lists start at 16384 entries and are never trimmed. Triangle lists are set
// without recalculating bounds (callers keep or set the bounds themselves).
// Main thread only, one caller at a time.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Color.h"
#include "engine/Mesh.h"
#include "engine/Vector.h"

namespace kestrel::render {

class MeshBuildBuffers {
 public:
  static constexpr size_t kCapacity = 16384;

  static void Clear();
  /// Read at apply time, not copied now: the array must outlive the apply.
  static void QueueIndexArray(const std::vector<int>* indices);
  /// A negative offset or count, or a range past the array, is logged and adds nothing.
  static bool AddIndexRange(std::span<const int> indices, int offset, int count);
  static void AddVertices(std::span<const engine::Vector3> vertices);
  static void AddColours(std::span<const engine::Color32> colours);
  /// Positions and vertex colours from the lists, which are emptied.
  static bool ApplyVerticesAndColours(engine::Mesh& mesh);
  /// The sequence (after any added ranges) as the sub-mesh's triangles.
  static bool ApplyIndicesFrom(engine::Mesh& mesh, std::span<const int> indices, int subMesh);
  /// Every queued array in queue order (after any added ranges) as the sub-mesh's triangles; nothing queued sets none.
  static bool ApplyIndices(engine::Mesh& mesh, int subMesh);
  /// False, with everything left queued, when a queued index is not below the mesh's vertex count.
  static bool TryApplyIndices(engine::Mesh& mesh, int subMesh);

  static size_t IndexCount();
  static size_t QueuedArrays();
  static size_t VertexCount();
  static size_t IndexCapacity();
};

}  // namespace kestrel::render
