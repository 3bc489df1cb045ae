// Arbitrary wall messages, as battle messages carry them (segment indices,
// block index lists, standing lists, healths, child indices), into a set of
// three segments of a four-block wall with decals, with frames in between so
// the wall job manager refreshes the walls and the decal jobs run. Nothing
// crashes and nothing reads outside the walls' arrays.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BattleWorld.h"
#include "ByteReader.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "render/walls/WallAsset.h"
#include "render/walls/WallColliderSet.h"
#include "world/walls/WallSegment.h"

namespace {

using namespace kestrel;
using engine::Ref;

constexpr int kBlocks = 4;

// Builds the one asset that the segments share: a row of blocks, each with two triangles and a
// left and a right face. The caller keeps it in a static for the whole process.
render::WallAsset* MakeAsset() {
  engine::RegisterPhysicsComponents();
  auto* asset = new render::WallAsset();
  std::vector<engine::Vector3> vertices;
  std::vector<int> all;
  for (int i = 0; i < kBlocks; ++i) {
    render::WallBlock b;
    b.centerX = static_cast<float>(i);
    b.radius = 0.5f;
    b.hasFaces = b.hasTriangles = true;
    // Block i owns vertices 4i to 4i + 3, pushed in that order below; block 2 gets triangles 8, 9,
    // 10 and 8, 10, 11.
    const int v = 4 * i;
    b.triangles = {v, v + 1, v + 2, v, v + 2, v + 3};
    all.insert(all.end(), b.triangles.begin(), b.triangles.end());
    for (int side = 0; side < 2; ++side) {
      render::WallFace f;
      // Points come in pairs, pair k being 2k and 2k + 1 at x = k - 0.5, and adjacent blocks share
      // the pair between them. Block 1 uses points 2 and 3 on its left, 4 and 5 on its right.
      f.pointA = 2 * (i + side);
      f.pointB = f.pointA + 1;
      const int other = side == 0 ? i - 1 : i + 1;
      // The outer faces of the first and last block have no neighbour and carry -1.
      f.neighbour = other >= 0 && other < kBlocks ? other : -1;
      f.triangles = {v, v + 1, v + 3};
      f.hasTriangles = true;
      b.faces.push_back(f);
    }
    asset->blocks.push_back(b);
    for (int k = 0; k < 4; ++k) vertices.push_back({static_cast<float>(i), static_cast<float>(k), 0});
  }
  for (int k = 0; k <= kBlocks; ++k) {
    asset->points.push_back({k - 0.5f, -0.5f});
    asset->points.push_back({k - 0.5f, 0.5f});
  }
  asset->decalFlags = 2;
  asset->copySource = engine::Mesh::Create("source");
  asset->copySource->SetVertices(vertices);
  asset->copySource->SetTriangles(all);
  asset->baseMesh = asset->copySource;
  asset->decals.holeMaterial = engine::Material::Create(engine::Shader::Define("Fuzz/Hole"));
  asset->BuildJobData();
  Ref<engine::GameObject> prefab = engine::GameObject::Create("fracture");
  auto set = prefab->AddComponent<render::WallColliderSet>();
  for (int i = 0; i < kBlocks; ++i) {
    Ref<engine::GameObject> block = engine::GameObject::Create("block");
    block->transform()->SetParent(prefab->transform(), false);
    // Pushed in block order, so colliders[i] belongs to block i.
    set->colliders.push_back(block->AddComponent<engine::BoxCollider>());
  }
  asset->fracturePrefab = prefab;
  return asset;
}

// Makes a list of 0 to 7 entries. Each is a raw int or a signed byte, so values near the four real
// blocks, such as 0xFF read as -1, mix with far ones; duplicates and any order can occur.
std::vector<int32_t> List(fuzz::ByteReader& in) {
  std::vector<int32_t> out(in.Byte() % 8);
  for (int32_t& v : out) v = (in.Byte() & 1) ? in.Int() : static_cast<int8_t>(in.Byte());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* w = new fuzz::BattleWorld();
  static render::WallAsset* asset = MakeAsset();
  static Ref<engine::Material> wallMaterial = engine::Material::Create(engine::Shader::Define("Fuzz/Wall"));
  Ref<engine::GameObject> owner = engine::GameObject::Create("owner");
  // Stays inactive while it is put together; it is switched on only after all three segments are
  // in the set.
  owner->SetActive(false);
  owner->AddComponent<world::SegmentOwnerProp>()->SetId(12);
  Ref<world::WallSegmentSet> set = owner->AddComponent<world::WallSegmentSet>();
  for (int s = 0; s < 3; ++s) {
    Ref<engine::GameObject> go = engine::GameObject::Create("segment");
    go->transform()->SetParent(owner->transform(), false);
    go->AddComponent<engine::MeshFilter>();
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(wallMaterial);
    Ref<world::WallSegment> segment = go->AddComponent<world::WallSegment>();
    segment->asset = Ref<render::WallAsset>(asset);
    // Each segment gets its own copy of the decal settings, while the asset itself is shared.
    segment->decalSettings = std::make_shared<render::WallDecalSettings>(asset->decals);
    set->segments.push_back(segment);
  }
  owner->SetActive(true);
  w->Frame();

  fuzz::ByteReader in{data, size};
  while (in.More()) {
    const uint8_t op = in.Byte();
    // Read for each op, even those that ignore it. Real indices are 0 to 2, a signed byte reaches
    // -128 to 127, and the 0x80 bit asks for a raw int: op 130 is a HitSegment with one.
    const int segment = (op & 0x80) ? in.Int() : static_cast<int8_t>(in.Byte());
    switch (op % 10) {
      case 0: set->HitSegment(segment, List(in)); break;
      case 1: set->RepairSegment(segment, List(in)); break;
      case 2: set->RestoreSegment(segment, List(in)); break;
      case 3: set->SetSegmentHealth(segment, in.Float()); break;
      case 4: set->ShowSegmentChild(segment, static_cast<int8_t>(in.Byte())); break;
      case 5: set->HideSegmentChild(segment, static_cast<int8_t>(in.Byte())); break;
      case 6: set->DeactivateSegment(segment); break;
      case 7: set->Activate(); break;
      case 8: set->Deactivate(); break;
      default: w->Frame(); break;
    }
  }
  // Lets a frame follow the last messages while the walls still exist. The world is static and
  // outlives them, so another frame runs after the destruction, before the next input.
  w->Frame();
  engine::Object::DestroyImmediate(owner.get());
  w->Frame();
  return 0;
}
