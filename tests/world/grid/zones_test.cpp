/*
 * Drives a TagList zone through its tracking, its enter and exit reports, its movement check and
 * its lifecycle. BoxZone supplies the geometry and logs the hooks, while Member counts what the
 * zone tells the object itself, so one Evaluate call can be checked from both sides. An object has
 * to carry one of the zone's tags and pass through TryTrack before Evaluate will report it. The
 * return value of Evaluate means "entered just now", not "is inside", which is why a repeated call
 * with an inside point expects false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "world/grid/TagList.h"
#include "engine/EngineFixture.h"
#include "world/grid/ZoneRegistry.h"

namespace kestrel::world {
namespace {

// A box of half-size 1 around the zone's position.
class BoxZone : public TagList {
 public:
  int setups = 0;
  std::vector<std::string> hooks;
  // Keeps the argument of SetTarget so a test can see which object the zone handed over; it stays
  // null until that call.
  engine::Ref<engine::Object> gotTarget;

 protected:
  void Setup() override { ++setups; }
  bool ContainsPoint(float x, float y, float z) override {
    // The position is read on every call, so the box follows the zone when a test moves it. Both
    // bounds are inclusive: with the zone at x = 10, x = 9 and x = 11 still count as inside.
    engine::Vector3 c = cachedTransform_->position();
    return std::abs(x - c.x) <= 1 && std::abs(y - c.y) <= 1 && std::abs(z - c.z) <= 1;
  }
  // Plain identity, so with objectInside left null no real member is inside, and setting or
  // clearing that pointer is how a test moves a member in or out without a point.
  bool ContainsObject(ITaggedMember* m) override { return m == objectInside; }
  void SetTarget(const engine::Ref<engine::Object>& t) override { gotTarget = t; }
  void OnMemberEnter(ITaggedMember* m) override {
    // The hook is logged before the base method runs, and the base is still called so that the
    // override adds a record without replacing the normal handling.
    hooks.push_back("enter");
    TagList::OnMemberEnter(m);
  }
  void OnMemberExit(ITaggedMember* m) override {
    hooks.push_back("exit");
    TagList::OnMemberExit(m);
  }

 public:
  ITaggedMember* objectInside = nullptr;
};

struct Member : ITaggedMember {
  std::vector<std::string> tags;
  int entered = 0, exited = 0;
  explicit Member(std::vector<std::string> t) : tags(std::move(t)) {}
  const std::vector<std::string>& GetTags() const override { return tags; }
  void OnZoneEntered(TagList&) override { ++entered; }
  void OnZoneExited(TagList&) override { ++exited; }
};

class ZoneTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    go = engine::GameObject::Create("zone");
    zone = go->AddComponent<BoxZone>();
    zone->AddTag("player");
    zone->AddTag("bot");
  }
  engine::Ref<engine::GameObject> go;
  engine::Ref<BoxZone> zone;
};

TEST_F(ZoneTest, TagsStayUniqueAndOnlyMatchingObjectsAreTracked) {
  // A repeated tag is dropped and the first order stays, so the list remains player, bot.
  zone->AddTag("player");
  EXPECT_EQ(zone->GetTagList(), (std::vector<std::string>{"player", "bot"}));

  Member stranger({"npc"}), bot({"x", "bot"});
  zone->TryTrack(&stranger);
  zone->TryTrack(&bot);
  // Tracking the same object twice and tracking null must both be harmless, as callers may do
  // either.
  zone->TryTrack(&bot);
  zone->TryTrack(nullptr);
  EXPECT_FALSE(zone->IsTracked(&stranger));
  EXPECT_TRUE(zone->IsTracked(&bot));
  EXPECT_FALSE(zone->Evaluate(&stranger, 0, 0, 0)) << "an untracked object never enters";
  EXPECT_FALSE(zone->Evaluate(nullptr, 0, 0, 0));
  EXPECT_EQ(stranger.entered, 0);
}

TEST_F(ZoneTest, EnterAndExitAreReportedOnceEachOnZoneAndObject) {
  Member m({"player"});
  zone->TryTrack(&m);
  std::vector<ITaggedMember*> entered, exited;
  zone->AddEnterListener([&](ITaggedMember* x) { entered.push_back(x); });
  zone->AddExitListener([&](ITaggedMember* x) { exited.push_back(x); });

  EXPECT_TRUE(zone->Evaluate(&m, 0.5f, 0, 0));
  EXPECT_FALSE(zone->Evaluate(&m, 0.2f, 0, 0)) << "already inside";
  // Leaving also returns false, so the exit shows in the hooks and counters rather than in the
  // result.
  EXPECT_FALSE(zone->Evaluate(&m, 5, 0, 0));
  EXPECT_FALSE(zone->Evaluate(&m, 6, 0, 0)) << "already outside";
  EXPECT_EQ(zone->hooks, (std::vector<std::string>{"enter", "exit"}));
  EXPECT_EQ(entered, std::vector<ITaggedMember*>{&m});
  EXPECT_EQ(exited, std::vector<ITaggedMember*>{&m});
  EXPECT_EQ(m.entered, 1);
  EXPECT_EQ(m.exited, 1);

  // The object form asks ContainsObject instead of the point.
  zone->objectInside = &m;
  // The last point evaluated was outside, so this is a fresh enter, and clearing the pointer
  // afterwards makes the second exit.
  EXPECT_TRUE(zone->Evaluate(&m));
  zone->objectInside = nullptr;
  EXPECT_FALSE(zone->Evaluate(&m));
  EXPECT_EQ(m.exited, 2);
}

TEST_F(ZoneTest, AStillZoneThatEvaluatesOnlyAfterMovingReportsNothing) {
  zone->alwaysEvaluate = false;
  Member m({"bot"});
  zone->TryTrack(&m);
  // The zone stands at the origin, where its last evaluated position starts.
  EXPECT_FALSE(zone->Evaluate(&m, 0, 0, 0));
  // The point is at the very centre of the box, yet nothing is entered, because the zone has not
  // moved and the check is skipped.
  EXPECT_FALSE(zone->Evaluate(&m, 0, 0, 0));
  EXPECT_EQ(m.entered, 0);

  go->transform()->SetPosition({10, 0, 0});
  EXPECT_TRUE(zone->Evaluate(&m, 10, 0, 0)) << "it moved: evaluated once";
  go->transform()->SetPosition({20, 0, 0});
  // The box now spans 19 to 21 on x, so the point at 10 is out and the member exits.
  EXPECT_FALSE(zone->Evaluate(&m, 10, 0, 0));  // moved again: the object is now outside
  EXPECT_EQ(m.exited, 1);
  EXPECT_FALSE(zone->Evaluate(&m, 20, 0, 0)) << "still since the last evaluation";
  EXPECT_EQ(m.entered, 1);
}

TEST_F(ZoneTest, LifecycleRegistersSetsUpAndEmptiesTheZone) {
  auto& registry = ZoneRegistry::GetInstance();
  auto targetObject = engine::GameObject::Create("target");
  auto other = engine::GameObject::Create("other");
  auto second = other->AddComponent<BoxZone>();
  // AddComponent has already enabled the zone here, as the registry shows below, but its start
  // waits for the Frame call, so the target is in place by then.
  second->target = targetObject;
  EXPECT_TRUE(registry.Contains(zone.get()));
  EXPECT_TRUE(registry.Contains(second.get()));
  Frame();
  EXPECT_EQ(second->gotTarget.get(), static_cast<engine::Object*>(targetObject.get()));
  EXPECT_EQ(second->setups, 2) << "once on enable, once on start";

  Member m({"player"});
  zone->TryTrack(&m);
  // Fatal on failure, since an inside count of 0 after the disable proves something only if the
  // member was inside before.
  ASSERT_TRUE(zone->Evaluate(&m, 0, 0, 0));
  zone->SetEnabled(false);
  EXPECT_FALSE(registry.Contains(zone.get()));
  EXPECT_EQ(zone->InsideCount(), 0u);
  EXPECT_TRUE(zone->IsTracked(&m)) << "disable keeps the tracked list";
  zone->SetEnabled(true);
  EXPECT_TRUE(registry.Contains(zone.get()));
  EXPECT_TRUE(zone->Evaluate(&m, 0, 0, 0)) << "enters again after the disable emptied it";

  // Destroying an inactive zone still takes it off the registry.
  other->SetActive(false);
  other->SetActive(true);
  engine::Object::DestroyImmediate(other);
  EXPECT_FALSE(registry.Contains(second.get()));
  engine::Object::DestroyImmediate(go);
  EXPECT_TRUE(registry.Zones().empty());
}

}  // namespace
}  // namespace kestrel::world
