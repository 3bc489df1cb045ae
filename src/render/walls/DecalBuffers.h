#pragma once
// The native buffers of a wall's damage decals (holes and cracks drawn as
// quads on both faces): the instance-slot table, the geometry buffers, the
// per-material description, a write view for one side of the wall and a
// job's pairing of table and geometry. They hold plain values and native
// lists only (the material reference aside), so job records copy them by
// value and the copies share the memory. Instances stay dense: removal swaps
// the last instance into the gap in the table and the geometry alike.
//
// Instance i, slot s owns the four vertices and colours from
// (i * slotCount + s) * 4; with n instances the index buffer gives slot s the
// 6 * n indices from 6 * n * s. Written by one job at a time, read on the main
// thread after it completed; nothing locks.

#include <array>
#include <cstdint>

#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Matrix4x4.h"
#include "engine/NativeArray.h"
#include "engine/NativeList.h"
#include "engine/Vector.h"

namespace kestrel::render {

/// Marks buffers that belong to a batch (a job only borrows them).
constexpr uint32_t kDecalMarker = 20200101;
/// Side codes: the wall's front face and its back face.
constexpr int kFrontSide = 1;
constexpr int kBackSide = 2;
/// Two triangles over a quad's corners 0 to 3: the front's winding, and the back's (also the overlay quad's).
constexpr std::array<int, 6> kFrontQuadIndices{0, 1, 2, 0, 2, 3};
constexpr std::array<int, 6> kBackQuadIndices{0, 2, 1, 0, 3, 2};

struct SubMeshInstance {
  /// Up to four side codes, lowest byte first.
  uint32_t codes = 0;
  int32_t slotCount = 0;
  int32_t submeshIndex = 0;
  engine::Ref<engine::Material> material;
  bool HasMaterial() const { return static_cast<bool>(material); }
  void DestroyMaterial();
};

struct InstanceID {
  uint32_t marker = 0;
  /// One element: the live count, shared by every copy; -1 marks an unusable table.
  engine::NativeArray<int32_t> count;
  engine::NativeList<int32_t> keys;

  static InstanceID Create(int capacity);
  static InstanceID CreateEmpty();
  int Count() const { return count.IsCreated() ? count[0] : -1; }
  /// The new slot; -1 on an unusable table.
  int Add(int32_t key);
  /// Swap-remove: the freed slot, or -1 (nothing changes) for a key not live.
  int Remove(int32_t key);
  int IndexOf(int32_t key) const;
  int32_t KeyAt(int slot) const;
  void SetLength(int length);
  void Dispose();
};

struct MeshDataOpJob;

struct MeshData {
  uint32_t marker = 0;
  /// A side code per slot, lowest byte slot 0.
  uint32_t codes = 0;
  int32_t slotCount = 0;
  int32_t submeshCount = 0;
  engine::NativeList<int32_t> indices;
  engine::NativeList<engine::Vector3> vertices;
  engine::NativeList<engine::Color32> colors;

  static MeshData Create(int capacity);
  static MeshData CreateEmpty();
  /// Room for n instances (new entries are not meaningful until written).
  void Resize(int instances);
  /// The geometry of every slot of instance `from` over that of `to`.
  void MoveInstance(int to, int from);
  /// The view of the slot holding `code`; an invalid one when no slot does.
  MeshDataOpJob GetView(int code) const;
  /// The buffers as the mesh (main thread, after the jobs completed): positions and colours,
  /// then the index buffer split evenly over the sub-meshes; the bounds are the given box.
  void ApplyToMesh(engine::Mesh& mesh, const engine::Bounds& bounds) const;
  void Dispose();
};

/// The write view of one side code.
struct MeshDataOpJob {
  uint32_t marker = 0;
  int32_t code = 0;
  int32_t slot = 0;
  MeshData meshData;

  bool IsValid() const { return marker == kDecalMarker; }
  /// The unit quad through the matrix; colours carry the corner's texture coordinate in red and green and the side in alpha.
  void WriteInstance(int instance, const engine::Matrix4x4& transform) const;
  /// Block in the high 16 bits (unsigned, so blocks past 32767 do not overflow), face in the low 16.
  static int32_t PackKey(int block, int face) {
    return static_cast<int32_t>((static_cast<uint32_t>(block) << 16) | (static_cast<uint32_t>(face) & 0xFFFF));
  }
  static int UnpackBlock(int32_t key) { return static_cast<int>(static_cast<uint32_t>(key) >> 16); }
  static int UnpackFace(int32_t key) { return key & 0xFFFF; }
};

/// A batch as a job sees it: borrowed when marked, else placeholder buffers it owns.
struct MeshDataInstanceJob {
  uint32_t marker = 0;
  InstanceID instances;
  MeshData meshData;

  /// Frees the key's slot and moves the last instance's geometry into it.
  void Remove(int32_t key);
  /// The view's slot of the index buffer for the live instances.
  void BuildIndices(const MeshDataOpJob& view);
  /// Borrowed buffers are the batch's to free.
  void Dispose();
};

}  // namespace kestrel::render
