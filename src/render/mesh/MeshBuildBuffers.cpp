/*
 * Gathers mesh data in one process-wide set of lists and hands it to a mesh in a single call.
 * Index ranges are copied at once, while whole arrays are queued as pointers and copied only by
 * ApplyIndices. Both end in the index list, which SetIndices passes on and empties. Because the
 * lists are shared, data left by an abandoned build joins the next apply unless Clear runs first.
 */
#include "render/mesh/MeshBuildBuffers.h"

#include <string>

#include "core/Log.h"

namespace kestrel::render {

namespace {
struct Lists {
  Lists() {
    queued.reserve(64);
    indices.reserve(MeshBuildBuffers::kCapacity);
    vertices.reserve(MeshBuildBuffers::kCapacity);
    colours.reserve(MeshBuildBuffers::kCapacity);
  }
  std::vector<const std::vector<int>*> queued;
  std::vector<int> indices;
  std::vector<engine::Vector3> vertices;
  std::vector<engine::Color32> colours;
};
Lists& L() {
  static Lists lists;
  return lists;
}

bool SetIndices(engine::Mesh& mesh, int subMesh) {
  // The mesh keeps its own list; ours keeps its storage for the next build.
  const bool ok = mesh.SetTriangles(L().indices, subMesh, false);
  // Emptied even when the mesh refuses the list, so a failed apply leaves no indices for the next
  // one.
  L().indices.clear();
  return ok;
}
}  // namespace

void MeshBuildBuffers::Clear() {
  L().queued.clear();
  L().indices.clear();
  L().vertices.clear();
  L().colours.clear();
}

void MeshBuildBuffers::QueueIndexArray(const std::vector<int>* indices) {
  if (indices) L().queued.push_back(indices);
}

bool MeshBuildBuffers::AddIndexRange(std::span<const int> indices, int offset, int count) {
  // Both values are widened before the addition, so the sum cannot overflow int. With 10 indices,
  // offset 8 and count 3 give 11 and are refused; offset 10 with count 0 passes and adds nothing.
  if (offset < 0 || count < 0 || static_cast<size_t>(offset) + static_cast<size_t>(count) > indices.size()) {
    Log::Error("MeshBuildBuffers: the index range " + std::to_string(offset) + "+" + std::to_string(count) +
               " is outside an array of " + std::to_string(indices.size()));
    return false;
  }
  L().indices.insert(L().indices.end(), indices.begin() + offset, indices.begin() + offset + count);
  return true;
}

void MeshBuildBuffers::AddVertices(std::span<const engine::Vector3> vertices) {
  L().vertices.insert(L().vertices.end(), vertices.begin(), vertices.end());
}

void MeshBuildBuffers::AddColours(std::span<const engine::Color32> colours) {
  L().colours.insert(L().colours.end(), colours.begin(), colours.end());
}

bool MeshBuildBuffers::ApplyVerticesAndColours(engine::Mesh& mesh) {
  bool ok = mesh.SetVertices(L().vertices);
  std::vector<engine::Color> colours(L().colours.begin(), L().colours.end());
  // SetColors stands first in the expression so that it runs even when SetVertices failed.
  ok = mesh.SetColors(std::move(colours)) && ok;
  L().vertices.clear();
  L().colours.clear();
  return ok;
}

// Queued arrays are not included here and stay queued for a later ApplyIndices.
bool MeshBuildBuffers::ApplyIndicesFrom(engine::Mesh& mesh, std::span<const int> indices, int subMesh) {
  L().indices.insert(L().indices.end(), indices.begin(), indices.end());
  return SetIndices(mesh, subMesh);
}

bool MeshBuildBuffers::ApplyIndices(engine::Mesh& mesh, int subMesh) {
  for (const std::vector<int>* array : L().queued) L().indices.insert(L().indices.end(), array->begin(), array->end());
  L().queued.clear();
  return SetIndices(mesh, subMesh);
}

// Scans the whole queue before copying anything. The limit is the mesh's current vertex count, so
// vertices must be applied first: with 4 vertices, index 3 passes and 4 fails.
bool MeshBuildBuffers::TryApplyIndices(engine::Mesh& mesh, int subMesh) {
  const int vertices = mesh.vertexCount();
  for (const std::vector<int>* array : L().queued) {
    for (int i : *array) {
      if (i < 0 || i >= vertices) return false;
    }
  }
  return ApplyIndices(mesh, subMesh);
}

size_t MeshBuildBuffers::IndexCount() { return L().indices.size(); }
size_t MeshBuildBuffers::QueuedArrays() { return L().queued.size(); }
size_t MeshBuildBuffers::VertexCount() { return L().vertices.size(); }
size_t MeshBuildBuffers::IndexCapacity() { return L().indices.capacity(); }

}  // namespace kestrel::render
