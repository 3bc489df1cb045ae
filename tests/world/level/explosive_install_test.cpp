// The explosive's placing check against a wall and a floor of the physics scene.

#include <gtest/gtest.h>

#include <cmath>

#include "render/props/LevelMarkers.h"
#include "world/WorldFixture.h"
#include "world/level/ExplosiveInstallCheck.h"

namespace kestrel::world::testing {
namespace {

// Casts an aim at one wall and one floor and checks whether an explosive may be placed there. The
// constructor fills input_ with values that pass, and the tests change a few fields and run the
// check again, or call its slope and reach steps directly. Changes to input_ and to the wall last
// until the end of a test, so the order of the steps matters.
class ExplosiveTest : public WorldTest {
 protected:
  ExplosiveTest() {
    // A wall facing the player 2 m ahead (its face at z = 1.9) on a floor at y = 0.
    wall_ = Box("wall", {0, 1, 2}, {4, 4, 0.2f});
    Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    input_.aimRay = Ray({0, 0.8f, 0}, {0, 0, 1});
    input_.RayLayers = 1;
    input_.BoxLayers = 2;
    input_.BlockerLayers = 1;
    input_.AllowedSurfaceKinds = 1;  // kind 0
    input_.WallReach = 3;
    input_.HalfExtents = {0.2f, 0.2f, 0.05f};
    input_.ProbeRadius = 0.1f;
    input_.MinGroundHeight = 0.2f;
    input_.HeightWindow = 1.0f;
    input_.CornerRayExtra = 0.1f;
  }
  ExplosiveInstallResult Run() {
    ExplosiveInstallResult result;
    ExplosiveInstallCheck::Check(input_, result);
    return result;
  }
  Ref<BoxCollider> wall_;
  ExplosiveInstallInput input_;
};

TEST_F(ExplosiveTest, AWallChargeSitsOnTheFittedGroundInsideTheAimBand) {
  ExplosiveInstallResult r = Run();
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.surfaceKind, 0);
  EXPECT_NEAR(r.position.y, 0, 1e-3f) << "moved down onto the ground";
  EXPECT_NEAR(r.surfacePoint.z, 1.9f - 0.05f, 1e-4f) << "lifted off the face by the half depth";
  // The absolute value is taken because a quaternion and its negative are the same rotation, so a
  // dot product of -1 matches too.
  EXPECT_NEAR(std::abs(Quaternion::Dot(r.rotation, Quaternion::LookRotation({0, 0, 1}))), 1, 1e-4f);

  input_.aimRay = Ray({0, 0.1f, 0}, {0, 0, 1});
  r = Run();
  EXPECT_FALSE(r.ok) << "below the band";
  EXPECT_EQ(r.status, 2);
  input_.aimRay = Ray({0, 2.5f, 0}, {0, 0, 1});
  EXPECT_FALSE(Run().ok) << "above the band";
  // The wall spans y = -1 to 3, so the aim at 2.5 still hits it, and without the fit the charge
  // keeps that height.
  input_.SkipGroundFit = true;
  r = Run();
  EXPECT_TRUE(r.ok) << "no band, corners or reach without the ground fit";
  EXPECT_NEAR(r.position.y, 2.5f, 1e-4f);
}

TEST_F(ExplosiveTest, RefusalsAndThingsNotFound) {
  // From z = -1.2 to the face at 1.9 is 3.1 m, just over the WallReach of 3.
  input_.aimRay = Ray({0, 0.8f, -1.2f}, {0, 0, 1});
  EXPECT_EQ(Run().status, 2) << "more than 3 m away";

  input_.aimRay = Ray({0, 0.8f, 0}, {0, 0, 1});
  Ref<render::DestructibleSurface> surface = wall_->gameObject()->AddComponent<render::DestructibleSurface>();
  wall_->gameObject()->AddComponent<render::DestructibleSurfaceView>()->surface = surface;
  surface->sealed = true;
  EXPECT_EQ(Run().status, 1) << "sealed";
  // Unsealed before the kind changes, because both refusals give status 1 and could not be told
  // apart.
  surface->sealed = false;
  surface->surfaceType = 3;
  EXPECT_EQ(Run().status, 1) << "kind 3 is not allowed";
  input_.AllowedSurfaceKinds = 1 << 3;
  EXPECT_TRUE(Run().ok);

  // The post starts at x = 0.075, so the aim at x = 0 passes it and hits the wall. Its nearest
  // point is about 0.08 from that hit, within the ProbeRadius of 0.1.
  Ref<GameObject> post = Object("post", {0.1f, 0.8f, 1.85f});
  post->AddComponent<BoxCollider>()->SetSize({0.05f, 0.05f, 0.05f});
  post->AddComponent<render::ExplosiveBlockerMarker>();
  EXPECT_EQ(Run().status, 1) << "a blocker next to the hit";
  input_.AllowedSurfaceKinds |= 1 << ExplosiveInstallCheck::kBlockerBitKinds;
  EXPECT_TRUE(Run().ok) << "bit 6 skips the blocker test";
  Object::Destroy(post);
  Frame();

  wall_->gameObject()->SetName(ExplosiveInstallCheck::kRefusingObjectName);
  EXPECT_EQ(Run().status, 1);
}

TEST_F(ExplosiveTest, SurfaceSlopesAndFloorReachByVariant) {
  input_.SkipGroundFit = true;
  input_.BoxLayers = 0;
  struct Case {
    int kind;
    float normalY;
    bool ok;
  } cases[] = {{0, 0.2f, true}, {0, 0.21f, false}, {0, -0.2f, true}, {1, 0.2f, true}, {1, 0.19f, false},
               {7, 1.0f, true}};
  for (const Case& c : cases) {
    ExplosiveInstallResult result;
    // FitPlacement takes the surface kind from the result, so it is set before the call.
    result.surfaceKind = c.kind;
    const Vector3 n(0, c.normalY, -std::sqrt(1 - c.normalY * c.normalY));
    EXPECT_EQ(ExplosiveInstallCheck::FitPlacement(input_, result, {0, 1, 1.9f}, n), c.ok) << c.kind << " " << c.normalY;
  }

  // This hit at 10 is beyond both WallReach and FlatReachA, yet variants 0, 2 and 19 accept it
  // while variant 1 refuses the same input.
  RaycastHit far;
  far.distance = 10;
  input_.aimRay = Ray({0, 0, 0}, {0, -0.5f, 1});
  input_.FlatReachA = 1;
  input_.FlatRiseA = 1;
  for (int variant : {0, 2, 19}) {
    input_.Variant = variant;
    EXPECT_TRUE(ExplosiveInstallCheck::IsWithinReach(input_, far, true)) << variant;
  }
  input_.Variant = 1;
  EXPECT_FALSE(ExplosiveInstallCheck::IsWithinReach(input_, far, true));
  input_.Variant = 3;
  EXPECT_FALSE(ExplosiveInstallCheck::IsWithinReach(input_, far, true)) << "its own zero limits";
}

}  // namespace
}  // namespace kestrel::world::testing
