// Mesh copies over a shared source: slots by owner, growth by two, stale
// handles, the binding's switch between its base mesh and a copy, a source
// past the 16-bit index range, and the teardown.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "render/mesh/MeshCopies.h"

namespace kestrel::render {
namespace {

using engine::Mesh;
using engine::Ref;
using engine::Vector3;

class MeshCopiesTest : public engine::testing::EngineTest {
 protected:
  // The sets are held statically, so without this a later test would start with the sets of an
  // earlier one.
  ~MeshCopiesTest() override { MeshCopySet::DestroyAll(); }
  // Two sub-meshes of one triangle each, which lets the tests tell the source's layout from a
  // copy's single merged list.
  static Ref<Mesh> Quad(const std::string& name) {
    Ref<Mesh> m = Mesh::Create(name);
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    m->SetSubMeshCount(2);
    m->SetTriangles({0, 1, 2}, 0);
    m->SetTriangles({0, 2, 3}, 1);
    return m;
  }
};

TEST_F(MeshCopiesTest, OwnersGetSlotsInOrderTheSetGrowsByTwoAndAFreedSlotGoesToTheNextOwner) {
  Ref<Mesh> source = Quad("wall");
  MeshCopyHandle a = MeshCopySet::AcquireFor(source, 11);
  // Returns the set that AcquireFor has just created for this source, which is why the next owner
  // below gets slot 1 and not 0.
  MeshCopySet* set = MeshCopySet::GetOrCreate(source);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->SlotCount(), 2);
  EXPECT_EQ(a.index, 0);
  EXPECT_EQ(MeshCopySet::AcquireFor(source, 11).index, 0) << "the slot already held";
  MeshCopyHandle b = set->Acquire(12);
  EXPECT_EQ(b.index, 1);
  // Both slots are taken by owners 11 and 12, so the third owner makes the set grow from 2 to 4
  // and gets the first new slot.
  MeshCopyHandle c = set->Acquire(13);
  EXPECT_EQ(c.index, 2);
  EXPECT_EQ(set->SlotCount(), 4);

