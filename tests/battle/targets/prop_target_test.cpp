// Prop targets and their order, the link order, the object adapter and the
// pair command system.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/commands/CommandLayers.h"
#include "battle/context/BattleObjects.h"
#include "battle/targets/BattleObjectAdapter.h"
#include "battle/targets/PairCommandSystem.h"
#include "battle/targets/PrioritizedLink.h"
#include "battle/targets/PropTarget.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/SystemTypes.h"
#include "engine/GameObject.h"

namespace kestrel::battle {
namespace {

struct Prop final : engine::Behaviour, IViewingProp, IPropTargetQueries {
  bool destroyed = false;
  int32_t GetPropId() const override { return 5; }
  bool IsDestroyed() const override { return destroyed; }
  uint64_t GetPackedId() const override { return 0x0240000500000000ull; }
  float GetTargetValue() const override { return 0.5f; }
};

/// Records the pairs it was run with.
class RecordedPair final : public KeyedCommand<RecordedPair> {
 public:
  // A function-local static, so the record outlives each command object. It also outlives a test,
  // so a test clears it before counting.
  static std::vector<ecs::IdIndexPair>& Runs() {
    static std::vector<ecs::IdIndexPair> runs;
    return runs;
  }
  bool IsRecorded() const override { return false; }
  void Execute() override { Runs().push_back(key_); }
  void PrepareReplay() override {}
};
using RecordedPairSystem = PairCommandSystem<RecordedPair>;
// Registers only while the set of system types is still open: once Fixed() returns true, the short
// circuit skips Register. The trailing comma operand makes the constant true on either path.
const bool kRegistered = (ecs::EntitySystemTypes::Fixed() || (ecs::EntitySystemTypes::Register<RecordedPairSystem>(), true), true);

class PropTargetTest : public testing::BattleFixture {
 protected:
  // The list can also hold an object that a test has already destroyed, as the first test does
  // with its second prop.
  ~PropTargetTest() override {
    for (auto& o : objects) engine::Object::DestroyImmediate(o.get());
  }
  // The link and the prop sit on one object, so a test can get from the returned prop back to its
  // link. The object is kept in objects, and the plain pointer is usable only until that object is
  // destroyed.
  Prop* MakeProp(engine::Vector3 at, int priority, int id) {
    auto go = engine::GameObject::Create("prop");
    go->transform()->SetPosition(at);
    engine::Ref<PrioritizedLink> link = go->AddComponent<PrioritizedLink>();
    link->priority = priority;
    link->id = id;
    objects.push_back(go);
    return go->AddComponent<Prop>().get();
  }
  std::vector<engine::Ref<engine::GameObject>> objects;
};

TEST_F(PropTargetTest, ATargetIsGoneWithItsObjectBeforeTheDestroyedFlag) {
  Prop* prop = MakeProp({1, 2, 3}, 0, 0);
  const PropTarget target = PropTarget::Create(prop);
  EXPECT_EQ(target.GetId().ToUInt64(), 0x0240000500000000ull);
  EXPECT_EQ(target.GetPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(target.GetValue(), 0.5f);
  EXPECT_FALSE(target.IsGone());
  // The flag changes after Create, so the target has to ask the prop each time and must not keep a
  // copy of the answer.
  prop->destroyed = true;
  EXPECT_TRUE(target.IsGone());
  prop->destroyed = false;
  const PropTarget other = PropTarget::Create(MakeProp({}, 0, 0));
  // The last entry is the object MakeProp has just added, so this destroys the one behind other.
  // Its destroyed flag is still false, which leaves the missing object as the only reason for
  // IsGone().
  engine::Object::DestroyImmediate(objects.back().get());
  EXPECT_TRUE(other.IsGone());
  EXPECT_FALSE(other.IsOwnersCurrentTarget());  // gone: the neutral answers
  EXPECT_EQ(other.GetFacing(), (engine::Vector3{0, 0, 1}));

  auto plain = engine::GameObject::Create("plain");
  objects.push_back(plain);
  // A link is a component but not a prop, so Create throws instead of handing back an empty
  // target.
  EXPECT_THROW(PropTarget::Create(plain->AddComponent<PrioritizedLink>().get()), std::bad_cast);
}

TEST_F(PropTargetTest, TargetsSortByPriorityThenIdThenInstance) {
  std::vector<PropTarget> targets;
  // Lower numbers come first. Index 0 has priority 2 and goes last; among the priority 1 entries,
  // id 3 precedes id 9. Indexes 2 and 3 tie on both, and the instance decides, with the earlier
  // one first.
  for (auto [priority, id] : std::vector<std::pair<int, int>>{{2, 1}, {1, 9}, {1, 3}, {1, 3}})
    targets.push_back(PropTarget::Create(MakeProp({}, priority, id)));
  std::vector<const IBattleTarget*> order;
  // Addresses are taken only once targets has stopped growing, because push_back may move the
  // elements and leave earlier pointers dangling.
  for (const PropTarget& t : targets) order.push_back(&t);
  // The comparison is three-way while std::sort wants a strict "less", hence the test against
  // zero; an element compared with itself gives false.
  std::sort(order.begin(), order.end(), [](auto a, auto b) { return PropTarget::GetComparison()(a, b) < 0; });
  EXPECT_EQ(order, (std::vector<const IBattleTarget*>{&targets[2], &targets[3], &targets[1], &targets[0]}));
  EXPECT_EQ(PropTarget::Compare(&targets[0], &targets[0]), 0);

  struct Other final : IBattleTarget {
    bool IsGone() const override { return false; }
  } other;
  // The other argument is a valid battle target of a different class, and the comparison rejects
  // it by throwing instead of giving it a place in the order.
  EXPECT_THROW(PropTarget::Compare(&targets[0], &other), std::bad_cast);
  EXPECT_EQ(&PropTarget::GetComparison(), &PropTarget::GetComparison());
}

TEST_F(PropTargetTest, TheLinkOrderWeighsPriorityOverIdOverInstance) {
  Prop* a = MakeProp({}, 1, 5);
  auto* la = a->gameObject()->GetComponent<PrioritizedLink>().get();
  auto* lb = MakeProp({}, 1, 5)->gameObject()->GetComponent<PrioritizedLink>().get();
  EXPECT_EQ(PrioritizedLink::Compare(la, la), 0);
  // Null sorts before an existing link.
  EXPECT_EQ(PrioritizedLink::Compare(la, nullptr), 1);
  EXPECT_EQ(PrioritizedLink::Compare(la, lb), la->GetInstanceID() < lb->GetInstanceID() ? -1 : 1);
  lb->id = 4;
  // The result is a weighted sum. The larger id, 5 against 4, adds 2 and the instance adds or
  // takes 1, giving 3 or 1, so the instance can never overturn the id.
  EXPECT_EQ(PrioritizedLink::Compare(la, lb), 2 + (la->GetInstanceID() < lb->GetInstanceID() ? -1 : 1));
  lb->priority = 2;
  // Here the id still pulls the sum up by 2, so the priority term must outweigh the id and
  // instance terms together.
  EXPECT_LT(PrioritizedLink::Compare(la, lb), 0);  // priority outweighs the larger id
  // The second argument is a Prop, an engine object but no link.
  EXPECT_THROW(PrioritizedLink::CompareObjects(la, a), std::bad_cast);
}

TEST_F(PropTargetTest, TheAdapterGivesARatioOfAHundredAndForwardsTheRest) {
  struct Inner final : IAdaptedBattleObject {
    int64_t GetFirstValue() const override { return 4250; }
    int64_t Op1() const override { return 1; }
    int64_t Op2() const override { return 2; }
    int64_t Op3() const override { return 3; }
    int64_t Op4() const override { return 4; }
    int64_t Op5() const override { return 5; }
  };
  const BattleObjectAdapter adapter(9, std::make_shared<Inner>());
  // 4250 / 100 is 42.5, and the fraction is dropped, leaving 42 out of 100.
  EXPECT_EQ(adapter.Op0(), (std::pair<int64_t, int64_t>{42, 100}));
  // The five inner results all differ, so forwarding an operation to the wrong counterpart would
  // show up in this list.
  EXPECT_EQ((std::vector<int64_t>{adapter.Op1(), adapter.Op2(), adapter.Op3(), adapter.Op4(), adapter.Op5()}),
            (std::vector<int64_t>{1, 2, 3, 4, 5}));
  EXPECT_FALSE(adapter.IsBlocking());
  EXPECT_TRUE(adapter.IsShown());
}

TEST_F(PropTargetTest, APairWithTheMarkerIsSubmittedOnceAndOneWithoutIsDropped) {
  ASSERT_TRUE(kRegistered);
  RecordedPair::Runs().clear();
  ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
  const ecs::EntityId marked = world.CreateEntity();
  // Both entities carry this same pair; the marker tag is their only difference.
  const ecs::IdIndexPair pair(ecs::PackedId(uint64_t{77}), 2);
  world.AddComponentValue(marked, CommandPair{pair});
  world.AddComponentValue(marked, ecs::CommandRequestTag{});
  const ecs::EntityId bare = world.CreateEntity();
  world.AddComponentValue(bare, CommandPair{pair});
  ecs::EntityWorldHost::Instance().Update();
  // After the second update the list must still hold one entry, so a submitted pair does not run
  // again.
  ecs::EntityWorldHost::Instance().Update();
  EXPECT_EQ(RecordedPair::Runs(), std::vector<ecs::IdIndexPair>{pair});
  EXPECT_FALSE(world.HasComponent<CommandPair>(bare));
  EXPECT_FALSE(world.HasComponent<CommandPair>(marked));
  world.DestroyEntity(marked);
  world.DestroyEntity(bare);
}

}  // namespace
}  // namespace kestrel::battle
