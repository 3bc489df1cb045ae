// The battle presentation's small components: the predicted path (and its
// prefab's references), the trail reset, the team-tagged flag and the collision logger.
#include <gtest/gtest.h>

#include "engine/RenderComponents.h"
#include "engine/SerializedAsset.h"
#include "engine/physics/Collision.h"
#include "support/LogCapture.h"
#include "ui/framework/BattlePresentation.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::Vector3;

// The tests build the components on fresh objects, or from a prefab text, and read the result off
// the renderers, listeners or captured log. The path and the trail act on renderers referenced by
// or sitting beside them, and both react to their object being switched on or off. The trail also
// needs frames to pass, while the flag and the logger answer within the call itself.
class Presentation : public UiTestBase {};

TEST_F(Presentation, ThePathShowsItsPointsAndMarkersAndAnEmptyListHidesEverything) {
  auto go = engine::GameObject::Create("Path");
  auto path = go->AddComponent<TrajectoryLine>();
  path->line = go->AddComponent<engine::LineRenderer>();
  // Each marker sits on its own object, because the path moves and scales the marker's transform
  // and the line must not follow.
  path->impactMarker = engine::GameObject::Create("Impact")->AddComponent<engine::MeshRenderer>();
  path->secondMarker = engine::GameObject::Create("Ring")->AddComponent<engine::MeshRenderer>();
  // Hiding first makes the later check meaningful: the line is enabled again by SetPoints and not
  // merely by default.
  path->Hide();
  EXPECT_FALSE(path->line->enabled());
  // The two sizes are treated differently: the radius 0.5 is doubled into a scale of 1, while the
  // last argument, 3, becomes the second marker's scale as it is.
  path->ShowImpact({1, 2, 3}, engine::Quaternion::identity(), 0.5f, 3);
  path->SetPoints({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  EXPECT_TRUE(path->line->enabled());
  ASSERT_EQ(path->line->positionCount(), 3);
  EXPECT_EQ(path->line->GetPosition(1), (Vector3{1, 1, 0}));
  EXPECT_EQ(path->impactMarker->transform()->localScale(), (Vector3{1, 1, 1})) << "radius 0.5: a diameter of 1";
  EXPECT_EQ(path->impactMarker->transform()->position(), (Vector3{1, 2, 3}));
  EXPECT_EQ(path->secondMarker->transform()->localScale(), (Vector3{3, 3, 3}));
  EXPECT_TRUE(path->secondMarker->enabled());

  // An empty list clears the line's points as well as disabling all three renderers.
  path->SetPoints({});
  EXPECT_FALSE(path->line->enabled());
  EXPECT_EQ(path->line->positionCount(), 0);
  EXPECT_FALSE(path->impactMarker->enabled());
  EXPECT_FALSE(path->secondMarker->enabled());

  // A single point is enough to enable the line again, which gives the deactivation below
  // something to hide.
  path->SetPoints({{0, 0, 0}});
  go->SetActive(false);
  EXPECT_FALSE(path->line->enabled()) << "disabling hides";
}

// The line and both markers are read from a prefab as paths from the path's
// object; a path that names nothing leaves that reference empty.
TEST_F(Presentation, ThePathsRenderersAreReadFromItsPrefab) {
  // Both registrations come before the asset is used, since the prefab names its components by
  // type name.
  engine::RegisterRenderComponents();
  RegisterBattlePresentation();
  // The path "." means the object itself, "Impact" is a child, and "Missing" matches nothing.
  auto asset = engine::SerializedAsset::Parse(R"({"kind": "prefab", "root": {"name": "Path",
      "components": [{"type": "TrajectoryLine", "fields": {"Line": ".", "ImpactMarker": "Impact",
                                                            "SecondMarker": "Missing"}},
                     {"type": "LineRenderer"}],
      "children": [{"name": "Impact", "components": [{"type": "MeshRenderer"}]}]}})",
                                              "path.prefab");
  ASSERT_NE(asset, nullptr);
  kestrel::testing::LogCapture log;
  auto roots = asset->Instantiate(canvas->transform());
  ASSERT_EQ(roots.size(), 1u);
  auto path = roots[0]->GetComponent<TrajectoryLine>();
  ASSERT_TRUE(path);
  EXPECT_EQ(path->line, roots[0]->GetComponent<engine::LineRenderer>());
  ASSERT_TRUE(path->impactMarker);
  EXPECT_EQ(path->impactMarker->gameObject()->name(), "Impact");
  EXPECT_FALSE(path->secondMarker);
  path->ShowImpact({1, 2, 3}, engine::Quaternion::identity(), 0.5f, 3);
  EXPECT_EQ(path->impactMarker->transform()->position(), (Vector3{1, 2, 3})) << "a missing marker is skipped";
}

