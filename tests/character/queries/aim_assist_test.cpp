// Aim-assist target selection: the cone, the swipe side, occlusion with the
// pass-through layers and a target's own parts, the centre-nearest point with
// ties to the first, characters before objects, letting a point go, the
// battle's sight volumes; and the visible enemy bones over the same figures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/FakeAimable.h"
#include "battle/session/BattleAgents.h"
#include "battle/volumes/ColliderVolumes.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "character/CharacterFixture.h"
#include "character/queries/AimAssist.h"
#include "character/queries/VisibleTargets.h"
#include "engine/Camera.h"
#include "engine/physics/Collider.h"
#include "presentation/views/CharacterViewBase.h"

namespace kestrel::character::testing {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

// As a mask bit this layer is 1 << 9 = 512, the value Settings writes at index 8 of the masks; the
// -1 before it at index 7 covers every layer. Change this number and the 512 together, or the
// pass-through test no longer tests a pass-through layer.
constexpr int kPassLayer = 9;

using Aimable = FakeAimable;

struct PlainView final : presentation::CharacterViewBase {
  bool IsFirstMode() override { return false; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<PlainView>(*this); }
};

// Holds the character without owning it: the fixture, or the test that makes one, must keep the
// character alive as long as the agent is registered with the battle context.
struct StubAgent : battle::IBattleAgent {
  explicit StubAgent(Character* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return character; }
  Character* character;
};

/// A camera at the origin looking along +z; the occlusion ray meets every layer, layer 9 passes.
class AimAssistTest : public CharacterWorld {
 protected:
  AimAssistTest() {
    Settings("");
    camera = Make("camera", {})->AddComponent<engine::Camera>();
    camera->SetFarClipPlane(100);
  }
  // The objects and characters go before the game objects whose transforms they point at. A test
  // may have destroyed an entry of made itself, as the swipe test does with a point, hence the
  // check on each.
  ~AimAssistTest() override {
    objects.clear();
    for (auto& c : characters) c->Destroy();
    for (auto& go : made)
      if (go) engine::Object::DestroyImmediate(go.get());
  }
  // The extra text is spliced in ahead of LayerMasks inside the fields object, so it must be empty
  // or end with a comma to keep the JSON valid. Unloading the resources afterwards drops settings
  // already loaded, so a test can call this halfway and have the next search read the new file.
  void Settings(const std::string& extra) {
    dir_.Write("settings/BattleSettings.asset",
               R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {)" + extra +
                   R"("LayerMasks": {"Masks": [0, 0, 0, 0, 0, 0, 0, -1, 512, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}}})");
    engine::Resources::UnloadAll();
  }
  Ref<GameObject> Make(const char* name, Vector3 at) {
    Ref<GameObject> go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    made.push_back(go);
    return go;
  }
  Ref<Transform> Point(Vector3 at) { return Make("point", at)->transform(); }
  Ref<GameObject> Wall(float z, int layer = 0) {
    Ref<GameObject> go = Make("wall", {0, 0, z});
    go->SetLayer(layer);
    go->AddComponent<engine::BoxCollider>()->SetSize({20, 20, 0.2f});
    return go;
  }
  // The points are in place before the object is listed. The returned reference stays good when
  // further objects are added, because the vector holds pointers and only those move when it
  // grows.
  Aimable& Object(int32_t type, std::vector<Vector3> at) {
    auto a = std::make_unique<Aimable>();
    a->type = type;
    for (Vector3 p : at) a->points.push_back(Point(p));
    EXPECT_TRUE(a->List());
    objects.push_back(std::move(a));
    return *objects.back();
  }
  /// An enemy (team 2) standing at the point; its view's transform is its head and only bone.
  Character& Enemy(uint8_t id, Vector3 at) {
    spawns.push_back(Spawn(id, 1001, 1002, {}, at, engine::Quaternion::identity(), 1, 2));
    characters.push_back(Character::Create(*spawns.back(), true));
    Character& c = *characters.back();
    // The plain view's own transform is its head and its one bone.
    c.SetView(Make("enemy view", at)->AddComponent<PlainView>().get());
    agents.push_back(std::make_unique<StubAgent>(&c));
    // The id is the key that decides player order, whatever order a test creates its enemies in.
    Context().GetPlayers()[id] = agents.back().get();
    return c;
  }
  // Searches for team 1, so objects of team 1 count as its own and enemies of team 2 as targets.
  // The chosen set is primed with a non-null value first, so a null afterwards proves that the
  // search cleared it. The default swipe is zero, which means no side is preferred.
  Ref<Transform> Find(Vector2 swipe = {}) {
    chosen = &AimAssist::CharacterParams();
    return AimAssist::FindTarget(camera, 1, chosen, swipe);
  }

