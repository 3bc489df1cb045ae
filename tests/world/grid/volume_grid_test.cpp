/*
 * Checks the grid that tells zones which observers have entered or left them. Static volumes are
 * listed in the 4 m cells their points span, and an observer is tested against them when it has
 * moved; moving volumes are tested on every pass. Counting stubs show which tests are made, and
 * BoxZone with real engine objects shows the resulting enters and exits. The grid is a singleton
 * working on raw pointers, so much of the code deals with removal, destruction in the middle of a
 * pass and release between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "battle/systems/BattleSystems.h"
#include "battle/util/BoundsVolume.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "support/LogCapture.h"
#include "world/grid/PointObserver.h"
#include "world/grid/TagList.h"
#include "world/grid/VolumeGrid.h"

namespace kestrel::world {
namespace {

using engine::Vector3;

// Keeps count instead of testing geometry: tests grows with each TestObserver call, and offered
// lists the observers the grid has announced.
struct CountingVolume : IGridVolume {
  bool isStatic = true;
  std::vector<Vector3> points;
  int tests = 0;
  std::vector<IGridObserver*> offered;
  bool IsStatic() const override { return isStatic; }
  const std::vector<Vector3>& GetPoints() const override { return points; }
  void AddObserver(IGridObserver* o) override { offered.push_back(o); }
  void TestObserver(IGridObserver*) override { ++tests; }
  void ForgetObserver(IGridObserver* o) override { offered.erase(std::remove(offered.begin(), offered.end(), o), offered.end()); }
};

struct FakeObserver : IGridObserver {
  std::vector<std::string> tags{"player"};
  // A NaN last position has no cell and equals no position, so the first pass treats the observer
  // as moved.
  Vector3 position, last{NAN, NAN, NAN};
  std::vector<Vector3> points;
  int entered = 0, exited = 0;
  const std::vector<std::string>& GetTags() const override { return tags; }
  void OnZoneEntered(TagList&) override { ++entered; }
  void OnZoneExited(TagList&) override { ++exited; }
  Vector3 GetPosition() const override { return position; }
  Vector3 GetLastPosition() const override { return last; }
  void SetLastPosition(Vector3 p) override { last = p; }
  // The pointer is never null here; an empty list is how this stub says it has no points.
  const std::vector<Vector3>* GetWorldPoints() override { return &points; }
  // Moves the position and both body points, the feet and a point 1.8 higher. The last position is
  // left for the grid to store, since the difference between the two is how a move is noticed.
  void MoveTo(Vector3 p) {
    position = p;
    points = {p, p + Vector3(0, 1.8f, 0)};
  }
};

// An axis-aligned box of the given half size around the zone's position;
// its grid points are the box's two far corners.
class BoxZone : public TagList {
 public:
  Vector3 half{1, 1, 1};
  // RefreshVolume comes last because it files the zone by the static flag and points set just
  // before. The points are world positions, so they do not follow the transform by themselves.
  void Place(Vector3 centre, Vector3 halfSize, bool isStatic) {
    transform()->SetPosition(centre);
    half = halfSize;
    SetStatic(isStatic);
    SetPoints({centre - halfSize, centre + halfSize});
    VolumeGrid::GetInstance().RefreshVolume(this);
  }
  // Measures from the transform's current position, not from the stored points, so moving the
  // transform changes the answer at once even if the zone's cells are out of date.
  bool Inside(Vector3 p) const {
    const Vector3 c = cachedTransform_->position();
    return std::abs(p.x - c.x) <= half.x && std::abs(p.y - c.y) <= half.y && std::abs(p.z - c.z) <= half.z;
  }

 protected:
  bool ContainsPoint(float x, float y, float z) override { return Inside({x, y, z}); }
};

// An engine object observing without telling the grid when it goes.
class SilentObserver : public engine::Behaviour, public FakeObserver {};

class VolumeGridTest : public engine::testing::EngineTest {
 protected:
  // The grid outlives the fixture and holds raw pointers, some of them to a test's locals, so it
  // is emptied after each test.
  ~VolumeGridTest() override { grid.Release(); }
  engine::Ref<BoxZone> MakeZone(Vector3 centre, Vector3 half, bool isStatic) {
    auto go = engine::GameObject::Create("zone");
    auto zone = go->AddComponent<BoxZone>();
    // The tag matches the default tag of FakeObserver; an observer without a matching tag does not
    // count as inside.
    zone->AddTag("player");
    zone->Place(centre, half, isStatic);
    return zone;
  }
  VolumeGrid& grid = VolumeGrid::GetInstance();
};

TEST(VolumeGridCells, EachCoordinateIsFlooredOverFourMetres) {
  struct Case {
    // Floor and truncation differ below zero: -0.5 / 4 = -0.125 gives cell -1, not 0, and -4.01 /
    // 4 = -1.0025 gives -2. An exact multiple such as 4.0 belongs to the upper cell.
    float x;
    int32_t cell;
  } cases[] = {{-0.5f, -1}, {3.99f, 0}, {4.0f, 1}, {0.0f, 0}, {-4.0f, -1}, {-4.01f, -2}};
  for (const Case& c : cases) {
    GridCell cell;
    ASSERT_TRUE(VolumeGrid::CellOf({c.x, c.x, c.x}, cell));
    EXPECT_EQ(cell, (GridCell{c.cell, c.cell, c.cell})) << c.x;
  }
  GridCell cell;
  EXPECT_FALSE(VolumeGrid::CellOf({NAN, 0, 0}, cell));
  EXPECT_FALSE(VolumeGrid::CellOf({0, INFINITY, 0}, cell));
}

TEST_F(VolumeGridTest, AStaticVolumeIsListedOnceInEveryCellOfItsBox) {
  CountingVolume box;
  // In x, -1 to 5 covers cells -1 to 1; in y, 0 to 3 stays in cell 0; in z, 0 to 9 covers cells 0
  // to 2. That makes 3 * 1 * 3 = 9 cells, including those that hold none of the points.
  box.points = {{-1, 0, 0}, {5, 3, 9}, {2, 1, 1}};  // cells (-1, 0, 0) to (1, 0, 2)
  grid.AddVolume(&box);
  // Adding the same volume again must change nothing, or the lists below would hold it twice.
  grid.AddVolume(&box);
  EXPECT_EQ(grid.VolumeCount(), 1);
  EXPECT_EQ(grid.CellCount(), 9u);
  for (int x = -1; x <= 1; ++x)
    for (int z = 0; z <= 2; ++z) {
      const auto* list = grid.CellVolumes({x, 0, z});
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(*list, std::vector<IGridVolume*>{&box});
    }
  grid.RemoveVolume(&box);
  EXPECT_FALSE(grid.IsRegistered(&box));
  ASSERT_NE(grid.CellVolumes({0, 0, 0}), nullptr) << "emptied lists stay";
  EXPECT_TRUE(grid.CellVolumes({0, 0, 0})->empty());

  // No points: no cell, and never tested as a moving volume either.
  CountingVolume empty;
  grid.AddVolume(&empty);
  EXPECT_FALSE(grid.IsDynamic(&empty));

  // A stray far point (or one that is not finite) must not fill memory.
  testing::LogCapture log;
  CountingVolume huge;
  // The finite corners are 2,000,000 m apart in x and z, about 500,000 cells each way. Instead of
  // being listed in all of them the volume is treated as a moving one, which costs a test per pass
  // but no cells. The NaN point is reported separately.
  huge.points = {{-1e6f, 0, -1e6f}, {1e6f, 0, 1e6f}, {NAN, 0, 0}};
  grid.AddVolume(&huge);
  EXPECT_TRUE(grid.IsDynamic(&huge));
  EXPECT_EQ(log.Count("not finite"), 1u);
  EXPECT_EQ(log.Count("tested on every pass"), 1u);
}

TEST_F(VolumeGridTest, AStillObserverSkipsStaticVolumesButNotMovingOnes) {
  CountingVolume still, moving;
  still.points = {{0, 0, 0}, {3, 3, 3}};
  moving.isStatic = false;
  grid.AddVolume(&still);
  grid.AddVolume(&moving);
  FakeObserver o;
  o.MoveTo({1, 0, 1});
  grid.AddObserver(&o);
  // The observer is offered to the volume as soon as it is added, before any pass has run.
  EXPECT_EQ(still.offered, std::vector<IGridObserver*>{&o});

  // The first pass sees a move away from the NaN position and tests both volumes. The next two
  // find the observer still and test the moving volume alone.
  for (int i = 0; i < 3; ++i) grid.RunPass();
  EXPECT_EQ(still.tests, 1);
  EXPECT_EQ(moving.tests, 3);
  // From x = 1 to x = 2 the observer stays in cell 0, so a changed position is enough for a new
  // test; the cell need not change.
  o.MoveTo({2, 0, 1});
  grid.RunPass();
  EXPECT_EQ(still.tests, 2);

  // Twice registered: tested twice by the moving volume, once by the still one
  // (the first listing's pass has already stored the position).
  grid.AddObserver(&o);
  EXPECT_EQ(grid.ObserverCount(), 2);
  o.MoveTo({1, 0, 2});
  grid.RunPass();
  EXPECT_EQ(moving.tests, 6);
  EXPECT_EQ(still.tests, 3);

  // No points: the observer is tested by moving volumes only and keeps its last position.
  FakeObserver pointless;
  pointless.position = {1, 1, 1};
  grid.AddObserver(&pointless);
  pointless.points.clear();
  grid.RunPass();
  EXPECT_EQ(still.tests, 3);
}

TEST_F(VolumeGridTest, PassesRunAtMostOncePerIntervalWhileEnabled) {
  CountingVolume moving;
  moving.isStatic = false;
  grid.AddVolume(&moving);
  FakeObserver o;
  o.MoveTo({0, 0, 0});
  grid.AddObserver(&o);
  const auto frameAndUpdate = [&](double seconds) {
    Frame(seconds);
    grid.Update();
  };
  // A quarter of a second still gives one pass, so missed intervals are not made up for. After it,
  // one frame of 0.02 is too short for the next pass and two together are enough.
  frameAndUpdate(0.25);
  EXPECT_EQ(moving.tests, 1) << "a long frame gives one pass";
  frameAndUpdate(0.02);
  EXPECT_EQ(moving.tests, 1);
  frameAndUpdate(0.02);
  EXPECT_EQ(moving.tests, 2);
  VolumeGrid::SetEnabled(false);
  frameAndUpdate(0.25);
  // The switch is static and would stay off for later tests.
  VolumeGrid::SetEnabled(true);
  EXPECT_EQ(moving.tests, 2);
}

TEST_F(VolumeGridTest, EachMovingObserverIsTestedAgainstItsOwnPreviousCells) {
  // The zone spans 0.5 to 3.5 in x and z, so it lies in cell 0 on both axes, where observer a
  // starts. After its move to 60, in cell 15, the new cell does not list the zone; the exit can be
  // found only through the cells the observer came from.
  auto zone = MakeZone({2, 1, 2}, {1.5f, 2, 1.5f}, true);
  FakeObserver a, b;
  a.MoveTo({2, 0, 2});
  b.MoveTo({-30, 0, -30});
  grid.AddObserver(&a);
  grid.AddObserver(&b);
  grid.RunPass();
  ASSERT_TRUE(zone->IsInside(&a));
  // Both move far from the zone in one pass: a still sees itself leave,
  // although b was processed after it.
  a.MoveTo({60, 0, 60});
  b.MoveTo({-40, 0, -40});
  grid.RunPass();
  EXPECT_FALSE(zone->IsInside(&a));
  EXPECT_EQ(a.exited, 1);
}

TEST_F(VolumeGridTest, RandomScenesGiveTheEntersAndExitsOfTestingEveryPair) {
  for (unsigned seed : {1u, 7u, 42u}) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> place(-24, 24), size(0.5f, 6), step(-9, 9);
    std::vector<engine::Ref<BoxZone>> zones;
    // Zones 0, 5 and 10 are moving ones and the other eleven are static, so both paths of the grid
    // are compared with the same reference.
    for (int i = 0; i < 14; ++i) zones.push_back(MakeZone({place(rng), 0, place(rng)}, {size(rng), 2, size(rng)}, i % 5 != 0));
    std::vector<engine::Ref<PointObserver>> observers;
    for (int i = 0; i < 5; ++i) {
      auto go = engine::GameObject::Create("observer");
      // Kept inactive until tags, points and position are in place, so that activation meets a
      // finished observer.
      go->SetActive(false);
      // The last observer carries a tag that no zone asks for, which is why the expected value
      // below is false for index 4 wherever it stands.
      go->AddComponent<ObserverTagSet>()->AddTag(i == 4 ? "npc" : "player");
      auto o = go->AddComponent<PointObserver>();
      o->AddPoint({0, 0.2f, 0});
      o->AddPoint({0.4f, 1.6f, 0});
      go->transform()->SetPosition({place(rng), 0, place(rng)});
      go->SetActive(true);
      observers.push_back(o);
    }
    for (int frame = 0; frame < 60; ++frame) {
      for (auto& o : observers) {
        Vector3 p = o->transform()->position();
        // In about a third of the draws the observer gets no step, which exercises the shortcut
        // for still observers alongside real moves.
        if (rng() % 3 != 0) p += Vector3(step(rng), 0, step(rng));
        if (rng() % 13 == 0) p = {place(rng) * 2, 0, place(rng) * 2};  // a teleport
        o->transform()->SetPosition(p);
      }
      if (frame % 10 == 3) {  // a moving zone moves
        // Zone 0 is not static, so it can move by its transform alone, without a RefreshVolume
        // call.
        zones[0]->transform()->SetPosition({place(rng), 0, place(rng)});
      }
      // The observers place their points once per frame, so a pass without a new engine frame
      // would test the old ones.
      Frame();
      grid.RunPass();
      for (auto& z : zones)
        for (size_t i = 0; i < observers.size(); ++i) {
          const auto* points = observers[i]->GetWorldPoints();
          // The reference answer comes from geometry alone: an observer is inside when at least
          // one of its points is inside the box, whatever the grid has listed or skipped.
          const bool expected = i != 4 && std::any_of(points->begin(), points->end(),
                                                      [&](Vector3 p) { return z->Inside(p); });
          ASSERT_EQ(z->IsInside(observers[i].get()), expected) << "seed " << seed << " frame " << frame;
        }
    }
    // Destroying the objects must take zones and observers out of the grid. The counts of 0
    // confirm that the next seed starts with nothing left over.
    for (auto& z : zones) engine::Object::DestroyImmediate(z->gameObject());
    for (auto& o : observers) engine::Object::DestroyImmediate(o->gameObject());
    EXPECT_EQ(grid.ObserverCount(), 0);
    EXPECT_EQ(grid.VolumeCount(), 0);
  }
}

TEST_F(VolumeGridTest, DestroyedObserversAreDroppedAndNeverVisited) {
  auto zone = MakeZone({0, 0, 0}, {2, 2, 2}, false);
  auto go = engine::GameObject::Create("observer");
  go->AddComponent<ObserverTagSet>()->AddTag("player");
  auto observer = go->AddComponent<PointObserver>();
  observer->AddPoint({0, 0, 0});
  grid.RunPass();
  ASSERT_TRUE(zone->IsInside(observer.get()));
  // After the destruction this pointer serves merely as a key to look up; it is not dereferenced.
  PointObserver* raw = observer.get();
  engine::Object::DestroyImmediate(go);
  EXPECT_EQ(grid.ObserverCount(), 0);
  EXPECT_FALSE(zone->IsTracked(raw)) << "the zones forget it";
  EXPECT_FALSE(zone->IsInside(raw));

  // An observer that does not say goodbye is dropped through its weak handle.
  auto silentObject = engine::GameObject::Create("silent");
  auto silent = silentObject->AddComponent<SilentObserver>();
  silent->MoveTo({0, 0, 0});
  grid.AddObserver(silent.get());
  engine::Object::DestroyImmediate(silentObject);
  grid.RunPass();  // under the sanitizer a visit would be a use after free
  EXPECT_EQ(grid.ObserverCount(), 0);

  // An observer destroyed by a zone's enter handler during a pass.
  auto doomed = engine::GameObject::Create("doomed");
  doomed->AddComponent<ObserverTagSet>()->AddTag("player");
  doomed->AddComponent<PointObserver>()->AddPoint({0, 0, 0});
  // The handler destroys the observer while the grid is still working on it, so the pass has to
  // notice that the observer has gone before it touches it again.
  zone->AddEnterListener([&](ITaggedMember*) { engine::Object::DestroyImmediate(doomed); });
  grid.RunPass();
  EXPECT_FALSE(doomed);
  EXPECT_EQ(grid.ObserverCount(), 0);
}

TEST_F(VolumeGridTest, PointObserverPlacesItsPointsOncePerFrameAndForwardsNotifications) {
  auto go = engine::GameObject::Create("observer");
  go->SetActive(false);
  go->AddComponent<ObserverTagSet>()->AddTag("player");
  auto o = go->AddComponent<PointObserver>();
  o->AddPoint({0, 0, 1});
  go->transform()->SetPosition({10, 0, 0});
  // A turn of 90 degrees about y takes the local point (0, 0, 1) to (1, 0, 0); added to the
  // position (10, 0, 0) it gives (11, 0, 0).
  go->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  go->SetActive(true);
  EXPECT_EQ(o->GetTags(), std::vector<std::string>{"player"});
  ASSERT_NE(o->GetWorldPoints(), nullptr);
  EXPECT_EQ(o->GetWorldPoints()->at(0), Vector3(11, 0, 0));
  go->transform()->SetPosition({20, 0, 0});
  EXPECT_EQ(o->GetWorldPoints()->at(0), Vector3(11, 0, 0)) << "placed once per frame";
  Frame();
  EXPECT_EQ(o->GetWorldPoints()->at(0), Vector3(21, 0, 0));
  EXPECT_EQ(o->GetPosition(), Vector3(20, 0, 0));

  auto zone = MakeZone({21, 0, 0}, {1, 1, 1}, true);
  std::vector<std::string> seen;
  o->SetEnterCallback([&](TagList* z) { seen.push_back(z == zone.get() ? "enter" : "?"); });
  o->GetExitEvent()->AddListener([&](TagList* z) { seen.push_back(z == zone.get() ? "exit event" : "?"); });
  grid.RunPass();
  // Only the transform moves, and Evaluate then tests the pair directly without a pass. The point
  // at 21 is now outside the box around 40, so the exit is raised at once.
  zone->transform()->SetPosition({40, 0, 0});
  zone->Evaluate(o.get());
  EXPECT_EQ(seen, (std::vector<std::string>{"enter", "exit event"}));

  testing::LogCapture log;
  // Without an ObserverTagSet the tags are an empty list and one message is logged, so callers
  // still get a list they can walk.
  auto bare = engine::GameObject::Create("bare")->AddComponent<PointObserver>();
  EXPECT_TRUE(bare->GetTags().empty());
  EXPECT_EQ(log.Count("no ObserverTagSet"), 1u);
  engine::Object::DestroyImmediate(go);
}

TEST_F(VolumeGridTest, TheBattleSystemsRunAndReleaseARegisteredGrid) {
  auto& systems = battle::BattleSystems::GetInstance();
  systems.Register(&grid);
  // The second registration is ignored: the count below rises by one, not two.
  systems.Register(&grid);
  systems.Init();
  EXPECT_EQ(systems.Count(), battle::BattleSystems::kMemberCount + 1);
  EXPECT_TRUE(systems.Contains(&grid));

  // A static zone on a trigger box covers the box and follows it.
  auto go = engine::GameObject::Create("box");
  auto box = go->AddComponent<battle::BoundsVolume>();
  // A size of 2 around the origin reaches from -1 to 1, which touches cells -1 and 0 on each axis.
  // That is why both (0, 0, 0) and (-1, -1, -1) must list the zone.
  box->SetSize({2, 2, 2});
  auto zone = go->AddComponent<BoxZone>();
  zone->SetStatic(true);
  Frame();
  ASSERT_NE(grid.CellVolumes({0, 0, 0}), nullptr);
  EXPECT_EQ(grid.CellVolumes({-1, -1, -1})->size(), 1u);
  go->transform()->SetPosition({40, 0, 0});
  // The listing follows the object during the frame, with no explicit refresh. At x = 40 the box
  // covers 39 to 41, cells 9 and 10, and the old cell is left with an empty list.
  Frame();
  EXPECT_TRUE(grid.CellVolumes({0, 0, 0})->empty());
  ASSERT_NE(grid.CellVolumes({10, 0, 0}), nullptr);
  EXPECT_EQ(grid.CellVolumes({10, 0, 0})->size(), 1u);

  systems.Release();
  // The zone's object still exists here, so it is the release of the systems that empties the
  // grid.
  EXPECT_EQ(grid.VolumeCount(), 0);
  systems.Unregister(&grid);
  // Initialised once more to show that an unregistered grid does not come back.
  systems.Init();
  EXPECT_FALSE(systems.Contains(&grid));
  systems.Release();
}

}  // namespace
}  // namespace kestrel::world