TEST_F(Presentation, TheTrailComesBackClearedOnTheSecondFrameAndNeverWithDelayZero) {
  auto go = engine::GameObject::Create("Shell");
  // The object stays inactive while it is put together, so that the activation below finds both
  // components and the old point in place.
  go->SetActive(false);
  auto trail = go->AddComponent<engine::TrailRenderer>();
  auto resetter = go->AddComponent<TrailResetter>();
  trail->AddPosition({0, 0, 0});
  go->SetActive(true);
  EXPECT_FALSE(trail->enabled());
  Frame();
  EXPECT_FALSE(trail->enabled());
  // After the first frame the old point is still stored but not drawn; clearing and enabling are
  // both seen after the second.
  EXPECT_EQ(trail->positionCount(), 1);
  Frame();
  EXPECT_TRUE(trail->enabled());
  EXPECT_EQ(trail->positionCount(), 0) << "no streak from the old place";

  // Switching the object off and on starts the reset again, this time with the new delay.
  resetter->delay = 0;
  go->SetActive(false);
  go->SetActive(true);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_FALSE(trail->enabled());
}

// Keeps the number of calls beside the last state, so that a double delivery shows up as well as a
// wrong value.
class FlagReader final : public IBattleFlagListener {
 public:
  void OnBattleFlag(const BattleFlagState& s) override {
    ++calls;
    last = s;
  }
  int calls = 0;
  BattleFlagState last;
};

TEST_F(Presentation, TheFlagNotifiesItsListenersWithTheTeamAndChangesDuringANotificationWaitForTheNext) {
  auto flag = engine::GameObject::Create("Battle")->AddComponent<BattleFlagBroadcaster>();
  flag->Set(1, 2);  // nobody listens
  EXPECT_EQ(flag->IsOn(), 1);
  EXPECT_EQ(flag->GetState(), (BattleFlagState{1, 2}));

  FlagReader reader;
  flag->Subscribe(&reader);
  // Subscribing the same listener twice counts once: the next Set raises calls to 1, not 2.
  flag->Subscribe(&reader);
  int late = 0;
  int token = 0;
  // The handler removes itself while it is being called. It captures token by reference, because
  // the value is known only once AddHandler has returned, which is before the first notification.
  token = flag->AddHandler([&](const BattleFlagState&) {
    flag->RemoveHandler(token);
    flag->AddHandler([&](const BattleFlagState&) { ++late; });
  });
  flag->Set(0, 3);
  EXPECT_EQ(reader.calls, 1);
  EXPECT_EQ(reader.last, (BattleFlagState{0, 3}));
  EXPECT_EQ(late, 0) << "added during the notification";
  // The handler added during the previous notification gets its first call here, and the reader
  // its second.
  flag->Set(1, 1);
  EXPECT_EQ(late, 1);
  // One Unsubscribe is enough although Subscribe was called twice.
  flag->Unsubscribe(&reader);
  // The team becomes 9, but IsOn still answers 1 from the Set(1, 1) before it. The reader has
  // left, so its count stays at 2.
  flag->SetState({0, 9});
  EXPECT_EQ(reader.calls, 2);
  EXPECT_EQ(flag->GetState().team, 9);
  EXPECT_EQ(flag->IsOn(), 1) << "the state setter leaves the flag";
}

TEST_F(Presentation, ACollisionIsWrittenAsFourErrorLines) {
  auto go = engine::GameObject::Create("Probe");
  auto logger = go->AddComponent<CollisionLogger>();
  engine::Collision c;
  c.relativeVelocity = {0, -2, 0};
  c.contacts.push_back({});
  // -0.25 has an exact binary form, so its text can be searched for in the log.
  c.contacts.back().separation = -0.25f;
  kestrel::testing::LogCapture log;
  logger->OnCollisionEnter(c);
  EXPECT_EQ(log.Errors(), 4u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "-0.25"), 1u) << log.Dump();
  c.contacts.clear();
  // A second capture starts its count at zero, apart from the four lines already logged.
  kestrel::testing::LogCapture none;
  logger->OnCollisionEnter(c);
  EXPECT_EQ(none.Errors(), 3u) << "no contact, no separation line";
}

}  // namespace
}  // namespace kestrel::ui::testing