  Ref<Mesh> copy = a.GetMesh();
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(copy->name(), std::string("wall") + MeshCopySet::kNameSeparator + "0");
  // Slot 3 has no owner at this point, yet its mesh can already be read and is named after its
  // slot.
  EXPECT_EQ(set->CopyAt(3)->name(), std::string("wall") + MeshCopySet::kNameSeparator + "3");
  EXPECT_EQ(copy->triangles(), (std::vector<int>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(copy->subMeshCount(), 1) << "all triangles as one list";
  EXPECT_EQ(a.GetSubMeshCount(), 2) << "the source's";
  EXPECT_EQ(set->GetTriangles(), source->triangles());

  EXPECT_TRUE(a.Release());
  EXPECT_FALSE(a.Release()) << "released already";
  // Handle a still carries index 0, which now belongs to owner 14. Validity therefore has to
  // depend on the owner as well as the index, or the old handle could release a slot that is in
  // use.
  MeshCopyHandle d = set->Acquire(14);
  EXPECT_EQ(d.index, 0) << "the first free slot";
  EXPECT_FALSE(a.IsValid()) << "the old handle is stale";
  EXPECT_FALSE(a.Release()) << "and never frees the new owner's slot";
  EXPECT_EQ(set->OwnerAt(0), 14);
  EXPECT_EQ(a.GetMesh().get(), nullptr);
  // A stale handle answers -1, which cannot be mistaken for a real count.
  EXPECT_EQ(a.GetSubMeshCount(), -1);

  EXPECT_EQ(MeshCopySet::GetOrCreate(nullptr), nullptr);
  EXPECT_EQ(MeshCopySet::AcquireFor(nullptr, 1).set, nullptr);
}

TEST_F(MeshCopiesTest, ABindingSwitchesBetweenItsBaseMeshAndOneKeptCopy) {
  Ref<Mesh> source = Quad("prop");
  Ref<engine::GameObject> go = engine::GameObject::Create("group");
  MeshCopyBinding binding;
  binding.ownerId = go->GetInstanceID();
  binding.baseMesh = Mesh::Create("base");
  binding.set = MeshCopySet::GetOrCreate(source);
  binding.filter = go->AddComponent<engine::MeshFilter>();
  binding.renderer = go->AddComponent<engine::MeshRenderer>();

  // Takes a slot for this owner, shows its copy in the filter and gives the renderer the source as
  // additional vertex stream.
  binding.ShowBaseMesh(false);
  Ref<Mesh> copy = binding.GetSharedMesh();
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(binding.renderer->additionalVertexStreams.get(), source.get()) << "drawn over the source's stream";
  binding.ShowBaseMesh(false);
  EXPECT_EQ(binding.GetSharedMesh().get(), copy.get()) << "the same slot";
  // Going back to the base mesh undoes all three steps: the filter, the stream and the slot, whose
  // owner reads 0 when free.
  binding.ShowBaseMesh(true);
  EXPECT_EQ(binding.GetSharedMesh().get(), binding.baseMesh.get());
  EXPECT_EQ(binding.renderer->additionalVertexStreams.get(), nullptr);
  EXPECT_EQ(binding.set->OwnerAt(0), 0) << "the slot went back";

  // With the base mesh destroyed, asking for it falls back to a copy, so the object does not lose
  // its mesh.
  engine::Object::DestroyImmediate(binding.baseMesh);
  binding.ShowBaseMesh(true);
  EXPECT_NE(binding.GetSharedMesh().get(), nullptr) << "no base mesh left: the copy shows";
  EXPECT_EQ(binding.GetSourceTriangles()->size(), 6u);

  // A binding needs its renderer to switch meshes; with it gone, ShowBaseMesh leaves the filter as
  // it is.
  engine::Object::DestroyImmediate(binding.renderer.get());
  Ref<Mesh> shown = binding.GetSharedMesh();
  binding.ShowBaseMesh(false);
  EXPECT_EQ(binding.GetSharedMesh().get(), shown.get()) << "an unbound binding changes nothing";
  // Saved first because the binding gives up its source on Release, as the null triangle list
  // shows, while the slot still has to be checked. Release frees the slot even though the renderer
  // is gone.
  MeshCopySet* set = binding.set;
  binding.Release();
  EXPECT_EQ(set->OwnerAt(0), 0);
  EXPECT_EQ(binding.GetSourceTriangles(), nullptr);
  engine::Object::DestroyImmediate(go.get());
}

TEST_F(MeshCopiesTest, CopiesOfALargeSourceKeepItsThirtyTwoBitIndices) {
  Ref<Mesh> source = Mesh::Create("large");
  // Set before the data, since index 69999 is above 65535, the largest 16-bit value. Cut to 16
  // bits it would become 69999 - 65536 = 4463 and point at the wrong vertex.
  ASSERT_TRUE(source->SetIndexFormat(engine::IndexFormat::UInt32));
  std::vector<Vector3> vertices(70000);
  for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = {static_cast<float>(i), 0, 0};
  ASSERT_TRUE(source->SetVertices(vertices));
  ASSERT_TRUE(source->SetTriangles({0, 1, 69999}));
  Ref<Mesh> copy = MeshCopySet::AcquireFor(source, 1).GetMesh();
  ASSERT_NE(copy.get(), nullptr);
  EXPECT_EQ(copy->indexFormat(), engine::IndexFormat::UInt32);
  EXPECT_EQ(copy->vertexCount(), 70000);
  EXPECT_EQ(copy->triangles(), (std::vector<int>{0, 1, 69999}));
}

TEST_F(MeshCopiesTest, TheTeardownDestroysEveryCopyAndForgetsTheSets) {
  Ref<Mesh> source = Quad("crate");
  MeshCopyHandle h = MeshCopySet::AcquireFor(source, 5);
  Ref<Mesh> copy = h.GetMesh();
  MeshCopySet::DestroyAll();  // the battle's teardown
  // Running a frame lets any destruction put off to the end of the frame happen before the copy is
  // checked.
  Frame();
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_EQ(MeshCopySet::SetCount(), 0u);
  EXPECT_TRUE(h.IsValid()) << "the owner tables survive";
  EXPECT_EQ(h.GetMesh().get(), nullptr) << "resolving to no mesh";
  EXPECT_NE(source.get(), nullptr) << "the source stays";
  // The old set stays readable through the handle, so the new one has a different address.
  EXPECT_NE(MeshCopySet::GetOrCreate(source), h.set) << "a new set afterwards";
}

}  // namespace
}  // namespace kestrel::render
