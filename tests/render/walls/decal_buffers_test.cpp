// A wall's decal buffers: the instance table's swap-remove and its unusable
// form, the side views, quads written through a view, geometry following a
// removal, and the index buffer per slot.

#include <gtest/gtest.h>

#include <vector>

#include "engine/Quaternion.h"
#include "render/walls/DecalBuffers.h"

namespace kestrel::render {
namespace {

using engine::Color32;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

/// A batch of two slots (front, back) with room for `n` instances.
struct Batch {
  // The n instances must cover every later Add, which writes its quads without resizing.
  explicit Batch(int n) {
    job.marker = kDecalMarker;
    job.instances = InstanceID::Create(32);
    job.meshData = MeshData::Create(32);
    // One byte per slot: the front in the low byte is slot 0, the back in the next byte is slot 1.
    job.meshData.codes = kFrontSide | (kBackSide << 8);
    job.meshData.slotCount = 2;
    job.meshData.submeshCount = 2;
    job.meshData.Resize(n);
  }
  ~Batch() {
    job.meshData.Dispose();
    job.instances.Dispose();
  }
  /// Adds a key and writes its quads at (x, 0, 0) on both sides.
  void Add(int32_t key, float x) {
    const int i = job.instances.Add(key);
    for (int code : {kFrontSide, kBackSide}) job.meshData.GetView(code).WriteInstance(i, Matrix4x4::TRS({x, 0, 0}, Quaternion::identity(), {1, 1, 1}));
  }
  // Each instance owns 8 vertices in a row, 4 per slot: instance 1, slot 1 starts at (1 * 2 + 1) *
  // 4 = 12.
  Vector3 FirstCorner(int instance, int slot) const { return job.meshData.vertices[(instance * 2 + slot) * 4]; }
  MeshDataInstanceJob job;
};

// Starts with keys 10, 11, 12. Removing 10 leaves 12, 11; removing 11, now the last, moves nothing
// and only lowers the count. KeyAt answers -1 from the count onwards, whatever the storage still
// holds.
TEST(DecalBuffersTest, TheTableSwapRemovesAndLeavesAMissingKeyAlone) {
  InstanceID t = InstanceID::Create(4);
  for (int32_t key : {10, 11, 12}) t.Add(key);
  EXPECT_EQ(t.Remove(99), -1);
  EXPECT_EQ(t.Count(), 3);
  EXPECT_EQ(t.Remove(10), 0);
  EXPECT_EQ(t.KeyAt(0), 12) << "the last key moved into the gap";
  EXPECT_EQ(t.KeyAt(2), -1);
  EXPECT_EQ(t.Count(), 2);
  EXPECT_EQ(t.Remove(11), 1) << "the last live key";
  EXPECT_EQ(t.KeyAt(1), -1);
  EXPECT_EQ(t.Count(), 1);
  EXPECT_EQ(t.IndexOf(11), -1);
  EXPECT_EQ(t.Add(13), 1) << "written over the stale entry";
  InstanceID copy = t;
  copy.Add(14);
  EXPECT_EQ(t.Count(), 3) << "copies share the count";
  t.Dispose();

  // The unusable form reports -1, which sets it apart from a usable table with 0 keys.
  InstanceID empty = InstanceID::CreateEmpty();
  EXPECT_EQ(empty.Add(5), -1);
  EXPECT_EQ(empty.Count(), -1);
  empty.Dispose();
}

TEST(DecalBuffersTest, QuadsGoThroughTheSideViewWithTheirCornerColours) {
  Batch b(2);
  // Neither slot holds code 3, so the view is invalid; writing through it must leave the buffers
  // alone.
  MeshDataOpJob none = b.job.meshData.GetView(3);
  EXPECT_FALSE(none.IsValid());
  none.WriteInstance(0, Matrix4x4::TRS({9, 9, 9}, Quaternion::identity(), {1, 1, 1}));
  EXPECT_EQ(b.job.meshData.vertices[0], Vector3()) << "an invalid view writes nothing";

  MeshDataOpJob back = b.job.meshData.GetView(kBackSide);
  ASSERT_TRUE(back.IsValid());
  EXPECT_EQ(back.slot, 1);
  // Scale 2 around (1, 2) puts the corners at x 0 and 2, y 1 and 3. Instance 1 has its front quad
  // at vertex 8 and its back quad at 12.
  b.job.meshData.GetView(kFrontSide).WriteInstance(1, Matrix4x4::TRS({1, 2, 3}, Quaternion::identity(), {2, 2, 1}));
  back.WriteInstance(1, Matrix4x4::TRS({1, 2, -3}, Quaternion::identity(), {2, 2, 1}));
  const int front = (1 * 2 + 0) * 4, rear = (1 * 2 + 1) * 4;
  EXPECT_EQ(b.job.meshData.vertices[front], Vector3(0, 1, 3));
  EXPECT_EQ(b.job.meshData.vertices[front + 2], Vector3(2, 3, 3));
  EXPECT_EQ(b.job.meshData.vertices[rear + 1], Vector3(2, 1, -3));
  // Red and green give the corner's place within the quad; alpha tells the sides apart, 0 for
  // front and 255 for back.
  const std::vector<Color32> frontColours{{0, 0, 0, 0}, {255, 0, 0, 0}, {255, 255, 0, 0}, {0, 255, 0, 0}};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(b.job.meshData.colors[front + c], frontColours[static_cast<size_t>(c)]) << c;
    Color32 backColour = frontColours[static_cast<size_t>(c)];
    backColour.a = 255;
    EXPECT_EQ(b.job.meshData.colors[rear + c], backColour) << c;
  }
}

TEST(DecalBuffersTest, ARemovalMovesTheLastInstancesGeometryAndIndicesFollowEachSlot) {
  Batch b(3);
  b.Add(100, 1);
  b.Add(101, 2);
  b.Add(102, 3);
  // Key 102 moves from index 2 to index 0, and its quads at x 3 have to move along, or key 102
  // would show the removed decal's place.
  b.job.Remove(100);
  EXPECT_EQ(b.job.instances.KeyAt(0), 102);
  EXPECT_FLOAT_EQ(b.FirstCorner(0, 0).x, 3 - 0.5f) << "the last instance's front quad moved";
  EXPECT_FLOAT_EQ(b.FirstCorner(0, 1).x, 3 - 0.5f) << "and its back quad";
  b.job.Remove(7);  // not live: nothing moves
  EXPECT_FLOAT_EQ(b.FirstCorner(1, 0).x, 2 - 0.5f);

  // Two instances are left, so the index buffer holds 2 * 2 * 6 = 24 entries. Back quads swap two
  // corners of each triangle, 4, 6, 5 instead of 4, 5, 6, and so face the other way.
  b.job.meshData.Resize(2);
  for (int code : {kFrontSide, kBackSide}) b.job.BuildIndices(b.job.meshData.GetView(code));
  std::vector<int> ib;
  for (int i = 0; i < b.job.meshData.indices.Length(); ++i) ib.push_back(b.job.meshData.indices[i]);
  // Slot 0 (front) for instances 0 and 1, then slot 1 (back): base (slot + k * 2) * 4.
  EXPECT_EQ(ib, (std::vector<int>{0, 1, 2, 0, 2, 3, 8, 9, 10, 8, 10, 11,
                                  4, 6, 5, 4, 7, 6, 12, 14, 13, 12, 15, 14}));

  MeshDataInstanceJob none;
  none.instances = InstanceID::Create(0);
  none.meshData = MeshData::Create(0);
  none.meshData.codes = kFrontSide;
  none.meshData.slotCount = 1;
  none.BuildIndices(none.meshData.GetView(kFrontSide));
  EXPECT_EQ(none.meshData.indices.Length(), 0) << "no instances: nothing written";
  none.Dispose();  // unmarked: its own buffers
  EXPECT_FALSE(none.meshData.vertices.IsCreated());
  // The low 16 bits hold the second number, cut to 0xFFFF here so that it cannot spill into the
  // block.
  EXPECT_EQ(MeshDataOpJob::PackKey(3, 0x1FFFF), 3 * 65536 + 0xFFFF);
  // 40000 * 65536 does not fit a positive int32_t, so the key is negative; unpacking must still
  // give 40000.
  EXPECT_EQ(MeshDataOpJob::UnpackBlock(MeshDataOpJob::PackKey(40000, 7)), 40000);
}

}  // namespace
}  // namespace kestrel::render
