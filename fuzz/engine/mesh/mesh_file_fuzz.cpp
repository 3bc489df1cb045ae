// Mesh files from arbitrary bytes: malformed ones are refused with a logged
// error; whatever is read holds only indices inside its vertices and the
// format, one normal and colour per vertex (or none), and survives being
// recalculated and combined.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/Debug.h"
#include "engine/Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel::engine;
  static const bool quiet = [] {
    Debug::SetLogEnabled(false);
    return true;
  }();
  (void)quiet;
  auto mesh = Mesh::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!mesh) return 0;
  const int count = mesh->vertexCount();
  const int limit = mesh->indexFormat() == IndexFormat::UInt16 ? Mesh::kMaxIndex16 : INT32_MAX;
  for (int i : mesh->triangles()) {
    if (i < 0 || i >= count || i > limit) std::abort();
  }
  if (mesh->triangles().size() % 3 != 0) std::abort();
  if (!mesh->normals().empty() && static_cast<int>(mesh->normals().size()) != count) std::abort();
  if (!mesh->colors().empty() && static_cast<int>(mesh->colors().size()) != count) std::abort();
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  Ref<Mesh> target = Mesh::Create("target");
  std::vector<CombineInstance> entries;
  for (int s = 0; s < mesh->subMeshCount(); ++s) entries.push_back({Ref<Mesh>(mesh.get()), s, Matrix4x4::identity()});
  CombineMeshes(*target, entries, size % 2 == 0, true);
  if (target->vertexCount() != (entries.empty() ? 0 : count * static_cast<int>(entries.size()))) std::abort();
  Object::DestroyImmediate(target);
  return 0;
}
