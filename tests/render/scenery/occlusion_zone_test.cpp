// Occlusion zones: hiding after the viewer left, entering again, the bypass,
// the viewer inside, an object shared by two zones, the sight ray, and the
// third tag set.
#include <gtest/gtest.h>

#include <vector>

#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "render/culling/VisibilityProbe.h"
#include "render/scenery/OcclusionZone.h"

namespace kestrel::util::testing {
namespace {

using engine::Ref;
using engine::Vector3;
using render::VisibilityProbe;

// Fixture for the zone tests. Each test starts with the culling on and a viewer at z -20, outside
// every zone the tests build around the origin, and steps the engine with Frame or Frames to let
// zones scan and hide.
class OcclusionZoneTest : public engine::testing::EngineTest {
 protected:
  OcclusionZoneTest() {
    VisibilityProbe::CullingDisabled = false;
    viewerObject = Make("Viewer", {0, 0, -20}, {1, 1, 1});
    viewerObject->SetTag("Player");
    viewer = viewerObject->AddComponent<OcclusionViewer>();
    // With tracking off, a sight test that runs ends in hiding, so these tests need no ray; the
    // sight ray test turns tracking back on.
    viewer->trackingEnabled = false;
    viewer->frameDelay = 2;
    // The source captures this fixture, so the destructor has to clear it before the object goes.
    OcclusionZone::SetViewerSource([this] { return viewer; });
  }
  ~OcclusionZoneTest() override {
    // Some tests destroy their own zones and scenery while made still lists them; a Ref to a
    // destroyed object reads as false and is skipped.
    for (auto& o : made) if (o) engine::Object::DestroyImmediate(o.get());
    // These are static values shared by the whole process, so they are put back here, or the next
    // test would inherit this one's settings.
    VisibilityProbe::CullingDisabled = true;
    VisibilityProbe::Level = 4;
    OcclusionZone::collectExtraTagged = true;
    OcclusionZone::SetViewerSource(nullptr);
  }
  Ref<engine::GameObject> Make(const char* name, Vector3 at, Vector3 size) {
    Ref<engine::GameObject> o = engine::GameObject::Create(name);
    o->transform()->SetPosition(at);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
    made.push_back(o);
    return o;
  }
  Ref<engine::GameObject> Scenery(Vector3 at) {
    Ref<engine::GameObject> o = Make("Scenery", at, {1, 1, 1});
    o->SetTag(OcclusionZone::kObjectTag);
    o->AddComponent<engine::MeshRenderer>();
    return o;
  }
  Ref<OcclusionZone> Zone(Vector3 at, Vector3 size) {
    Ref<engine::GameObject> o = Make("Zone", at, size);
    // The zone's box is a trigger, unlike the solid boxes Make gives the viewer, the scenery and
    // the wall.
    o->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    return o->AddComponent<OcclusionZone>();
  }
  static bool On(const Ref<engine::GameObject>& o) { return o->GetComponent<engine::MeshRenderer>()->enabled(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  Ref<engine::GameObject> viewerObject;
  Ref<OcclusionViewer> viewer;
  std::vector<Ref<engine::GameObject>> made;
};

TEST_F(OcclusionZoneTest, HidesAfterTheViewerLeftAndShowsOnEntryOrBypass) {
  Ref<engine::GameObject> rock = Scenery({0, 0, 0});
  Ref<engine::GameObject> far = Scenery({50, 0, 0});
  // The box reaches from -5 to 5 on each axis: the rock at 0 overlaps it, the object at x 50 does
  // not.
  Ref<OcclusionZone> zone = Zone({0, 0, 0}, {10, 10, 10});
  Frames(12);
  ASSERT_EQ(zone->objects().size(), 1u) << "only overlapping tagged objects";
  EXPECT_TRUE(zone->isOutside());
  EXPECT_TRUE(zone->isHidden());
  EXPECT_FALSE(On(rock));
  EXPECT_TRUE(On(far));
  EXPECT_FALSE(zone->IsShowing());

  zone->Enter();
  EXPECT_TRUE(On(rock));
  EXPECT_FALSE(zone->isOutside());
  EXPECT_FLOAT_EQ(zone->entryPoint().x, 0.0f) << "a direct entry keeps the zone-local centre";

  // The viewer never moved into the box, so the direct entry wears off and the zone hides again,
  // which gives the bypass something to undo.
  Frames(12);
  ASSERT_FALSE(On(rock));
  VisibilityProbe::CullingDisabled = true;
  Frame();
  EXPECT_TRUE(On(rock)) << "the bypass shows a hidden zone on the next frame";
}

TEST_F(OcclusionZoneTest, AViewerInsideKeepsTheZoneVisibleAtLowDetail) {
  VisibilityProbe::Level = 3;
  Ref<engine::GameObject> rock = Scenery({0, 0, 0});
  Ref<OcclusionZone> zone = Zone({0, 0, 0}, {10, 10, 10});
  // The point (2, 0, 2) lies within the box's half size of 5.
  viewerObject->transform()->SetPosition({2, 0, 2});
  Frames(16);
  EXPECT_TRUE(On(rock));
  EXPECT_FALSE(zone->isOutside()) << "the sight test (tracking off would hide) never ran";
}

TEST_F(OcclusionZoneTest, AnObjectSharedByTwoZonesStaysWhileTheOtherCountedIt) {
  Ref<engine::GameObject> shared = Scenery({0, 0, 0});
  Ref<engine::GameObject> ownA = Scenery({-4, 0, 0});
  // Zone a spans x -7 to 1 and zone b spans -1 to 7. The unit box at 0 touches both, the one at -4
  // only a, hence flags {true, false} for a and {true} for b.
  Ref<OcclusionZone> a = Zone({-3, 0, 0}, {8, 4, 4});
  Ref<OcclusionZone> b = Zone({3, 0, 0}, {8, 4, 4});
  Frame();
  a->RegisterWithCulling();
  b->RegisterWithCulling();
  ASSERT_EQ(a->sharedFlags(), (std::vector<bool>{true, false}));
  ASSERT_EQ(b->sharedFlags(), (std::vector<bool>{true}));
  // Only b has been entered, so the shared object's count is 1, and that count keeps it drawn when
  // a hides.
  b->Enter();
  EXPECT_EQ(shared->GetComponent<render::CullingVolume>()->zoneCount, 1);
  a->RequestHide();
  Frame();
  EXPECT_TRUE(a->isHidden());
  EXPECT_FALSE(On(ownA));
  EXPECT_TRUE(On(shared)) << "zone B still shows it";
}

// With the culling on, each zone joins it on its first frame, after every zone has made its scan: the first
// zone learns that the second claimed its object too. With the culling off, none joins.
TEST_F(OcclusionZoneTest, ZonesJoinTheCullingOnTheirFirstFrameWithItOn) {
  for (bool off : {true, false}) {
    VisibilityProbe::CullingDisabled = off;
    Ref<engine::GameObject> shared = Scenery({0, 0, 0});
    Ref<engine::GameObject> ownA = Scenery({-4, 0, 0});
    Ref<OcclusionZone> a = Zone({-3, 0, 0}, {8, 4, 4});
    Ref<OcclusionZone> b = Zone({3, 0, 0}, {8, 4, 4});
    Frames(2);
    EXPECT_EQ(a->sharedFlags(), (std::vector<bool>{!off, false})) << off;
    EXPECT_EQ(static_cast<bool>(shared->GetComponent<render::CullingVolume>()), !off) << off;
    // The second pass builds at the same positions, so leftovers from the first would overlap its
    // zones and change the flags.
    for (const Ref<engine::GameObject>& o : {a->gameObject(), b->gameObject(), shared, ownA})
      engine::Object::DestroyImmediate(o.get());
  }
}

TEST_F(OcclusionZoneTest, TheSightRayFromTheEntryReachesTheViewerUnlessBlocked) {
  viewer->trackingEnabled = true;
  viewerObject->transform()->SetForward({0, 0, 1});  // facing the zone at the origin
  Ref<engine::GameObject> rock = Scenery({0, 0, 0});
  Ref<OcclusionZone> zone = Zone({0, 0, 0}, {10, 10, 10});
  engine::RaycastHit hit;
  // The ray runs from z -4 to the viewer at z -20; the wall added later fills z -10.5 to -9.5,
  // right across it.
  hit.point = {0, 0, -4};
  Frame();
  zone->EnterAt(hit);
  EXPECT_FLOAT_EQ(zone->entryPoint().z, -4.0f);
  Frames(12);
  EXPECT_TRUE(On(rock)) << "seen from the viewer";
  Make("Wall", {0, 0, -10}, {20, 20, 1});
  Frames(12);
  EXPECT_FALSE(On(rock)) << "a wall between them: hidden";
}

TEST_F(OcclusionZoneTest, TheThirdTagSetFollowsItsFlag) {
  Ref<engine::GameObject> extra = Make("Extra", {0, 0, 0}, {1, 1, 1});
  extra->SetTag(OcclusionZone::kExtraTag);
  extra->AddComponent<render::CullingVolume>();
  for (bool on : {false, true}) {
    OcclusionZone::collectExtraTagged = on;
    Ref<OcclusionZone> zone = Zone({0, 0, 0}, {10, 10, 10});
    Frame();
    EXPECT_EQ(zone->groups().size(), on ? 1u : 0u) << on;
    // The shared scan goes with the zone, so the second pass starts without one made under the
    // other flag value.
    engine::Object::DestroyImmediate(zone->gameObject().get());
    EXPECT_FALSE(OcclusionZone::sharedScanReady());
  }
}

}  // namespace
}  // namespace kestrel::util::testing
