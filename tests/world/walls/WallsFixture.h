#pragma once
// Destructible walls in a running battle: the level fixture's battle context
// and scene-prop registration, the wall parts of the render tests (a row
// asset, decal shader, wall job manager), and a fracture prefab with one box
// collider per block listed by its collider set.

#include <memory>
#include <string>
#include <vector>

#include "battle/effects/Effects.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "render/culling/RayCulledRenderer.h"
#include "render/walls/WallColliderSet.h"
#include "render/walls/WallFixture.h"
#include "world/level/LevelFixture.h"
#include "world/walls/DestructibleWall.h"

namespace kestrel::world::testing {

class WallsTest : public LevelTest, public render::testing::WallParts {
 protected:
  WallsTest() {
    engine::RegisterPhysicsComponents();  // the fracture prefab's colliders are cloned by type
    DestructibleWall::ResetStencilCounter();
    manager_ = engine::Ref<render::VisibilityManager>(render::VisibilityManager::GetInstance());  // the battle's
  }
  ~WallsTest() override {
    for (auto& go : objects_) {
      if (go) engine::Object::DestroyImmediate(go.get());
    }
  }

  /// An asset of n blocks whose fracture prefab has block i's box at x = i.
  render::WallAsset& Asset(int n) {
    assets_.push_back(Row(n));
    render::WallAsset& a = *assets_.back();
    engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("fracture");
    objects_.push_back(prefab);
    prefab->transform()->SetPosition({0, -100, 0});
    auto set = prefab->AddComponent<render::WallColliderSet>();
    for (int i = 0; i < n; ++i) {
      engine::Ref<engine::GameObject> block = engine::GameObject::Create("block" + std::to_string(i));
      block->transform()->SetParent(prefab->transform(), false);
      block->transform()->SetLocalPosition({static_cast<float>(i), 0, 0});
      set->colliders.push_back(block->AddComponent<engine::BoxCollider>());
    }
    a.fracturePrefab = prefab;
    return a;
  }
  /// A started wall with its own solid box, optionally a ray-culled renderer.
  template <class T = DestructibleWall>
  engine::Ref<T> Wall(render::WallAsset& asset, int id = 17, bool culled = false, bool decals = false) {
    engine::Ref<engine::GameObject> go = WallObject("wall" + std::to_string(id));
    go->SetActive(false);
    go->AddComponent<engine::BoxCollider>();
    if (culled) go->AddComponent<render::RayCulledRenderer>();
    engine::Ref<T> wall = go->AddComponent<T>();
    wall->SetId(id);
    wall->asset = engine::Ref<render::WallAsset>(&asset);
    wall->meshFilter = go->GetComponent<engine::MeshFilter>();
    if (decals) wall->decalSettings = std::make_shared<render::WallDecalSettings>(asset.decals);
    go->SetActive(true);
    Frame();
    return wall;
  }
  static std::vector<bool> Standing(const DestructibleWall& w) {
    std::vector<bool> s;
    for (const auto& c : w.GetColliders()) s.push_back(c->enabled());
    return s;
  }

  engine::Ref<render::VisibilityManager> manager_;
  std::vector<std::unique_ptr<render::WallAsset>> assets_;
  std::vector<engine::Ref<engine::GameObject>> objects_;
};

}  // namespace kestrel::world::testing
