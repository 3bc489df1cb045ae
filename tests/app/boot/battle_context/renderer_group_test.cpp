/*
 * Exercises a group that is drawn either by its parts' own renderers or by one combined mesh,
 * chosen by the summed cost of its active parts. Most tests build a group with MakeGroup, run a
 * frame so that it starts in combined mode, and then call Evaluate, which compares the sum with a
 * limit of 90 and switches the renderers. SetShown and SetIndividual change visibility and mode
 * directly, and the static forceIndividual flag overrides the choice by cost. In the last test a
 * culling entry drives the group instead of direct calls.
 */
#include "app/boot/RendererGroup.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/EngineFixture.h"
#include "support/LogCapture.h"
#include "util/VisibilityCullingManager.h"

namespace kestrel::app {
namespace {

class RendererGroupTest : public engine::testing::EngineTest {
 protected:
  // The flag is static and would carry over from a test that left it on, so each test starts with
  // it off.
  void SetUp() override { RendererGroup::forceIndividual = false; }

  /// A group with a filter and combined renderer, and one child renderer per
  /// cost; part n is triangle n of the source.
  engine::Ref<RendererGroup> MakeGroup(const std::vector<int>& costs) {
    auto go = engine::GameObject::Create("group");
    go->AddComponent<engine::MeshFilter>();
    go->AddComponent<engine::MeshRenderer>();
    auto group = go->AddComponent<RendererGroup>();
    group->meshKey = 7;
    group->meshSource = engine::Mesh::Create("source");
    // Each part has three vertices of its own and the indices simply count up. Three costs give
    // nine vertices and indices 0 to 8, of which part 1 has 3, 4 and 5.
    std::vector<engine::Vector3> vertices(costs.size() * 3);
    std::vector<int> triangles(vertices.size());
    for (size_t i = 0; i < triangles.size(); ++i) triangles[i] = static_cast<int>(i);
    group->meshSource->SetVertices(vertices);
    group->meshSource->SetTriangles(triangles);
    int n = 0;
    for (int cost : costs) {
      auto child = engine::GameObject::Create("part");
      child->transform()->SetParent(go->transform());
      child->AddComponent<engine::MeshRenderer>();
      group->parts.push_back({child, cost, n * 3, 3});
      ++n;
    }
    return group;
  }
  // Reads the renderer's enabled flag and not whether the part's object is active, so it can also
  // be asked about a part that is switched off.
  static bool PartOn(const engine::Ref<RendererGroup>& g, size_t i) {
    return g->parts[i].gameObject->GetComponent<engine::Renderer>()->enabled();
  }
  static bool CombinedOn(const engine::Ref<RendererGroup>& g) {
    return g->GetComponent<engine::MeshRenderer>()->enabled();
  }
};

TEST_F(RendererGroupTest, StartsCombinedAndSwitchesAtTheCostThreshold) {
  auto atLimit = MakeGroup({40, 50});
  auto overLimit = MakeGroup({40, 51});
  // The checks below set out from the combined mode that this frame leaves both groups in, before
  // any cost has been weighed.
  Frame();  // start: combined mode
  EXPECT_FALSE(atLimit->individual());
  EXPECT_FALSE(PartOn(atLimit, 0));
  EXPECT_TRUE(CombinedOn(atLimit));

  atLimit->Evaluate();
  EXPECT_TRUE(atLimit->individual()) << "a sum of exactly 90 keeps the own renderers";
  EXPECT_TRUE(PartOn(atLimit, 0) && PartOn(atLimit, 1));
  EXPECT_FALSE(CombinedOn(atLimit));

  overLimit->Evaluate();
  EXPECT_FALSE(overLimit->individual()) << "91 takes the combined mesh";
  auto filter = overLimit->GetComponent<engine::MeshFilter>();
  ASSERT_TRUE(filter->sharedMesh);
  EXPECT_NE(filter->sharedMesh, overLimit->meshSource) << "a copy of the source";
  EXPECT_EQ(filter->sharedMesh->triangles(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(overLimit->GetComponent<engine::MeshRenderer>()->additionalVertexStreams, overLimit->meshSource)
      << "drawn over the source's stream";

  // An inactive part neither costs nor joins the mesh.
  overLimit->parts[1].gameObject->SetActive(false);
  // Only the 40 of part 0 counts now, so the group drops under the limit and leaves combined mode.
  // The renderer of part 1 was turned off by combined mode and is not turned back on.
  overLimit->Evaluate();
  EXPECT_TRUE(overLimit->individual());
  EXPECT_TRUE(PartOn(overLimit, 0));
  EXPECT_FALSE(PartOn(overLimit, 1)) << "left as it was";

  // Destroying the group frees its mesh from the filter.
  auto other = MakeGroup({100});
  // This group was made after the first frame, so it needs one of its own to start.
  Frame();
  other->Evaluate();
  auto otherFilter = other->GetComponent<engine::MeshFilter>();
  ASSERT_TRUE(otherFilter->sharedMesh);
  // Only the group component is destroyed. Its game object and the filter on it live on, so the
  // filter can still be asked for its mesh.
  engine::Object::DestroyImmediate(other);
  EXPECT_FALSE(otherFilter->sharedMesh);
}

TEST_F(RendererGroupTest, TheCombinedCopyHoldsOnlyTheActivePartsTriangles) {
  auto group = MakeGroup({50, 50, 50});
  auto twin = MakeGroup({100});
  twin->meshSource = group->meshSource;  // one source, a copy each
  Frame();
  group->parts[1].gameObject->SetActive(false);
  // The two active parts still cost 100, over the limit, so the combined mesh is used and built
  // from triangles 0 and 2.
  group->Evaluate();
  twin->Evaluate();
  engine::Ref<engine::Mesh> copy = group->GetComponent<engine::MeshFilter>()->sharedMesh;
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->triangles(), (std::vector<int>{0, 1, 2, 6, 7, 8})) << "the switched-off part is hidden";
  EXPECT_EQ(group->meshSource->triangles().size(), 9u) << "the source keeps all";
  EXPECT_NE(twin->GetComponent<engine::MeshFilter>()->sharedMesh, copy);
  // The twin has a single part, so its copy holds just the first triangle of the three in the
  // shared source.
  EXPECT_EQ(twin->GetComponent<engine::MeshFilter>()->sharedMesh->triangles(), (std::vector<int>{0, 1, 2}));

  kestrel::testing::LogCapture log;
  group->parts[1].gameObject->SetActive(true);
  group->parts[2].b = 6;  // past the source's triangles
  // The mesh taken earlier shows the new triangles, so the group refills its copy and does not
  // replace it. Parts 0 and 1 go in as usual, and the bad range costs one logged error.
  group->Evaluate();
  EXPECT_EQ(copy->triangles(), (std::vector<int>{0, 1, 2, 3, 4, 5})) << "a bad range adds nothing";
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
}

TEST_F(RendererGroupTest, HidingTouchesOnlyTheRenderersOfTheCurrentMode) {
  auto group = MakeGroup({10});
  Frame();
  group->Evaluate();  // individual
  bool combinedBefore = CombinedOn(group);
  group->SetShown(false);
  EXPECT_FALSE(PartOn(group, 0));
  EXPECT_EQ(CombinedOn(group), combinedBefore) << "the combined renderer stays as it was";
  // The mode changes while the group is hidden, so it has to be remembered without turning
  // anything on. SetShown(true) then lights the renderer of the new mode.
  group->SetIndividual(false);
  EXPECT_FALSE(CombinedOn(group)) << "hidden groups show nothing in either mode";
  group->SetShown(true);
  EXPECT_TRUE(CombinedOn(group));
  EXPECT_FALSE(PartOn(group, 0));
}

TEST_F(RendererGroupTest, ForcingIndividualModeFlipsEveryGroup) {
  auto cheap = MakeGroup({10});
  auto dear = MakeGroup({200});
  Frame();
  cheap->Evaluate();  // left individual by its cost
  dear->Evaluate();
  RendererGroup::ToggleForceIndividual();
  EXPECT_TRUE(RendererGroup::forceIndividual);
  EXPECT_TRUE(cheap->individual());
  EXPECT_TRUE(dear->individual());
  // Switching the flag off puts the groups in combined mode without weighing them, even the cheap
  // one, whose cost of 10 had made it individual.
  RendererGroup::ToggleForceIndividual();
  EXPECT_FALSE(cheap->individual());
  EXPECT_FALSE(dear->individual());
  EXPECT_TRUE(CombinedOn(cheap));
}

// The culling entry on the group's object drives it: seen, it weighs its parts; out of view it hides.
TEST_F(RendererGroupTest, ItsCullingEntryShowsHidesAndEvaluatesIt) {
  auto root = engine::GameObject::Create("culling");
  auto manager = root->AddComponent<util::VisibilityCullingManager>();
  auto cameraObject = engine::GameObject::Create("camera");
  auto camera = cameraObject->AddComponent<engine::Camera>();  // at the origin, looking along +z
  Frame();
  auto group = MakeGroup({40, 40});
  group->transform()->SetPosition({0, 0, 5});
  auto entry = group->gameObject()->AddComponent<util::VisibilityCullingEntry>();
  manager->SetupGroup(camera, {10.0f, 50.0f});
  // The test never calls Evaluate itself, so individual mode here can only come from the culling
  // report, and that report has to follow the group's start within this frame.
  Frame();  // start in combined mode, then the first report: in view
  EXPECT_TRUE(group->individual()) << "weighed on coming into view: 80 keeps the own renderers";
  EXPECT_TRUE(group->shown() && PartOn(group, 0) && PartOn(group, 1));

  // Only the entry is moved and the group's transform stays at z = 5, so the entry's own position
  // is what decides.
  entry->SetPosition(0, 0, -20);  // behind the camera
  Frame();
  EXPECT_FALSE(group->shown());
  EXPECT_FALSE(PartOn(group, 0) || PartOn(group, 1));

  entry->SetPosition(0, 0, 5);
  Frame();
  EXPECT_TRUE(group->shown() && PartOn(group, 0) && PartOn(group, 1));
  // The group goes first, while the manager and the camera still exist.
  engine::Object::DestroyImmediate(group->gameObject().get());  // the entry's last report finds the group gone
  engine::Object::DestroyImmediate(root.get());
  engine::Object::DestroyImmediate(cameraObject.get());
}

}  // namespace
}  // namespace kestrel::app
