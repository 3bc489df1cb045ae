/*
 * Runs GameMain's add, find and remove calls twice, first with no battle held and then with a
 * BattleContext installed through ActiveBattle. In the first half the calls must be silent and the
 * lookups must answer null. In the second half each object goes in through GameMain and is looked
 * up either there or directly in the context, which shows that both see the same registry. The
 * stub types supply fixed ids, and one of them logs its callbacks so that their order can be
 * compared.
 */
#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "world/GameMain.h"
#include "world/WorldFixture.h"

namespace kestrel::world::testing {
namespace {

struct Prop : battle::IScenePropKey {
  int32_t GetPropId() const override { return 12; }
};
// Each callback appends to a log owned by the test, so one comparison covers which callbacks ran,
// how often and in what order.
struct Thing : battle::IWorldObject {
  std::vector<std::string>* log;
  explicit Thing(std::vector<std::string>* l) : log(l) {}
  ecs::PackedId GetId() const override { return ecs::PackedId(5); }
  void OnAdded() override { log->push_back("added"); }
  void OnRemoved() override { log->push_back("removed"); }
  void Dispose() override { log->push_back("disposed"); }
};
struct Spawned : battle::IItemObject {
  battle::ISourceItem* GetSourceItem() const override { return nullptr; }
  ecs::PackedId GetId() const override { return ecs::PackedId(6); }
};
struct Door : battle::IInteraction {
  ecs::PackedId GetTargetId() const override { return ecs::PackedId(7); }
};

TEST_F(WorldTest, TheModulesForwardersReachTheBattlesRegistriesAndDoNothingWithoutOne) {
  GameMain& main = GameMain::GetInstance();
  std::vector<std::string> log;
  Prop prop;
  Thing thing(&log);
  Spawned spawned;
  Door door;
  // Without a battle: nothing, and null answers.
  main.AddTracked(&prop);
  main.AddObject(&thing);
  main.AddKeyed(&spawned);
  main.RegisterByKey(&door);
  main.RemoveObject(ecs::PackedId(5));
  EXPECT_EQ(main.FindObject(ecs::PackedId(5)), nullptr);
  EXPECT_EQ(main.FindKeyed(ecs::PackedId(6)), nullptr);
  EXPECT_TRUE(log.empty());

  // A context alone is installed here, without a session, so these forwarders may depend on
  // nothing more than the context.
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::BattleContext& context = *battle::ActiveBattle::GetContext();
  main.AddTracked(&prop);
  EXPECT_EQ(context.GetSceneProp<Prop>(12), &prop);
  main.RemoveTracked(&prop);
  EXPECT_EQ(context.GetSceneProp<Prop>(12), nullptr);

  main.AddObject(&thing);
  EXPECT_EQ(main.FindObject(ecs::PackedId(5)), &thing);
  main.RemoveObject(ecs::PackedId(5));
  // Id 99 was not added. The log still holds three entries afterwards, so removing an unknown id
  // runs no callback on the object that was removed before it.
  main.RemoveObject(ecs::PackedId(99));
  EXPECT_EQ(log, (std::vector<std::string>{"added", "removed", "disposed"}));
  EXPECT_EQ(main.FindObject(ecs::PackedId(5)), nullptr);

  main.AddKeyed(&spawned);
  EXPECT_EQ(main.FindKeyed(ecs::PackedId(6)), &spawned);
  main.RemoveKeyed(ecs::PackedId(6));
  EXPECT_EQ(main.FindKeyed(ecs::PackedId(6)), nullptr);

  main.RegisterByKey(&door);
  EXPECT_EQ(context.FindInteraction(ecs::PackedId(7)), &door);
  main.UnregisterByKey(&door);
  EXPECT_EQ(context.FindInteraction(ecs::PackedId(7)), nullptr);
  // Registered again because the line above took the door out; this time it is removed by its key
  // instead of through the object.
  main.RegisterByKey(&door);
  main.UnregisterKey(ecs::PackedId(7));
  EXPECT_EQ(context.FindInteraction(ecs::PackedId(7)), nullptr);
  battle::ActiveBattle::Clear();
}

}  // namespace
}  // namespace kestrel::world::testing
