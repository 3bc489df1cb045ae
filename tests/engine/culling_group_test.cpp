// Culling groups: spheres against a camera's frustum, change events, the erase-swap-back.

#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "engine/Camera.h"
#include "engine/CullingGroup.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"

namespace kestrel::engine::testing {
namespace {

// The group reads the fixture's own sphere array through a pointer and a count, so a test moves a
// sphere just by writing to the vector. The vector must therefore not reallocate while the group
// uses it. Change events collect in the order they are raised.
class CullingGroupTest : public EngineTest {
 protected:
  CullingGroupTest() {
    camera = GameObject::Create("eye")->AddComponent<Camera>();
    camera->SetAspect(1);
    group.SetBoundingSpheres(spheres.data(), static_cast<int>(spheres.size()));
    group.onStateChanged = [this](const CullingGroupEvent& e) { events.push_back(e); };
  }
  Ref<Camera> camera;
  std::vector<BoundingSphere> spheres = std::vector<BoundingSphere>(4);
  CullingGroup group;
  std::vector<CullingGroupEvent> events;
};

TEST_F(CullingGroupTest, SpheresInFrontOfTheCameraBecomeVisibleOnTheNextFrame) {
  spheres[0] = {{0, 0, 10}, 1};     // ahead
  spheres[1] = {{0, 0, -10}, 1};    // behind
  spheres[2] = {{30, 0, 10}, 1};    // far to the side
  spheres[3] = {{12, 0, 10}, 7};    // outside by its centre, inside by its radius
  group.SetBoundingSphereCount(4);
  group.SetTargetCamera(camera);
  EXPECT_FALSE(group.IsVisible(0)) << "visibility is the last evaluation's";
  Frame();
  EXPECT_TRUE(group.IsVisible(0));
  EXPECT_FALSE(group.IsVisible(1));
  EXPECT_FALSE(group.IsVisible(2));
  EXPECT_TRUE(group.IsVisible(3));
  // Spheres count as not visible before the first evaluation, so just 0 and 3 report a change; 1
  // and 2 stay hidden and report nothing.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].index, 0);
  EXPECT_TRUE(events[0].hasBecomeVisible());
  events.clear();
  Frame();
  EXPECT_TRUE(events.empty()) << "only changes are reported";
  // Written straight into the shared array with no second SetBoundingSpheres; the next frame picks
  // up the new position.
  spheres[0].position = {0, 0, -10};
  Frame();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].hasBecomeInvisible());
  // Index 7 lies past the count of 4 and reads as not visible.
  EXPECT_FALSE(group.IsVisible(7));
}

TEST_F(CullingGroupTest, EraseSwapBackMovesTheLastSphereAndItsState) {
  spheres[0] = {{0, 0, -10}, 1};
  spheres[1] = {{0, 0, 5}, 1};
  spheres[2] = {{0, 0, 10}, 2};
  group.SetBoundingSphereCount(3);
  group.SetTargetCamera(camera);
  Frame();
  events.clear();
  // Sphere 2 (radius 2, visible) moves into slot 0, in the caller's array too. Were its state left
  // behind, slot 0 would keep the erased sphere's hidden state and the next frame would report a
  // false change.
  group.EraseSwapBack(0);
  EXPECT_EQ(group.GetBoundingSphereCount(), 2);
  EXPECT_EQ(spheres[0].radius, 2);
  EXPECT_TRUE(group.IsVisible(0));
  Frame();
  EXPECT_TRUE(events.empty()) << "the moved sphere kept its state";
}

TEST_F(CullingGroupTest, WithoutALiveCameraNothingIsEvaluatedAndADisposedGroupIsInert) {
  spheres[0] = {{0, 0, 10}, 1};
  group.SetBoundingSphereCount(1);
  Frame();
  EXPECT_TRUE(events.empty());
  group.SetTargetCamera(camera);
  // The target is still set, but its object is gone before the frame runs, so even a sphere
  // straight ahead yields no event.
  Object::DestroyImmediate(camera->gameObject().get());
  Frame();
  EXPECT_TRUE(events.empty());
  group.Dispose();
  EXPECT_EQ(group.GetBoundingSphereCount(), 0);
  group.SetBoundingSphereCount(1);
  EXPECT_EQ(group.GetBoundingSphereCount(), 0);
}

class RendererVisibilityTest : public EngineTest {
 protected:
  /// A renderer of a 2 m box at the point.
  Ref<MeshRenderer> BoxAt(Vector3 at) {
    Ref<GameObject> o = GameObject::Create("box");
    o->transform()->SetPosition(at);
    Ref<Mesh> mesh = Mesh::Create("box");
    // Centre and full size: the box reaches 1 m from the object's position along each axis.
    mesh->SetBounds(Bounds({0, 0, 0}, {2, 2, 2}));
    o->AddComponent<MeshFilter>()->sharedMesh = mesh;
    return o->AddComponent<MeshRenderer>();
  }
};

TEST_F(RendererVisibilityTest, ARendererIsSeenOnlyInsideAnEnabledCamerasFrustumOrWithNoCameraAtAll) {
  auto renderer = [this](Vector3 at) { return BoxAt(at); };
  // The third box spans x 5.2 to 7.2 and z 9 to 11. A frustum widens with depth, so the inner
  // corner at z = 11 can be inside while the centre is not.
  Ref<MeshRenderer> ahead = renderer({0, 0, 10}), behind = renderer({0, 0, -10}), edge = renderer({6.2f, 0, 10});
  EXPECT_TRUE(ahead->isVisible());
  EXPECT_TRUE(behind->isVisible()) << "no camera: nothing culls";

  Ref<Camera> camera = GameObject::Create("eye")->AddComponent<Camera>();
  camera->SetAspect(1);
  // No Frame() runs between adding the camera and asking, so the answer follows the cameras as
  // they are now, unlike a group's stored visibility.
  EXPECT_TRUE(ahead->isVisible());
  EXPECT_FALSE(behind->isVisible());
  EXPECT_TRUE(edge->isVisible()) << "its centre is outside, a corner inside";
  ahead->SetCulled(true);
  EXPECT_FALSE(ahead->isVisible()) << "culled stays unseen";
  ahead->SetCulled(false);

  // A second camera turned round sees the one behind; disabled, it sees nothing.
  Ref<Camera> back = GameObject::Create("back")->AddComponent<Camera>();
  back->SetAspect(1);
  // Half a turn about y points this camera down negative z, toward the box at z = -10.
  back->transform()->SetRotation(Quaternion::Euler({0, 180, 0}));
  EXPECT_TRUE(behind->isVisible());
  back->SetEnabled(false);
  EXPECT_FALSE(behind->isVisible());
  camera->SetEnabled(false);
  EXPECT_TRUE(behind->isVisible()) << "every camera off is as no camera";
}

}  // namespace
}  // namespace kestrel::engine::testing
