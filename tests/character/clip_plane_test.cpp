// The wall clip plane: staggered updates, the wall probe in small physics
// scenes and the vector the renderers get.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "character/ClipPlane.h"
#include "engine/Material.h"
#include "engine/Time.h"
#include "engine/physics/PhysicsFixture.h"

namespace kestrel::character {
namespace {

using engine::Vector3;

// Keeps every object a case makes and destroys it at the end. A wall left in the scene would be
// hit by the probe of a later case.
class ClipPlaneTest : public engine::testing::PhysicsTest {
 protected:
  ~ClipPlaneTest() override {
    for (auto& o : objects) engine::Object::DestroyImmediate(o.get());
  }
  engine::Ref<engine::BoxCollider> Wall(Vector3 at, Vector3 size, const std::string& tag = "") {
    // The position is the centre and the size the full extent: a wall at x 4 with a thickness of
    // 0.2 has its near face at 3.9.
    engine::Ref<engine::BoxCollider> c = Box("wall", at, size);
    c->gameObject()->SetTag(tag);
    objects.push_back(c->gameObject());
    return c;
  }
  std::vector<engine::Ref<engine::GameObject>> objects;
};

// Notes when it was asked for a plane and gives none, so the schedule can be tested without walls.
struct CountingTarget final : ClipPlaneTarget {
  std::vector<std::pair<int, float>> computed;  // frame, time
  std::optional<engine::Plane> ComputePlane(float, float) override {
    computed.emplace_back(engine::Time::frameCount(), engine::Time::time());
    return std::nullopt;
  }
};

TEST_F(ClipPlaneTest, ThreeTargetsEachUpdateOnTheirFrameAtMostEveryTenthOfASecond) {
  std::vector<CountingTarget*> targets;
  for (int i = 0; i < 3; ++i) {
    objects.push_back(engine::GameObject::Create("target"));
    targets.push_back(objects.back()->AddComponent<CountingTarget>().get());
  }
  // Makes 1.2 seconds. A target's turn comes every third frame, or 0.06 seconds, so the first turn
  // at least 0.1 after the last is the second one, at 0.12. That allows about ten updates each,
  // and the check for five leaves room.
  for (int f = 0; f < 60; ++f) Frame(0.02);
  for (int i = 0; i < 3; ++i) {
    // Must hold before the loop below, which expects target i to update on frames whose number
    // leaves i when divided by 3.
    ASSERT_EQ(ClipPlaneTarget::IndexOf(targets[i]), i);
    const auto& c = targets[i]->computed;
    ASSERT_GE(c.size(), 5u) << i;
    for (size_t k = 0; k < c.size(); ++k) {
      EXPECT_EQ(c[k].first % 3, i);
      if (k > 0) EXPECT_GE(c[k].second - c[k - 1].second, ClipPlaneTarget::kInterval - 1e-4f);
    }
  }
  // The pause is static and holds for all targets, so it has to be lifted again or it would carry
  // over into later cases.
  ClipPlaneTarget::SetPaused(true);
  const size_t before = targets[0]->computed.size();
  // 0.6 seconds, or four turns for each target and well past the interval, so only the pause can
  // hold the updates back.
  for (int f = 0; f < 12; ++f) Frame(0.05);
  EXPECT_EQ(targets[0]->computed.size(), before);
  ClipPlaneTarget::SetPaused(false);
}

TEST_F(ClipPlaneTest, TheProbeSeesThroughTaggedCollidersAndPassesOverFloors) {
  engine::Ref<engine::BoxCollider> glass = Wall({2, 1, 0}, {0.2f, 4, 4}, "Glass");
  Wall({4, 1, 0}, {0.2f, 4, 4});
  Wall({0, -0.5f, 0}, {40, 1, 40});  // the floor, top at y 0
  const Vector3 eye{0, 1, 0};
  // From the eye at y 1, the first point lies under the floor, the second almost at the eye, and
  // the third behind both the glass and the far wall. The two points that give no plane must not
  // end the search before the third.
  const std::optional<engine::Plane> plane = WallProbe::ComputePlane({{1, -2, 0}, {0.1f, 1, 0.1f}, {6, 1, 0}}, eye);
  ASSERT_TRUE(plane);  // the floor segment gave none, the point at the eye no segment
  EXPECT_NEAR(plane->normal.x, -1, 1e-4f);
  EXPECT_NEAR(plane->normal.y, 0, 1e-4f);
  // The plane faces the eye, and normal * point + distance is 0 on the wall: -1 * 3.9 + 3.9.
  EXPECT_NEAR(plane->distance, 3.9f, 1e-3f);  // the far wall's face at x 3.9
  EXPECT_TRUE(glass->enabled());

  // Only see-through colliders between: no wall, and every one is enabled again.
  std::vector<engine::Ref<engine::BoxCollider>> panes;
  // Two panes more than the probe may skip, so it can reach its limit before it has passed them
  // all. Giving up has to count as no wall and must still enable the colliders it had turned off.
  for (int i = 0; i < WallProbe::Settings().maxSkips + 2; ++i) panes.push_back(Wall({-2.0f - i, 1, 0}, {0.2f, 4, 4}, "Fence"));
  EXPECT_FALSE(WallProbe::FindWall(eye, {-20, 1, 0}));
  for (const auto& p : panes) EXPECT_TRUE(p->enabled());

  // Only the horizontal direction counts. These points differ in height alone, so there is no
  // direction to move in, and the second point comes back unchanged.
  EXPECT_EQ(WallProbe::OffsetTowards({1, 5, 0}, {1, 0, 0}), (Vector3{1, 0, 0}));
  const Vector3 moved = WallProbe::OffsetTowards({5, 0, 0}, {1, 2, 0});
  EXPECT_NEAR(moved.x, 1 + WallProbe::Settings().offsetDistance, 1e-5f);
  EXPECT_EQ(moved.y, 2);
}

// The least a clip plane target needs from its character: the renderers and an eye at (0, 1, 0),
// level with the bone used below.
struct Source final : IClipPlaneSource {
  RendererList body;
  RendererList GetBodyRenderers() const override { return body; }
  int GetMotionState() const override { return 1; }
  int GetActionId() const override { return 0; }
  Vector3 GetEyePosition() const override { return {0, 1, 0}; }
};

TEST_F(ClipPlaneTest, AVisibleCharacterBehindAWallGetsItsPlaneAndAnInvisibleOneNone) {
  Wall({4, 1, 0}, {0.2f, 4, 4});
  objects.push_back(engine::GameObject::Create("character"));
  Source source;
  source.body.push_back(objects.back()->AddComponent<engine::Renderer>());
  engine::Ref<CharacterClipPlaneTarget> target = objects.back()->AddComponent<CharacterClipPlaneTarget>();
  objects.push_back(engine::GameObject::Create("bone"));
  objects.back()->transform()->SetPosition({6, 1, 0});
  target->boneTransforms.push_back(objects.back()->transform());
  target->source = &source;
  // Reads the vector back from the renderer's own property block, so the case checks what would
  // reach the shader and not the target's inner state.
  auto clipOf = [&] {
    engine::MaterialPropertyBlock block;
    source.body[0]->GetPropertyBlock(block);
    return block.GetVector(ClipPlaneTarget::kClipProperty);
  };
  // Longer than the 0.1 second interval, so one frame is enough for an update.
  Frame(0.2);
  const engine::Vector4 seen = clipOf();
  EXPECT_NEAR(seen.x, -1, 1e-4f);
  EXPECT_NEAR(seen.w, 3.9f, 1e-3f);

  // Culling must replace the plane set before, not leave it: the old wall would otherwise still
  // cut the model.
  source.body[0]->SetCulled(true);
  Frame(0.2);
  const engine::Vector4 hidden = clipOf();
  EXPECT_EQ(hidden.x, 0);
  EXPECT_EQ(hidden.y, 1);
  EXPECT_EQ(hidden.z, 0);
  // With an infinite distance every finite point lies in front of the plane, so nothing is
  // clipped. isinf accepts both signs, hence the second check.
  EXPECT_TRUE(std::isinf(hidden.w) && hidden.w > 0);
  EXPECT_FALSE(target->GetPlane());
  // The source is a local and is gone before the fixture destroys the target, which must not be
  // left pointing at it.
  target->source = nullptr;
}

}  // namespace
}  // namespace kestrel::character
