// Landing markers over a landing area 2 m up: the measuring rects, the sill
// and floor casts and the path check.

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "world/rope/RopeArea.h"
#include "world/rope/RopeFixture.h"
#include "world/rope/RopeTarget.h"

namespace kestrel::world::testing {
namespace {

// Only usability can be switched; the other answers are fixed, so a refused landing can be put
// down to the closed window.
struct Window final : Behaviour, IRopeWindow {
  bool GetStateA() const override { return true; }
  bool GetStateB() const override { return false; }
  bool IsUsable() const override { return usable; }
  bool IsPassable() const override { return true; }
  bool usable = true;
};

class LandingTest : public RopeTest {
 protected:
  LandingTest() {
    WriteSettings(R"("ControllerRadius": 0.3, "VaultSettings": {"SweepHeight": 0.5})");
    registry_ = Registry();
    Ref<GameObject> go = GameObject::Create("landing area");
    // Kept inactive until it is placed and has its component, so the area becomes active at its
    // final height of 2.
    go->SetActive(false);
    go->transform()->SetPosition({0, 2, 0});
    area_ = go->AddComponent<RopeLandingArea>();
    go->SetActive(true);
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  }
  /// A marker of the kind with rects of the given kinds at the z positions, started by a frame.
  Ref<RopeLandingMarker> Marker(int kind, std::vector<std::pair<int, float>> rects) {
    Ref<GameObject> go = GameObject::Create("marker");
    // Passing false keeps the local pose, so the marker takes its place from the container instead
    // of staying where it was created.
    go->transform()->SetParent(area_->GetContainer(), false);
    Ref<RopeLandingMarker> marker = go->AddComponent<RopeLandingMarker>();
    marker->SetKindSetting(kind);
    for (auto [rectKind, z] : rects) {
      Ref<GameObject> r = GameObject::Create("rect");
      r->transform()->SetParent(go->transform(), false);
      // A world position at the area's height, whatever the parents' poses are.
      r->transform()->SetPosition({0, 2, z});
      r->AddComponent<LandingRect>()->SetKind(rectKind);
    }
    // The frame comes after the rects are attached, so the marker starts with all its children in
    // place.
    Frame();
    return marker;
  }
  Ref<RopeAreaRegistry> registry_;
  Ref<RopeLandingArea> area_;
};

TEST_F(LandingTest, ASingleStageLandingOnTheFirstRect) {
  Ref<RopeLandingMarker> marker = Marker(2, {{0, 2}});
  ASSERT_NE(marker->GetRect(0), nullptr);
  EXPECT_EQ(marker->GetRect(1), nullptr);
  // The rise of the aim does not reach the entry: along this direction z = 2 lies at y = 0.6, yet
  // the entry is at the rect's height of 2.
  std::optional<OpeningJumpPath> path = marker->FindLanding({0, 0, 0}, {0, 0.3f, 1});
  ASSERT_TRUE(path);
  EXPECT_TRUE(path->startOnly);
  EXPECT_VEC_NEAR(path->entry, Vector3(0, 2, 2), 1e-5f);
  EXPECT_VEC_NEAR(path->exit, Vector3(), 0);
  EXPECT_VEC_NEAR(path->landing, Vector3(), 0);
  EXPECT_FALSE(marker->FindLanding({0, 2, 0}, {0, 0, 1})) << "at the area's height";
  EXPECT_FALSE(marker->FindLanding({5, 0, 0}, {0, 0, 1})) << "the ray misses the rect";

  Ref<Window> window = marker->gameObject()->AddComponent<Window>();
  marker->linkedObject = window;
  EXPECT_TRUE(marker->IsLinkOpen());
  window->usable = false;
  EXPECT_FALSE(marker->FindLanding({0, 0, 0}, {0, 0, 1})) << "a closed window";
}

TEST_F(LandingTest, ASillThenADropBehindTheThirdRect) {
  // The sill's top is at 1 + 0.1 = 1.1 and it runs from z = 2 to 2.3, right between the first two
  // rects. The third, at 2.8, is clear of it, so the cast there reaches the floor at 0 and the
  // landing is set 0.01 above.
  Box("sill", {0, 1, 2.15f}, {2, 0.2f, 0.3f});
  Ref<RopeLandingMarker> marker = Marker(1, {{0, 2}, {1, 2.3f}, {2, 2.8f}});
  std::optional<OpeningJumpPath> path = marker->FindLanding({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(path);
  EXPECT_FALSE(path->startOnly);
  EXPECT_VEC_NEAR(path->entry, Vector3(0, 1.1f, 2), 1e-3f);
  EXPECT_VEC_NEAR(path->exit, Vector3(0, 1.1f, 2.3f), 1e-3f);
  EXPECT_VEC_NEAR(path->landing, Vector3(0, 0.01f, 2.8f), 1e-3f);

  // A lintel above the sweep hides the drop point from the area's height.
  Ref<BoxCollider> lintel = Box("lintel", {0, 2.01f, 1}, {2, 0.05f, 0.05f});
  EXPECT_FALSE(marker->FindLanding({0, 0, 0}, {0, 0, 1}));
  // Removed before the kind changes, so it cannot affect the next result.
  Object::DestroyImmediate(lintel->gameObject());

  // Kind 4 stops at the sill.
  marker->SetKindSetting(4);
  path = marker->FindLanding({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(path);
  // startOnly does not mean that the exit is unset: here it is filled from the sill, while the
  // single-stage landing leaves it zero.
  EXPECT_TRUE(path->startOnly);
  EXPECT_VEC_NEAR(path->exit, Vector3(0, 1.1f, 2.3f), 1e-3f);
}

TEST_F(LandingTest, AMissingDropRectIsAnAuthoringErrorNamingTheMarker) {
  // With the sill and the first two rects in place, the missing third rect is the only thing that
  // can stop this landing.
  Box("sill", {0, 1, 2.15f}, {2, 0.2f, 0.3f});
  Ref<RopeLandingMarker> marker = Marker(1, {{0, 2}, {1, 2.3f}});
  // Capturing starts after the marker is built, so the errors counted come from FindLanding and
  // not from the setup.
  kestrel::testing::LogCapture capture;
  EXPECT_FALSE(marker->FindLanding({0, 0, 0}, {0, 0, 1}));
  ASSERT_GE(capture.Errors(), 1u);
  EXPECT_NE(capture.Dump().find(marker->gameObject()->name()), std::string::npos);
}

}  // namespace
}  // namespace kestrel::world::testing
