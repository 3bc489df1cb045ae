/*
 * Checks a rope wall from its flat geometry up to its place in the level. A wall hands out one
 * plane frame, built on the first GetFrame() together with the collision world that moves run
 * against, so outlines have to be in place before that call. Areas get their ids from the current
 * RopeAreaRegistry, while markers get theirs from the wall or area above them when a frame runs.
 * The order of Registry(), SetId() and Frame() in a test therefore decides the ids it sees.
 */
#include "battle/util/BoundsVolume.h"
#include "support/LogCapture.h"
#include "world/rope/LevelCollisionShapes.h"
#include "world/rope/RopeFixture.h"

namespace kestrel::world::testing {
namespace {

constexpr float kTol = 1e-4f;

TEST(PointInPolygonTest, TheSquareContainsItsLowerAndLeftEdgesOnly) {
  const std::vector<Vector3> square{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  struct Case {
    float x, y;
    bool inside;
  };
  // Each edge range is half open: x = 0 and y = 0 are inside, x = 2 and y = 2 are outside. Two
  // squares sharing a border would thus not both claim a point on it.
  for (const Case& c : {Case{1, 1, true}, Case{0, 1, true}, Case{2, 1, false}, Case{1, 2, false}, Case{1, 0, true},
                        Case{3, 1, false}, Case{-0.01f, 1, false}}) {
    EXPECT_EQ(RopeWall::PointInPolygon(square, c.x, c.y), c.inside) << c.x << ", " << c.y;
  }
  EXPECT_FALSE(RopeWall::PointInPolygon({}, 0, 0));
  // A concave outline: the notch is outside.
  const std::vector<Vector3> u{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {2, 3, 0}, {2, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
  // The point (1.5, 2) lies between the arms but within the outline's 0 to 3 extent, so a test of
  // the extent alone would wrongly accept it.
  EXPECT_FALSE(RopeWall::PointInPolygon(u, 1.5f, 2));
  EXPECT_TRUE(RopeWall::PointInPolygon(u, 0.5f, 2));
}

TEST_F(RopeTest, ThePlaneFrameMapsBetweenWorldAndWall) {
  Ref<RopeWall> wall = Wall({1, 2, 3}, 0, {Square(2)});
  EXPECT_VEC_NEAR(wall->GetFacing(), Vector3(0, 0, 1), kTol);
  std::shared_ptr<RopeWallFrame> frame = wall->GetFrame();
  EXPECT_EQ(wall->GetFrame(), frame) << "made once";
  // Plane coordinates are offsets from the wall's position: x is 1 + 0.5 and y is 2 + 1.5. The
  // mirrored form subtracts the x offset instead, giving 1 - 0.5 = 0.5.
  EXPECT_VEC_NEAR(frame->PlaneToWorld(0.5f, 1.5f), Vector3(1.5f, 3.5f, 3), kTol);
  EXPECT_VEC_NEAR(frame->PlaneToWorldMirrored(0.5f, 1.5f), Vector3(0.5f, 3.5f, 3), kTol);
  const Vector2 p = frame->WorldToPlane({1.5f, 3.5f, 7});
  EXPECT_NEAR(p.x, 0.5f, kTol);
  EXPECT_NEAR(p.y, 1.5f, kTol);
  // World (2, 3, 9) becomes plane (1, 1), inside the outline, and (4, 3, 3) becomes (3, 1),
  // outside it.
  EXPECT_TRUE(frame->ContainsPoint({2, 3, 9})) << "the facing part is dropped";
  EXPECT_FALSE(frame->ContainsPoint({4, 3, 3}));

  // A move from off the plane ends on it.
  const Vector3 end = frame->MoveFromTo({2, 3, 5}, {0.1f, 0.1f, 4});
  // Both the start's z of 5 and the move's z of 4 are discarded; only the plane part (1, 1) +
  // (0.1, 0.1) is mapped back, at the wall's z of 3.
  EXPECT_VEC_NEAR(end, Vector3(2.1f, 3.1f, 3), kTol);

  Ref<RopeWall> turned = Wall({0, 0, 0}, 90);
  EXPECT_VEC_NEAR(turned->GetFacing(), Vector3(1, 0, 0), kTol);
  // plane x right of the facing.
  EXPECT_VEC_NEAR(turned->GetFrame()->PlaneToWorld(1, 0), Vector3(0, 0, -1), kTol);
  const engine::Plane plane = turned->GetPlane();
  // The wall stands at the origin facing +x, so the distance is just the point's x.
  EXPECT_NEAR(plane.GetDistanceToPoint({2, 5, 5}), 2, kTol);
  turned->GetData().span = WallLine{{0.5f, 0, -1}, {0.5f, 0, 1}};
  // The offset is measured along the facing, here the span's x of 0.5, and reads the data as it is
  // now, unlike the outlines.
  EXPECT_NEAR(turned->GetSpanOffset(), 0.5f, kTol);
}

TEST_F(RopeTest, TheOutlineKeepsTheMoverInsideAndEdgesStayAsBuilt) {
  Ref<RopeWall> wall = Wall({0, 0, 0}, 0, {Square(2)});
  std::shared_ptr<RopeWallFrame> frame = wall->GetFrame();
  EXPECT_EQ(wall->GetWorld()->EdgeCount(), 4) << "closed loop";
  Vector3 at = frame->MoveFromTo({1, 1.7f, 0}, {0, 0.09f, 0});
  EXPECT_NEAR(at.y, 1.79f, kTol) << "first move: no records yet";
  // Unhindered, this move would end at 1.79 + 0.5 = 2.29, past the top edge at 2. It has to start
  // from the previous result, since the first move was short enough to end freely.
  at = frame->MoveFromTo(at, {0, 0.5f, 0});
  EXPECT_NEAR(at.y, 2 - 0.201f, kTol) << "stopped below the top edge";

  wall->GetData().outlines.push_back(WallOutline{Square(5)});
  wall->GetFrame();
  // A rebuilt world would also count the second square's edges. The cached frame keeps the first
  // four, so editing outlines after the first GetFrame() has no effect on collision.
  EXPECT_EQ(wall->GetWorld()->EdgeCount(), 4) << "outlines changed later are not seen";

  Ref<RopeWall> bare = Wall({0, 0, 0}, 0);
  // Without an outline no point counts as inside, yet moves are unrestricted. Containment must not
  // be used to decide whether a move is allowed.
  EXPECT_FALSE(bare->ContainsPlanePoint(0, 0));
  // No edges: free.
  EXPECT_VEC_NEAR(bare->GetFrame()->MoveFromTo({0, 0, 0}, {50, 0, 0}), Vector3(50, 0, 0), kTol);
}

TEST_F(RopeTest, BadOutlinesAndMovesAreRefusedWithAnError) {
  const float inf = std::numeric_limits<float>::infinity();
  Ref<RopeWall> wall = Wall({0, 0, 0}, 0, {{{0, 0, 0}, {inf, 0, 0}, {1e30f, 1, 0}, {0, 1, 0}}, {{5, 5, 0}}});
  // The capture has to exist before GetFrame(), because the bad points are reported while the
  // world is being built.
  kestrel::testing::LogCapture log;
  std::shared_ptr<RopeWallFrame> frame = wall->GetFrame();
  EXPECT_EQ(log.Count(LogType::Error, "2 outline points"), 1u) << log.Dump();
  // Infinity and 1e30 are dropped, leaving (0, 0) and (0, 1). Closing that loop gives two edges,
  // there and back, and the lone point closes on itself for the third.
  EXPECT_EQ(wall->GetWorld()->EdgeCount(), 3) << "two points left of the first, and one zero-length edge";
  // a one-point outline.
  EXPECT_VEC_NEAR(frame->MoveFromTo({5, 5, 0}, {0.1f, 0, 0}), Vector3(5.1f, 5, 0), kTol);

  const Vector3 nan(std::nanf(""), 0, 0);
  const Vector3 start = frame->MoveFromTo({0.5f, 0.5f, 0}, nan);
  EXPECT_VEC_NEAR(start, Vector3(0.5f, 0.5f, 0), 0);
  // 3e38 is still a finite float, so the refusal covers oversized moves as well as NaN. Either way
  // the start comes back unchanged, with one error per refused move.
  EXPECT_VEC_NEAR(frame->MoveFromTo({0.5f, 0.5f, 0}, {3e38f, 0, 0}), Vector3(0.5f, 0.5f, 0), 0);
  EXPECT_EQ(log.Count(LogType::Error, "RopeWallFrame"), 2u) << log.Dump();
  EXPECT_FALSE(frame->ContainsPoint(nan));
}

TEST_F(RopeTest, RegistryRenumbersDuplicatesAndNamesAreas) {
  Ref<RopeAreaRegistry> registry = Registry();
  EXPECT_EQ(RopeAreaRegistry::Current(), registry);
  Ref<RopeWall> a = Wall({0, 0, 0}, 0, {}, 0);
  Ref<RopeWall> b = Wall({0, 0, 0}, 0, {}, 0);
  Ref<RopeWall> c = Wall({0, 0, 0}, 0, {}, 7);
  EXPECT_EQ(a->GetId(), 0);
  EXPECT_EQ(b->GetId(), 1) << "a duplicate gets the next id not listed (the counter's 0 is taken)";
  Ref<RopeWall> e = Wall({0, 0, 0}, 0);
  // The counter goes on from 1 to 2 even though 7 is already listed: an authored id does not push
  // the counter past itself.
  EXPECT_EQ(e->GetId(), 2);
  EXPECT_EQ(e->gameObject()->name(), "RopeWall_2") << "named by kind";
  EXPECT_EQ(c->GetId(), 7) << "a unique authored id stays";
  EXPECT_EQ(RopeAreaRegistry::FindWall(7), c);
  EXPECT_FALSE(RopeAreaRegistry::FindWall(8));

  // An id held only by a destroyed area is kept by the next to register.
  const int held = c->GetId();
  Object::DestroyImmediate(c->gameObject());
  EXPECT_FALSE(RopeAreaRegistry::FindWall(held));
  Ref<RopeWall> d = Wall({0, 0, 0}, 0, {}, held);
  EXPECT_EQ(d->GetId(), held);
  // Only the call that really removes the wall returns true; a repeat or a null pointer returns
  // false.
  EXPECT_TRUE(registry->Unregister(d.get()));
  EXPECT_FALSE(registry->Unregister(d.get()));
  EXPECT_FALSE(registry->Unregister(nullptr));

  Ref<RopeArea> made = registry->CreateArea(3);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetKind(), 3);
  EXPECT_TRUE(dynamic_cast<RopeLandingArea*>(made.get()));
  // Kind 3 yields a landing area, while kind 2 yields nothing, so callers have to check the
  // result.
  EXPECT_FALSE(registry->CreateArea(2));
  made->SetId(12);
  registry->NameArea(*made);
  EXPECT_EQ(made->gameObject()->name(), "LandingArea_12");

  Object::DestroyImmediate(registry->gameObject());
  EXPECT_FALSE(RopeAreaRegistry::Current());
  EXPECT_FALSE(RopeAreaRegistry::FindWall(0));
  // With no registry there is no list at all, which differs from the empty list a registry without
  // walls returns.
  EXPECT_FALSE(RopeAreaRegistry::CollectWindowExitPoints());
}

TEST_F(RopeTest, MarkersRegisterWithTheirWallAtStartAndBecomeBoundsVolumes) {
  Registry();
  EXPECT_EQ(RopeAreaRegistry::CollectWindowExitPoints(), std::vector<Vector3>{}) << "no walls";
  Ref<RopeWall> wall = Wall({0, 0, 0}, 0);
  Ref<RopeTarget> t0 = Target(wall, RopeTargetKind::Window, {1, 0, 0}, {1, 2, 0.5f});
  t0->secondPose.position = {4, 5, 6};
  Ref<RopeTarget> t1 = Target(wall, RopeTargetKind::Ground, {2, 0, 0});
  EXPECT_EQ(t0->GetId(), 0);
  EXPECT_EQ(t1->GetId(), 1);
  EXPECT_EQ(t0->gameObject()->name(), "RopeTarget_0");
  EXPECT_EQ(wall->GetTargets().size(), 2u);
  EXPECT_EQ(t0->gameObject()->layer(), 13);
  Ref<battle::BoundsVolume> volume = t0->GetComponent<battle::BoundsVolume>();
  ASSERT_TRUE(volume);
  EXPECT_TRUE(volume->HasTag(RopeAreaMarker::kMarkerTag));
  EXPECT_VEC_NEAR(volume->GetLocalBounds().size(), Vector3(1, 2, 0.5f), kTol);
  // The box collider only supplies the size. Once the bounds volume has taken it over, the
  // collider is switched off.
  EXPECT_FALSE(t0->GetComponent<BoxCollider>()->enabled());
  // Only the window target contributes, with its second pose's position; the ground target adds
  // nothing.
  EXPECT_EQ(RopeAreaRegistry::CollectWindowExitPoints(), std::vector<Vector3>{Vector3(4, 5, 6)});

  Object::DestroyImmediate(t0->gameObject());
  EXPECT_EQ(wall->GetTargets().size(), 1u);
  // Passing false leaves registration to the Frame() below, so the clashing id is already set when
  // the marker registers.
  Ref<RopeTarget> t2 = Target(wall, RopeTargetKind::Ground, {3, 0, 0}, {1, 1, 1}, false);
  t2->SetId(1);
  Frame();
  EXPECT_EQ(t2->GetId(), 2) << "a listed id is renumbered; the freed 0 is not reused";

  // A marker without a wall two levels up stays unregistered.
  Ref<GameObject> loose = GameObject::Create("loose");
  Ref<RopeTarget> orphan = loose->AddComponent<RopeTarget>();
  Frame();
  EXPECT_EQ(orphan->GetId(), -1);
  EXPECT_VEC_NEAR(orphan->GetSpanStart(), Vector3::zero(), 0);
  EXPECT_FALSE(orphan->GetComponent<battle::BoundsVolume>());

  kestrel::testing::LogCapture log;
  t1->UnregisterPoint(5);
  EXPECT_EQ(log.Count(LogType::Error, "id 5"), 1u);
  Ref<LandingRect> rect = t1->CreatePoint();
  t1->RegisterPoint(*rect);
  // Registering the same rect again neither lists it twice nor changes its id.
  t1->RegisterPoint(*rect);
  EXPECT_EQ(rect->GetId(), 0);
  EXPECT_EQ(t1->GetPoints().size(), 1u);
  t1->UnregisterPoint(0);
  EXPECT_TRUE(t1->GetPoints().empty());
}

TEST_F(RopeTest, PointMarkersAndLandingAreas) {
  Registry();
  Ref<GameObject> areaObject = GameObject::Create("points");
  areaObject->transform()->SetPosition({0, 3, 0});
  Ref<RopePointArea> area = areaObject->AddComponent<RopePointArea>();
  EXPECT_EQ(area->GetId(), 0);
  // The area's object stands at y = 3, but a point area reports -1 whatever its position.
  EXPECT_EQ(area->GetHeight(), -1);
  Ref<GameObject> markerObject = GameObject::Create("m");
  markerObject->transform()->SetParent(area->GetContainer());
  markerObject->transform()->SetPosition({10, 3, 10});
  Ref<RopePointMarker> marker = markerObject->AddComponent<RopePointMarker>();
  Frame();
  EXPECT_EQ(area->GetMarkers().size(), 1u);
  EXPECT_EQ(markerObject->name(), "Marker_0");
  const Vector3 pose = marker->GetPosePosition();
  EXPECT_NEAR(pose.y, 3, kTol);
  // Only y is exact. The pose may lie up to 1 away from the marker in x and in z, so code must not
  // expect the marker's own position.
  EXPECT_LE(std::fabs(pose.x - 10), 1.0f);
  EXPECT_LE(std::fabs(pose.z - 10), 1.0f);

  // With no candidates the result is the zero vector, which a caller cannot tell from a real
  // candidate at the origin.
  EXPECT_VEC_NEAR(marker->FindNearest({0, 0, 0}), Vector3::zero(), 0);
  marker->candidates = {{{1, 0, 0}}, {{-1, 0, 0}}, {{5, 0, 0}}};
  // Both (1, 0, 0) and (-1, 0, 0) are 1 away; the tie goes to the one listed first.
  EXPECT_VEC_NEAR(marker->FindNearest({0, 0, 0}), Vector3(1, 0, 0), 0);
  EXPECT_VEC_NEAR(marker->FindNearest({4, 0, 0}), Vector3(5, 0, 0), 0);
  Object::DestroyImmediate(markerObject);
  EXPECT_TRUE(area->GetMarkers().empty());

  Ref<GameObject> landingObject = GameObject::Create("landing");
  // The object stays inactive until the offset is set, so activation already sees it: 2 + 0.5 =
  // 2.5.
  landingObject->SetActive(false);
  landingObject->transform()->SetPosition({0, 2, 0});
  Ref<RopeLandingArea> landing = landingObject->AddComponent<RopeLandingArea>();
  landing->SetHeightOffset(0.5f);
  landingObject->SetActive(true);
  EXPECT_NEAR(landing->GetHeight(), 2.5f, kTol);
  Ref<GameObject> marker2 = GameObject::Create("h");
  marker2->transform()->SetPosition({0, 7, 0});
  landing->SetHeightMarker(marker2->transform());
  // The marker replaces the height outright; the 0.5 offset is not added to its 7.
  EXPECT_NEAR(landing->GetHeight(), 7, kTol) << "the marker's current height";
  // Point and landing areas share one numbering, and the point area holds 0.
  EXPECT_EQ(landing->GetId(), 1);
}

TEST_F(RopeTest, TheLevelsCollisionShapesAreTheOutlinedWallsFrames) {
  // This has to run before Registry(). Build() still returns an object, just with no frames in it.
  EXPECT_TRUE(LevelCollisionShapes::Build()->frames.empty()) << "no registry";
  EXPECT_EQ(LevelCollisionShapes::LastWallCount(), 0);
  Ref<RopeAreaRegistry> registry = Registry();
  Ref<RopeWall> outlined = Wall({0, 0, 0}, 0, {Square(2)});
  Wall({5, 0, 0}, 90);  // no outline: nothing to collide with
  registry->CreateArea(3);
  // Asking for the world does not build it, so this check must come before Build().
  EXPECT_FALSE(outlined->GetWorld()) << "built on demand until the level asks";
  std::shared_ptr<LevelCollisionShapes> shapes = LevelCollisionShapes::Build();
  ASSERT_EQ(shapes->frames.size(), 1u);
  EXPECT_EQ(shapes->frames[0], outlined->GetFrame()) << "the wall keeps the frame the level built";
  EXPECT_TRUE(outlined->GetWorld());
  // The count covers outlined walls only, not the bare wall or the landing area.
  EXPECT_EQ(LevelCollisionShapes::LastWallCount(), 1);
}

}  // namespace
}  // namespace kestrel::world::testing
