/*
 * Keeps the quads of a wall's damage decals in dense native buffers and turns them into a mesh. A
 * key gets a slot in the instance table, a view writes that slot's quad into the geometry, and the
 * index buffer is built from the live count. Removal has to change table and geometry together,
 * which MeshDataInstanceJob::Remove does; the table's own Remove leaves the geometry behind. Index
 * ranges depend on the instance count, so an add or a removal makes the old indices stale.
 */
#include "render/walls/DecalBuffers.h"

#include <algorithm>
#include <span>

#include "engine/Object.h"
#include "render/mesh/MeshBuildBuffers.h"

namespace kestrel::render {

using engine::Allocator;

void SubMeshInstance::DestroyMaterial() {
  if (material) engine::Object::Destroy(material);
  material = nullptr;
}

// ---- the instance table ----

InstanceID InstanceID::Create(int capacity) {
  InstanceID t;
  t.count = engine::NativeArray<int32_t>(1, Allocator::Persistent);
  t.count[0] = 0;
  t.keys = engine::NativeList<int32_t>(capacity, Allocator::Persistent);
  return t;
}

InstanceID InstanceID::CreateEmpty() {
  InstanceID t;
  t.count = engine::NativeArray<int32_t>(1, Allocator::Persistent);
  t.count[0] = -1;
  t.keys = engine::NativeList<int32_t>(0, Allocator::Persistent);
  return t;
}

int InstanceID::Add(int32_t key) {
  const int slot = Count();
  if (slot < 0) return -1;
  count[0] = slot + 1;
  // Remove does not shorten the list, so a slot below its length is reused: with two live keys in
  // a list of three, the new key overwrites slot 2.
  if (slot < keys.Length()) {
    keys[slot] = key;
  } else {
    keys.Add(key);
  }
  return slot;
}

int InstanceID::Remove(int32_t key) {
  const int slot = IndexOf(key);
  if (slot < 0) return -1;
  // Keys [7, 9, 4] without 7 become [4, 9, -1] with a count of 2, and slot 0 is returned. The gap
  // is filled before the last entry is cleared, so removing the last key also leaves -1 there.
  const int last = Count() - 1;
  count[0] = last;
  keys[slot] = keys[last];
  keys[last] = -1;
  return slot;
}

int InstanceID::IndexOf(int32_t key) const {
  const int n = std::min(Count(), keys.Length());
  for (int i = 0; i < n; ++i) {
    if (keys[i] == key) return i;
  }
  return -1;
}

int32_t InstanceID::KeyAt(int slot) const {
  if (!keys.IsCreated() || slot < 0 || slot >= keys.Length()) return -1;
  return keys[slot];
}

void InstanceID::SetLength(int length) {
  if (keys.IsCreated()) keys.Resize(length);
}

void InstanceID::Dispose() {
  if (count.IsCreated()) count.Dispose();
  if (keys.IsCreated()) keys.Dispose();
}

// ---- the geometry ----

MeshData MeshData::Create(int capacity) {
  MeshData m;
  m.indices = engine::NativeList<int32_t>(capacity, Allocator::Persistent);
  m.vertices = engine::NativeList<engine::Vector3>(capacity, Allocator::Persistent);
  m.colors = engine::NativeList<engine::Color32>(capacity, Allocator::Persistent);
  return m;
}

MeshData MeshData::CreateEmpty() {
  MeshData m = Create(0);
  m.codes = 0;
  m.slotCount = -1;
  m.submeshCount = -1;
  return m;
}

void MeshData::Resize(int instances) {
  // The placeholder's slot count of -1 is clamped so that its buffers get length 0. Three
  // instances of two slots take 24 vertices and 36 indices.
  const int n = std::max(instances, 0), slots = std::max(slotCount, 0);
  vertices.ResizeUninitialized(slots * n * 4);
  colors.ResizeUninitialized(slots * n * 4);
  indices.ResizeUninitialized(n * slots * 6);
}

void MeshData::ApplyToMesh(engine::Mesh& mesh, const engine::Bounds& bounds) const {
  mesh.Clear();
  mesh.SetSubMeshCount(submeshCount);
  mesh.SetBounds(bounds);
  MeshBuildBuffers::Clear();
  MeshBuildBuffers::AddVertices(std::span<const engine::Vector3>(vertices.data(), static_cast<size_t>(vertices.Length())));
  MeshBuildBuffers::AddColours(std::span<const engine::Color32>(colors.data(), static_cast<size_t>(colors.Length())));
  MeshBuildBuffers::ApplyVerticesAndColours(mesh);
  // The even split matches BuildIndices only with one sub-mesh per slot and an index list sized
  // for exactly the live instances: 36 indices over two sub-meshes give 18 each, six per instance
  // for three instances.
  const int length = indices.Length(), per = submeshCount > 0 ? length / submeshCount : 0;
  for (int i = 0; i < submeshCount; ++i) {
    MeshBuildBuffers::ApplyIndicesFrom(
        mesh, std::span<const int>(indices.data() + static_cast<ptrdiff_t>(i) * per, static_cast<size_t>(per)), i);
  }
  mesh.SetBounds(bounds);
}

void MeshData::MoveInstance(int to, int from) {
  for (int k = 0; k < slotCount; ++k) {
    // With two slots, moving instance 4 to 1 copies slot 1's corners from 36 to 12. Indices stay,
    // since they name positions, not instances.
    const int d = (to * slotCount + k) * 4, s = (from * slotCount + k) * 4;
    for (int c = 0; c < 4; ++c) {
      vertices[d + c] = vertices[s + c];
      colors[d + c] = colors[s + c];
    }
  }
}

MeshDataOpJob MeshData::GetView(int code) const {
  for (int slot = 0; slot < 4; ++slot) {
    // Codes 0x0201 hold the front in slot 0 and the back in slot 1, so asking for 2 returns slot
    // 1.
    if (((codes >> (8 * slot)) & 0xFF) == (static_cast<uint32_t>(code) & 0xFF)) {
      return MeshDataOpJob{kDecalMarker, code, slot, *this};
    }
  }
  return MeshDataOpJob{};
}

void MeshData::Dispose() {
  if (indices.IsCreated()) indices.Dispose();
  if (vertices.IsCreated()) vertices.Dispose();
  if (colors.IsCreated()) colors.Dispose();
}

// ---- the views ----

void MeshDataOpJob::WriteInstance(int instance, const engine::Matrix4x4& transform) const {
  if (!IsValid()) return;
  static constexpr engine::Vector3 kCorners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  const uint8_t alpha = code == kFrontSide ? 0 : 255;
  const engine::Color32 colours[4] = {{0, 0, 0, alpha}, {255, 0, 0, alpha}, {255, 255, 0, alpha}, {0, 255, 0, alpha}};
  const int base = (meshData.slotCount * instance + slot) * 4;
  for (int c = 0; c < 4; ++c) {
    meshData.vertices[base + c] = transform.MultiplyPoint3x4(kCorners[c]);
    meshData.colors[base + c] = colours[c];
  }
}

void MeshDataInstanceJob::Remove(int32_t key) {
  const int slot = instances.Remove(key);
  if (slot < 0) return;
  // The table has already shrunk, so its count is now the former last slot, whose geometry fills
  // the gap.
  const int last = instances.Count();
  if (slot != last) meshData.MoveInstance(slot, last);
}

void MeshDataInstanceJob::BuildIndices(const MeshDataOpJob& view) {
  const int n = instances.Count();
  if (n <= 0 || !view.IsValid()) return;
  const auto& pattern = view.code == kFrontSide ? kFrontQuadIndices : kBackQuadIndices;
  const int s = view.slot, c = meshData.slotCount;
  for (int k = 0; k < n; ++k) {
    // With three instances and two slots, instance 2 of slot 1 writes indices from 18 + 12 = 30,
    // pointing at vertices from (1 + 4) * 4 = 20.
    for (int m = 0; m < 6; ++m) meshData.indices[6 * n * s + 6 * k + m] = (s + k * c) * 4 + pattern[static_cast<size_t>(m)];
  }
}

void MeshDataInstanceJob::Dispose() {
  if (marker == kDecalMarker) return;
  meshData.Dispose();
  instances.Dispose();
}

}  // namespace kestrel::render
