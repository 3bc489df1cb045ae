#pragma once
// A wall built in code: a row of n blocks, block i centred at (i, 0) with
// radius 0.5, face 0 towards block i - 1 and face 1 towards block i + 1 (no
// neighbour at the row's ends); face 0 of block i runs through points 2i and
// 2i + 1, face 1 through 2i + 2 and 2i + 3. Block i owns vertices 4i to
// 4i + 3 of the copy source. Also the decal shader and prefab the batches
// need, a wall renderer object and the battle's wall job manager.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "render/culling/VisibilityManager.h"
#include "render/mesh/MeshCopies.h"
#include "render/walls/DecalBatch.h"
#include "render/walls/WallAsset.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"

namespace kestrel::render::testing {

class WallParts {
 public:
  WallParts() {
    shader_ = engine::Shader::Define(GeometryDataUtil::kShaderName);
    prefab_ = engine::GameObject::Create("decal prefab");
    prefab_->AddComponent<engine::MeshFilter>();
    prefab_->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(engine::Material::Create(shader_));
    assets_->assets[GeometryDataUtil::kPrefabPath] = engine::Ref<engine::Object>(prefab_.get());
    session::AssetProvider::GetInstance().SetSource(assets_);
    holeMaterial = engine::Material::Create(engine::Shader::Define("Wall/Hole"));
    wallMaterial = engine::Material::Create(engine::Shader::Define("Wall/Base"));
  }
  ~WallParts() {
    for (auto& go : made_) {
      if (go) engine::Object::DestroyImmediate(go.get());
    }
    if (prefab_) engine::Object::DestroyImmediate(prefab_.get());
    GeometryDataUtil::Reset();
    MeshCopySet::DestroyAll();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }

  /// The row of `n` blocks, its flat form built.
  std::unique_ptr<WallAsset> Row(int n) {
    auto asset = std::make_unique<WallAsset>();
    std::vector<engine::Vector3> vertices;
    std::vector<int> all;
    for (int i = 0; i < n; ++i) {
      WallBlock b;
      b.centerX = static_cast<float>(i);
      b.radius = 0.5f;
      b.hasFaces = b.hasTriangles = true;
      const int v = 4 * i;
      b.triangles = {v, v + 1, v + 2, v, v + 2, v + 3};
      all.insert(all.end(), b.triangles.begin(), b.triangles.end());
      for (int side = 0; side < 2; ++side) {
        WallFace f;
        f.pointA = 2 * (i + side);
        f.pointB = 2 * (i + side) + 1;
        const int other = side == 0 ? i - 1 : i + 1;
        f.neighbour = other >= 0 && other < n ? other : -1;
        f.triangles = side == 0 ? std::vector<int>{v, v + 1, v + 3} : std::vector<int>{v + 1, v + 2, v + 3};
        f.hasTriangles = true;
        b.faces.push_back(std::move(f));
      }
      asset->blocks.push_back(std::move(b));
      for (float x : {i - 0.5f, i + 0.5f}) {
        vertices.push_back({x, -0.5f, 0});
        vertices.push_back({x, 0.5f, 0});
      }
    }
    for (int k = 0; k <= n; ++k) {
      asset->points.push_back({k - 0.5f, -0.5f});
      asset->points.push_back({k - 0.5f, 0.5f});
    }
    asset->thickness = 0.2f;
    asset->decalFlags = 2;
    asset->copySource = engine::Mesh::Create("wall source");
    asset->copySource->SetVertices(vertices);
    asset->copySource->SetTriangles(all);
    asset->baseMesh = engine::Mesh::Create("wall base");
    asset->baseMesh->SetVertices(vertices);
    asset->baseMesh->SetTriangles(all);
    asset->bounds = engine::Bounds({(n - 1) * 0.5f, 0, 0}, {static_cast<float>(n), 1, 0.2f});
    asset->vertexCount = 4 * n;
    asset->decals.holeMaterial = holeMaterial;
    asset->BuildJobData();
    return asset;
  }
  /// A wall object with a mesh filter and a renderer drawing the base material.
  engine::Ref<engine::GameObject> WallObject(const std::string& name = "wall") {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
    made_.push_back(go);
    go->AddComponent<engine::MeshFilter>();
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(wallMaterial);
    return go;
  }
  /// The battle's wall job manager.
  engine::Ref<VisibilityManager> Manager() {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("walls");
    made_.push_back(go);
    return go->AddComponent<VisibilityManager>();
  }
  /// A crack prefab whose renderer draws `m`.
  engine::Ref<engine::GameObject> CrackPrefab(engine::Ref<engine::Material> m) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("crack");
    made_.push_back(go);
    go->AddComponent<engine::MeshFilter>();
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(std::move(m));
    return go;
  }
  /// States of n blocks, all standing but those listed.
  static std::vector<uint8_t> Broken(int n, std::initializer_list<int> broken) {
    std::vector<uint8_t> s(static_cast<size_t>(n), 255);
    for (int b : broken) s[static_cast<size_t>(b)] = 0;
    return s;
  }

  engine::Ref<engine::Material> holeMaterial, wallMaterial;
  /// What the session's asset provider answers, by path.
  std::map<std::string, engine::Ref<engine::Object>>& Assets() { return assets_->assets; }

 private:
  engine::Ref<engine::Shader> shader_;
  engine::Ref<engine::GameObject> prefab_;
  std::shared_ptr<kestrel::testing::AssetTableSource> assets_ = std::make_shared<kestrel::testing::AssetTableSource>();
  std::vector<engine::Ref<engine::GameObject>> made_;
};

}  // namespace kestrel::render::testing
