#pragma once
// Rope scenes: a registry, walls with outlines, and markers under a wall's
// container, started by one frame.
#include <string>
#include <vector>

#include "world/WorldFixture.h"
#include "world/rope/RopeArea.h"
#include "world/rope/RopeTarget.h"
#include "world/rope/RopeWall.h"

namespace kestrel::world::testing {

class RopeTest : public WorldTest {
 protected:
  Ref<RopeAreaRegistry> Registry() { return GameObject::Create("registry")->AddComponent<RopeAreaRegistry>(); }
  /// A wall at the origin point with the given yaw and outlines (plane coordinates).
  Ref<RopeWall> Wall(Vector3 origin, float yaw, std::vector<std::vector<Vector3>> outlines = {}, int id = -1) {
    Ref<GameObject> go = GameObject::Create("wall");
    go->SetActive(false);
    Ref<RopeWall> wall = go->AddComponent<RopeWall>();
    wall->SetId(id);
    wall->SetKind(1);
    wall->GetData().origin = origin;
    wall->GetData().yaw = yaw;
    for (auto& points : outlines) wall->GetData().outlines.push_back(WallOutline{points});
    go->SetActive(true);
    return wall;
  }
  static std::vector<Vector3> Square(float size) { return {{0, 0, 0}, {size, 0, 0}, {size, size, 0}, {0, size, 0}}; }
  /// A target under the wall's container with a box collider, started by a frame.
  Ref<RopeTarget> Target(const Ref<RopeWall>& wall, RopeTargetKind kind, Vector3 position, Vector3 boxSize = {1, 1, 1},
                         bool start = true) {
    Ref<GameObject> go = GameObject::Create("target");
    go->transform()->SetParent(wall->GetContainer());
    go->transform()->SetPosition(position);
    go->AddComponent<BoxCollider>()->SetSize(boxSize);
    Ref<RopeTarget> target = go->AddComponent<RopeTarget>();
    target->kind = kind;
    if (start) Frame();
    return target;
  }
};

}  // namespace kestrel::world::testing
