/*
 * Runs commands live through CommandCenter, then moves the battle clock back with Rewind and
 * forward with PlayTo to see how a target is undone and replayed. Small fakes stand in for scene
 * items, state switches and buff owners and keep what was done to them. LiveAt has to come before
 * a command, because the time it sets decides which later Rewind crosses that command. The last
 * test follows a game object through hiding, undo and its final destruction.
 */
#include <gtest/gtest.h>

#include "battle/buffs/BuffTables.h"
#include "battle/BattleFixture.h"
#include "battle/buffs/BuffSet.h"
#include "battle/commands/CommandCenter.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityWorldHost.h"
#include "engine/GameObject.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using testing::BattleFixture;

class OneOffCommandTest : public BattleFixture {};

struct SceneItem : ISceneItemActivation {
  void Activate(float time) override {
    active = true;
    activatedAt = time;
  }
  // Leaves activatedAt alone, so the time of the last activation stays readable after a despawn.
  void Deactivate() override { active = false; }
  float GetActivationTime() const override { return activatedAt; }
  bool active = false;
  float activatedAt = -1;
};

TEST_F(OneOffCommandTest, ADespawnedItemComesBackWithItsActivationTime) {
  SceneItem item;
  LiveAt(5);
  CommandCenter::SpawnObject(&item);
  EXPECT_TRUE(item.active);
  EXPECT_FLOAT_EQ(item.activatedAt, 5);
  LiveAt(9);
  CommandCenter::DespawnObject(&item);
  EXPECT_FALSE(item.active);
  // 7 lies between the spawn at 5 and the despawn at 9, so just the despawn is undone. The item
  // has to report 5 again, not the rewind time 7.
  Rewind(7);
  EXPECT_TRUE(item.active);
  EXPECT_FLOAT_EQ(item.activatedAt, 5);
  Rewind(4);
  EXPECT_FALSE(item.active);
}

struct Switch : IStateSwitch {
  void EnterState() override { log.push_back("enter"); }
  void LeaveState() override { log.push_back("leave"); }
  std::vector<std::string> log;
};

TEST_F(OneOffCommandTest, StateCommandsUndoInTheOppositeOrder) {
  Switch item;
  LiveAt(1);
  CommandCenter::Submit(EnterStateCommand::Get()->Init(&item));
  CommandCenter::Submit(LeaveStateCommand::Get()->Init(&item));
  Rewind(0);
  // The first pair is the live run. The rewind then undoes the later command first: leaving is
  // undone by entering, and entering by leaving.
  EXPECT_EQ(item.log, (std::vector<std::string>{"enter", "leave", "enter", "leave"}));
}

struct Owner : IBattleObject {
  ecs::PackedId GetId() const override { return ecs::PackedId{}; }
  BuffSet* GetBuffSet() override { return &buffs; }
  BuffSet buffs;
};

TEST_F(OneOffCommandTest, BuffsComeBackWithTheDataTheyHadLive) {
  testing::ScopedBuffTables tables({{3, {0.0f, nullptr}}});
  Owner owner;
  const BuffData first{3, 1.0f, 5.0f, 0.5f};
  const BuffData second{3, 2.0f, 5.0f, 0.7f};
  LiveAt(1);
  CommandCenter::AddBuff(&owner, first, 8);
  LiveAt(2);
  CommandCenter::UpdateBuff(&owner, second, 8);
  LiveAt(3);
  CommandCenter::RemoveBuff(&owner, 8);
  EXPECT_FALSE(owner.buffs.Contains(8));
  // Crosses the removal at 3 but not the update at 2, so the buff returns with the updated data.
  Rewind(2.5f);
  ASSERT_TRUE(owner.buffs.Contains(8));
  EXPECT_EQ(owner.buffs.Find(8)->GetData(), second);
  PlayTo(3);
  EXPECT_FALSE(owner.buffs.Contains(8));
  Rewind(1.5f);  // the removal again restores the data of its first execution
  EXPECT_EQ(owner.buffs.Find(8)->GetData(), first);
  Rewind(0);
  EXPECT_FALSE(owner.buffs.Contains(8));
}

TEST_F(OneOffCommandTest, BuffCommandsOnAnAbsentBuffRestoreNothing) {
  testing::ScopedBuffTables tables({{1, {0.0f, nullptr}}});
  Owner owner;
  LiveAt(1);
  kestrel::testing::LogCapture capture;
  CommandCenter::UpdateBuff(&owner, BuffData{1, 1, 1, 1}, 4);  // adds it
  CommandCenter::RemoveBuff(&owner, 9);
  EXPECT_EQ(capture.Count("no buff 9"), 2u);  // the command and the buff set
  Rewind(0);
  EXPECT_TRUE(owner.buffs.Contains(4));  // nothing was there to restore
  EXPECT_FALSE(owner.buffs.Contains(9));
  EXPECT_TRUE(capture.Contains("nothing saved"));
}

TEST_F(OneOffCommandTest, AKeyedObjectIsHiddenUntilItsCommandIsDropped) {
  auto object = engine::GameObject::Create("prop");
  auto behaviour = object->AddComponent<ecs::EntityBehaviour>();
  const ecs::IdIndexPair key(ecs::PackedId{42}, 0);
  Context().AddPartEntity(key, behaviour);
  LiveAt(1);
  CommandCenter::DeactivateKeyedObject(key);
  EXPECT_FALSE(object->activeSelf());
  EXPECT_FALSE(ecs::EntityWorldHost::IsAlive(Context().FindPartEntity(key)));
  Rewind(0);
  EXPECT_TRUE(object->activeSelf());
  EXPECT_EQ(Context().FindPartEntity(key), behaviour->GetEntityRef());
  PlayTo(1);
  EXPECT_FALSE(object->activeSelf());
  EXPECT_TRUE(static_cast<bool>(object));
  // Until now the object was merely hidden, since the command could still be undone. Dropping the
  // command from the timeline gives the object up, and it is gone after the next frame.
  Session().ClearTimeline();
  driver.Frame();
  EXPECT_FALSE(static_cast<bool>(object));

  LiveAt(2);
  kestrel::testing::LogCapture capture;
  CommandCenter::DeactivateKeyedObject(ecs::IdIndexPair(ecs::PackedId{42}, 1));
  EXPECT_TRUE(capture.Contains("(42, 1)"));
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 0);
  CommandCenter::DeactivateKeyedObject(ecs::IdIndexPair(ecs::PackedId{77}, 0));  // unknown: keeps nothing
  Rewind(0);
  // The entry counted here is the command for id 77, since the key (42, 1) left the history at 0.
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 1);
}

}  // namespace
}  // namespace kestrel::battle