  Ref<engine::Camera> camera;
  const AimAssist::Params* chosen = nullptr;
  std::vector<Ref<GameObject>> made;
  std::vector<std::unique_ptr<Aimable>> objects;
  std::vector<std::unique_ptr<battle::CharacterSpawnInfo>> spawns;
  std::vector<std::unique_ptr<Character>> characters;
  std::vector<std::unique_ptr<StubAgent>> agents;
};

TEST_F(AimAssistTest, NothingInViewGivesNoPointAndNoSet) {
  Object(1, {{0, 0, -5}});  // behind the camera
  EXPECT_EQ(Find(), nullptr);
  EXPECT_EQ(chosen, nullptr);
}

TEST_F(AimAssistTest, TheConeWidensWithDistanceAndTheCentreNearestPointWins) {
  // At 20 units the cone reaches 20 tan 10 + 0.5 = 4.03 off the line of sight.
  Aimable& far = Object(1, {{4.1f, 0, 20}, {3.9f, 0, 20}});
  // The first point, 4.1 off the axis, lies outside the 4.03 limit; the second, at 3.9, lies just
  // inside, so the result pins the cone's edge from both sides.
  EXPECT_EQ(Find(), far.points[1]);
  EXPECT_EQ(chosen, &AimAssist::ObjectParams());
  Aimable& near = Object(2, {{1, 0, 20}});
  EXPECT_EQ(Find(), near.points[0]);
  // An equal score keeps the first point evaluated (type 2 before type 3).
  Aimable& twin = Object(3, {{1, 0, 20}});
  EXPECT_EQ(Find(), near.points[0]);
  near.aimable = false;
  EXPECT_EQ(Find(), twin.points[0]) << "an object that is not aimable now is skipped";
  // Team 1 is the team Find searches for. With the second object still not aimable, this leaves
  // the 3.9 point as the only candidate.
  twin.team = 1;
  EXPECT_EQ(Find(), far.points[1]) << "the own team's objects are skipped";
}

TEST_F(AimAssistTest, WallsHideUnlessTheyPassOrAreTheTargetsOwnPart) {
  Aimable& a = Object(1, {{0, 0, 20}});
  Ref<GameObject> wall = Wall(10);
  EXPECT_EQ(Find(), nullptr);
  a.own.push_back(wall->transform());
  EXPECT_EQ(Find(), a.points[0]) << "the object's own part does not hide its point";
  // Dropping the own part first means that only the layer change can explain the point coming
  // back.
  a.own.clear();
  wall->SetLayer(kPassLayer);
  EXPECT_EQ(Find(), a.points[0]) << "a pass-through layer lets the ray by";
  // The wall stays on the pass-through layer here, so the tag has to override the layer.
  wall->SetTag(AimAssist::kBlockingTagB);
  EXPECT_EQ(Find(), nullptr) << "unless the object carries a blocking tag";
}

TEST_F(AimAssistTest, ASwipeOnlyTakesPointsAheadAndLetsPointsBehindGo) {
  Aimable& a = Object(1, {{-1, 0, 20}, {2, 0, 20}});
  EXPECT_EQ(Find(), a.points[0]);
  // Without a swipe the point at -1 wins, being 1 unit off centre against 2. Against a swipe of
  // (1, 0) its offset points the other way, so it drops out although it is nearer.
  EXPECT_EQ(Find({1, 0}), a.points[1]) << "only the side the swipe moves towards";
  EXPECT_TRUE(AimAssist::ShouldRelease(camera, a.points[0], {1, 0}));
  EXPECT_FALSE(AimAssist::ShouldRelease(camera, a.points[1], {1, 0}));
  EXPECT_FALSE(AimAssist::ShouldRelease(camera, a.points[0], {0, 0})) << "no swipe";
  EXPECT_FALSE(AimAssist::ShouldRelease(camera, a.points[0], {0, 1})) << "at right angles";
  EXPECT_FALSE(AimAssist::ShouldRelease(camera, nullptr, {1, 0}));
  // It stands where a live point was just released by the same swipe, so the false result comes
  // from its destruction and not from its position.
  Ref<Transform> gone = Point({-1, 0, 20});
  engine::Object::DestroyImmediate(gone->gameObject().get());
  EXPECT_FALSE(AimAssist::ShouldRelease(camera, gone, {1, 0}));
}

TEST_F(AimAssistTest, CharactersComeFirstWhilePreferred) {
  Character& enemy = Enemy(5, {2, -0.5f, 20});
  Aimable& a = Object(1, {{0.5f, 0, 20}});
  Ref<Transform> bone = enemy.GetViewBones().at(0);
  // The bone is about 2.06 units off the axis and the object's point only 0.5, so distance alone
  // would choose the object.
  EXPECT_EQ(Find(), bone) << "a character point ends the search while characters are preferred";
  EXPECT_EQ(chosen, &AimAssist::CharacterParams());
  Settings(R"("AimAssistSwitches": {"PreferCharacters": false}, )");
  EXPECT_EQ(Find(), a.points[0]) << "else a nearer object point wins";
}

TEST_F(AimAssistTest, TheVisibleEnemyBonesAreOnePerEnemyInPlayerOrder) {
  // Id 6 is created before id 5 on purpose: the expected list starts with 5, which shows that the
  // order follows the ids and not creation.
  Character& second = Enemy(6, {2, 0, 20});
  Character& first = Enemy(5, {-2, 0, 20});
  std::vector<TargetBone> seen;
  VisibleTargets::CollectVisibleEnemyBones(seen, camera, 1, nullptr);
  EXPECT_EQ(seen, (std::vector<TargetBone>{{&first, 0}, {&second, 0}}));
  // The list still holds two bones from the call before, so finding it empty also shows that the
  // collector clears what it is given.
  VisibleTargets::CollectVisibleEnemyBones(seen, camera, 2, nullptr);
  EXPECT_TRUE(seen.empty()) << "the own team";
  VisibleTargets::CollectVisibleEnemyBones(seen, camera, 1, nullptr, [](const TargetBone&) { return false; },
                                           engine::Rect(0, 0, 1, 1));
  EXPECT_TRUE(seen.empty()) << "a filter that rejects every bone";
  // The rectangle is given in viewport units as x, y, width and height, so it spans x from 0.5 to
  // 1. The enemy at x = 2 projects into it and the one at x = -2 falls to the left.
  VisibleTargets::CollectVisibleEnemyBones(seen, camera, 1, nullptr, nullptr, engine::Rect(0.5f, 0, 0.5f, 1));
  EXPECT_EQ(seen, (std::vector<TargetBone>{{&second, 0}})) << "the right half of the screen";
}

TEST_F(AimAssistTest, ASightVolumeOfTheBattleHidesAPointFromTheLocalPlayer) {
  auto local = Spawn(3, 1001, 1002, {}, {50, 0, -50}, engine::Quaternion::identity(), 1, 1);
  std::unique_ptr<Character> me = Character::Create(*local, false);
  StubAgent agent(me.get());
  Context().SetLocalAgent(&agent);
  Aimable& a = Object(1, {{0, 0, 20}});
  auto volume = std::make_unique<battle::CompositeVolume>();
  auto box = battle::ColliderPool::Get<engine::BoxCollider>();
  // The box fills z 9.5 to 10.5 and reaches 2 units to each side, so the line from the camera to
  // the point at z = 20 runs through it.
  box->transform()->SetPosition({0, 0, 10});
  box->SetSize({4, 4, 1});
  box->SetIsTrigger(true);  // the occlusion ray passes triggers: only the volume test can hide the point
  volume->AddPart(box);
  Context().GetTriggerRegistry().Add(std::make_unique<battle::TriggerZoneEntry>(ecs::PackedId{7}, std::move(volume)));
  // With the registry off the point is still found, which shows that the ray itself passes the
  // box; switching it on then changes nothing but the volume test.
  Context().GetTriggerRegistry().SetEnabled(false);
  EXPECT_EQ(Find(), a.points[0]);
  Context().GetTriggerRegistry().SetEnabled(true);
  EXPECT_EQ(Find(), nullptr);
  Context().GetTriggerRegistry().Clear();
  // The agent and its character are locals of this test, so the context must let go of them before
  // they end.
  Context().SetLocalAgent(nullptr);
  me->Destroy();
}

}  // namespace
}  // namespace kestrel::character::testing
