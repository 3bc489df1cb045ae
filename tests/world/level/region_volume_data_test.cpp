// The region volume's slot boxes from its plate view prefab.

#include <gtest/gtest.h>

#include "engine/Mesh.h"
#include "render/props/RegionVolumePlateView.h"
#include "world/WorldFixture.h"
#include "world/level/RegionVolumeData.h"

namespace kestrel::world::testing {
namespace {

// Builds a plate prefab from a list of part sizes, hands it to a RegionVolumeData and compares the
// blocking and trigger boxes that the data derives from it. Prefab() makes an inactive root with
// one mesh-carrying child per size. The test runs kinds 0, 1 and 2 through the same getters, then
// a kind without boxes. Expected centres are written relative to t_, the root's local position.
class RegionVolumeDataTest : public WorldTest {
 protected:
  /// A prefab at local (1, 0, 2) whose plate view lists parts of the sizes.
  Ref<GameObject> Prefab(const std::vector<Vector3>& sizes) {
    Ref<GameObject> root = GameObject::Create("plate");
    root->SetActive(false);
    root->transform()->SetLocalPosition(t_);
    Ref<render::RegionVolumePlateView> view = root->AddComponent<render::RegionVolumePlateView>();
    for (const Vector3& size : sizes) {
      Ref<GameObject> part = GameObject::Create("part");
      part->transform()->SetParent(root->transform(), false);
      Ref<Mesh> mesh = Mesh::Create("part mesh");
      mesh->SetBounds(Bounds({0, 0, 0}, size));
      Ref<MeshFilter> filter = part->AddComponent<MeshFilter>();
      filter->sharedMesh = mesh;
      view->parts.push_back(filter);
    }
    return root;
  }
  const Vector3 t_{1, 0, 2};
};

TEST_F(RegionVolumeDataTest, UprightFlatAndEmptyPlates) {
  // Widths take the maximum and heights the sum: 1.2 wide and 0.4 + 0.6 = 1 high. The part depths
  // 0.1 and 0.3 do not show in the results: the upright box is 0.05 thick, and its trigger, 1
  // deep, is centred at -(0.5 + 0.025) = -0.525.
  const std::vector<Vector3> parts{{1, 0.4f, 0.1f}, {1.2f, 0.6f, 0.3f}};
  struct Case {
    int kind;
    std::vector<Vector3> parts;
    Vector3 blockingSize, blockingCentre, triggerSize, triggerCentre;
  } cases[] = {
      {0, parts, {1.2f, 1, 0.05f}, {0, 0.5f, 0}, {1.2f, 0.5f, 1}, {0, 0.25f, -0.525f}},
      {1, {}, {}, {}, {}, {0, 0, -0.025f}},
      {2, parts, {1.2f, 1, 0.05f}, {0, 0, 0.025f}, {1.2f, 1, 0.5f}, {0, 0, -0.25f}},
  };
  for (const Case& c : cases) {
    RegionVolumeData data;
    data.kind = c.kind;
    data.viewPrefab = Prefab(c.parts);
    const RegionVolumeGeometry& g = data.GetGeometry();
    EXPECT_EQ(&data.GetGeometry(), &g) << "built once";
    EXPECT_VEC_NEAR(data.GetBlockingSize(), c.blockingSize, 1e-6f);
    EXPECT_VEC_NEAR(data.GetBlockingCentre(), t_ + c.blockingCentre, 1e-6f);
    EXPECT_VEC_NEAR(data.GetTriggerSize(), c.triggerSize, 1e-6f);
    EXPECT_VEC_NEAR(data.GetTriggerCentre(), t_ + c.triggerCentre, 1e-6f);
  }
  RegionVolumeData other;
  // Kind 5 gives zero boxes although the prefab has parts, and its centre leaves out t_ as well.
  other.kind = 5;
  other.viewPrefab = Prefab(parts);
  EXPECT_VEC_NEAR(other.GetBlockingSize(), Vector3(), 0);
  EXPECT_VEC_NEAR(other.GetTriggerCentre(), Vector3(), 0);
}

}  // namespace
}  // namespace kestrel::world::testing
