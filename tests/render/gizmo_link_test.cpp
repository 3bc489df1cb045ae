// The gizmo link draws a line between its two nodes and marks itself their owner.
#include "render/GizmoNode.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/DebugDraw.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::render {
namespace {

using engine::Ref;

// Keeps the objects a test makes, so that they can be removed when it ends.
class GizmoLinkTest : public engine::testing::EngineTest {
 protected:
  ~GizmoLinkTest() override {
    // Destroyed at once rather than at a later frame, so their gizmos take no part in a pass run
    // by another test.
    for (auto& o : objects) engine::Object::DestroyImmediate(o.get());
  }
  Ref<engine::GameObject> Make(const std::string& name) {
    Ref<engine::GameObject> go = engine::GameObject::Create(name);
    objects.push_back(go);
    return go;
  }
  std::vector<Ref<engine::GameObject>> objects;
};

TEST_F(GizmoLinkTest, DrawsBetweenItsNodesInItsOwnColour) {
  Ref<GizmoNode> a = Make("A")->AddComponent<GizmoNode>();
  Ref<GizmoNode> b = Make("B")->AddComponent<GizmoNode>();
  b->transform()->SetPosition({0, 5, 0});
  Ref<GizmoLink> link = Make("Link")->AddComponent<GizmoLink>();
  // Both ends are still unset in this pass, so the link must not claim a node.
  engine::Gizmos::RunPass();
  EXPECT_FALSE(a->owner) << "nothing without both nodes";
  link->first = a;
  link->second = b;
  // The global gizmo colour is set to blue first; the red line below shows that the link picks its
  // own colour.
  engine::Gizmos::SetColor(engine::Color(0, 0, 1, 1));
  // Only the growth is compared, so lines already in the list do no harm.
  const size_t lines = engine::DebugDraw::Lines().size();
  engine::Gizmos::RunPass();
  ASSERT_EQ(engine::DebugDraw::Lines().size(), lines + 1);
  EXPECT_EQ(engine::DebugDraw::Lines().back().color, engine::Color(1, 0, 0, 1));
  EXPECT_EQ(a->owner.get(), link.get());
  EXPECT_EQ(b->owner.get(), link.get());
}

}  // namespace
}  // namespace kestrel::render
