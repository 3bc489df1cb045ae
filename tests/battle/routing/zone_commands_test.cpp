// Zones and switchable devices found by prop id, and what each message asks of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/context/ZoneObjects.h"
#include "battle/routing/RelayAgents.h"
#include "engine/GameObject.h"
#include "world/level/BarricadeSlot.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;

// Each setter stores what it is given before logging it, so the matching Get returns the new value
// on the next message. The log keeps only the number of ids passed to Activate and Deactivate, not
// the ids.
struct Zone final : IZone {
  explicit Zone(int32_t id) : id(id) {}
  int32_t GetPropId() const override { return id; }
  void Activate(const std::vector<int32_t>& ids, engine::Vector3 p) override {
    calls.push_back("activate " + std::to_string(ids.size()) + " " + Fmt(p));
  }
  void Deactivate(const std::vector<int32_t>& ids) override { calls.push_back("deactivate " + std::to_string(ids.size())); }
  void SetFlag(bool f) override { calls.push_back(std::string("flag ") + (f ? "1" : "0")); }
  float Get(prop::SetFloatA) const override { return value; }
  void Set(prop::SetFloatA, const float& v) override {
    value = v;
    calls.push_back("value " + std::to_string(static_cast<int>(v)));
  }
  PointRecord Get(prop::SetRecord) const override { return record; }
  void Set(prop::SetRecord, const PointRecord& r) override {
    record = r;
    calls.push_back("record " + Fmt(r.Point));
  }
  uint32_t Get(prop::SetStage) const override { return stage; }
  void Set(prop::SetStage, const uint32_t& s) override {
    stage = s;
    calls.push_back("stage " + std::to_string(s));
  }
  int32_t id;
  float value = 0;
  PointRecord record;
  // Starts at 9, a stage that no message here sends, so a first stage of 0 is a real change. The
  // float starts at 0 instead, which lets a test send the value already held.
  uint32_t stage = 9;
  std::vector<std::string> calls;
};

// Logs triggers and reverts apart, so a replay's undo can be told from its second run. A test
// flips destroyed to take the device out of reach while it stays registered.
struct Device final : ISwitchableObject {
  int32_t GetPropId() const override { return 30; }
  bool IsDestroyed() const override { return destroyed; }
  void ApplyTrigger() override { calls.push_back("trigger"); }
  void RevertTrigger() override { calls.push_back("revert"); }
  bool destroyed = false;
  std::vector<std::string> calls;
};

// Has a count and no way to undo a trigger, so a replay can only add to it.
struct Triggered final : ITriggerObject {
  explicit Triggered(int32_t id) : id(id) {}
  int32_t GetPropId() const override { return id; }
  void Trigger() override { ++count; }
  int32_t id;
  int count = 0;
};

// Registers one prop of each type under the ids 20, 30 and 40. A message that names the id of the
// wrong type must then find nothing.
class ZoneCommandsTest : public RoutedBattle {
 protected:
  ZoneCommandsTest() {
    Context().AddSceneProp(&zone);
    Context().AddSceneProp(&device);
    Context().AddSceneProp(&triggered);
  }
  // The timeline is emptied while the props are still registered and alive, so no recorded command
  // outlasts the objects it acts on. The props are members and are destroyed only after this body
  // has run.
  ~ZoneCommandsTest() override {
    Session().ClearTimeline();
    Context().RemoveSceneProp(&zone);
    Context().RemoveSceneProp(&device);
    Context().RemoveSceneProp(&triggered);
  }
  Zone zone{20};
  Device device;
  Triggered triggered{40};
};

// Sends an activation, a device trigger and a flag, then rewinds past them and plays forward
// again.
TEST_F(ZoneCommandsTest, ZonesTakeTheirChangesAndAReplayDeactivatesAndRevertsFirst) {
  net::BattleMessage47 activate;
  activate.Data.Field1 = 20;
  activate.Data.Field2 = N(1, 2, 3);
  activate.Data.Field3.Add(4);
  activate.Data.Field3.Add(5);
  Send(activate);
  net::BattleMessage44 trigger;
  trigger.Data.Field1 = 30;
  Send(trigger);
  net::BattleMessage127 flag;
  flag.Data.Field1.value = 20;
  flag.Data.Field2.value = true;
  Send(flag);
  EXPECT_EQ(zone.calls, (Calls{"activate 2 (1,2,3)", "flag 1"}));
  EXPECT_EQ(device.calls, Calls{"trigger"});

  LiveAt(11);
  Rewind(9);
  EXPECT_EQ(zone.calls.back(), "deactivate 2");
  EXPECT_EQ(device.calls.back(), "revert");
  PlayTo(11);
  // The flag was sent after the activation, yet the activation is the last call here: the replay
  // does not run the flag again.
  EXPECT_EQ(zone.calls.back(), "activate 2 (1,2,3)");

  LiveAt(12);
  zone.calls.clear();
  // The device has three calls by now: the first trigger, its revert and the replayed trigger.
  // Neither of the next two sends may add a fourth.
  device.destroyed = true;
  Send(trigger);
  trigger.Data.Field1 = 20;  // a zone is not a device
  Send(trigger);
  EXPECT_EQ(device.calls.size(), 3u) << "a destroyed device and a prop of another type are absent";
}

// Works on one zone from step to step, so each expectation depends on the value or stage the step
// before left behind.
TEST_F(ZoneCommandsTest, ValuesStagesAndRecordsGoThroughTheFacade) {
  net::BattleMessage455 value;
  value.Data.Field1.value = 20;
  value.Data.Field2.value = 0;
  Send(value);
  EXPECT_EQ(zone.calls, Calls{}) << "the held value submits nothing";
  value.Data.Field2.value = 7;
  Send(value);
  EXPECT_EQ(zone.calls, Calls{"value 7"});

  zone.calls.clear();
  net::BattleMessage48 stage;
  stage.Data.Field1 = 20;
  stage.Data.Field3 = 0;
  Send(stage);
  EXPECT_EQ(zone.calls, Calls{"stage 0"}) << "stage 0 without a character id sets only the stage";
  // Puts the player in the bits from 32 up, so the id is not zero. Stage 2 must still set the
  // stage and nothing else.
  stage.Data.Field2 = net::NetU64(uint64_t(kRemote) << 32);
  stage.Data.Field3 = 2;
  Send(stage);
  EXPECT_EQ(zone.calls.back(), "stage 2") << "stage 2 looks no character up";

  zone.calls.clear();
  net::BattleMessage454 record;
  record.Data.Field1.value = 20;
  record.Data.Field2 = N(4, 5, 6);
  Send(record);
  // A record brings two calls in this order: the record itself, then a return to stage 0 from the
  // 2 set above.
  EXPECT_EQ(zone.calls, (Calls{"record (4,5,6)", "stage 0"}));

  int raisedA = 0, raisedC = 0;
  Context().RelayedMessageA.Add([&](const net::IBattleMessage*) { ++raisedA; });
  Context().RelayedMessageC.Add([&](const std::any&) { ++raisedC; });
  std::vector<RevealList> revealed;
  Context().SideOneRevealed.Add([&](const RevealList& l) { revealed.push_back(l); });
  // Between them the two default messages raise each relay once, and one of them reports a list
  // without entries.
  Send(net::BattleMessage102());
  Send(net::BattleMessage114());
  EXPECT_EQ(raisedA, 1);
  EXPECT_EQ(raisedC, 1);
  ASSERT_EQ(revealed.size(), 1u) << "an empty list still reports";
  EXPECT_TRUE(revealed[0].entries.empty());

  // The list's finds are side one's revealed players.
  net::BattleMessage102 scan;
  scan.Data.Field1 = 6;
  for (uint8_t player : {2, 3}) {
    net::BattleData23 found;
    found.Field1 = player;
    // Each find gets a position built from its player number, so player 3 must come back second
    // with (3, 0, -1). That checks both the order and the pairing of player and place.
    found.Field3 = N(player, 0, -1);
    scan.Data.Field5.Add(found);
  }
  Send(scan);
  ASSERT_EQ(revealed.size(), 2u);
  EXPECT_EQ(revealed[1].reporter, 6);
  ASSERT_EQ(revealed[1].entries.size(), 2u);
  EXPECT_EQ(revealed[1].entries[1].playerIndex, 3);
  EXPECT_EQ(revealed[1].entries[1].position, (engine::Vector3{3, 0, -1}));
}

// A barricade slot of the map holds a stage, a progress and a break point as a zone does: the
// server's board and break reach it by its scene id.
TEST_F(ZoneCommandsTest, ABarricadeSlotTakesTheServersBoardAndItsBreak) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("slot");
  engine::Ref<world::BarricadeSlot> slot = go->AddComponent<world::BarricadeSlot>();
  // 21 differs from the ids of the fixture's props, so the messages below can only reach the slot.
  slot->SetId(21);
  Context().AddSceneProp(slot.get());
  net::BattleMessage48 stage;
  stage.Data.Field1 = 21;
  stage.Data.Field2 = net::NetU64(uint64_t(kRemote) << 32);
  stage.Data.Field3 = 1;
  Send(stage);
  EXPECT_EQ(slot->GetState(), 1) << "the board is up from the front";
  EXPECT_EQ(slot->GetProgress(), 1.0f);

  // Starts from the raised board: the break must set state and progress from 1 back to 0 and keep
  // the point it was given.
  net::BattleMessage454 broken;
  broken.Data.Field1.value = 21;
  broken.Data.Field2 = N(4, 5, 6);
  Send(broken);
  EXPECT_EQ(slot->GetState(), 0) << "the break takes the board down";
  EXPECT_TRUE(slot->GetBreakPosition().HasValue);
  EXPECT_EQ(slot->GetBreakPosition().Point, engine::Vector3(4, 5, 6));
  EXPECT_EQ(slot->GetProgress(), 0.0f);
  // The fixture knows nothing of this slot, so the test cleans up itself: first the commands that
  // may act on it, then its registration, and the object last.
  Session().ClearTimeline();
  Context().RemoveSceneProp(slot.get());
  engine::Object::DestroyImmediate(go.get());
}

// The count runs through the whole test: 1 after the command, 2 after the replay and 4 after the
// list.
TEST_F(ZoneCommandsTest, StaticObjectsAreTriggeredByCommandAndByList) {
  net::BattleMessage383 trigger;
  trigger.Data.Field1.value = 40;
  Send(trigger);
  trigger.Data.Field1.value = 20;  // a zone has no trigger
  Send(trigger);
  EXPECT_EQ(triggered.count, 1);
  LiveAt(11);
  Rewind(9);
  PlayTo(11);
  EXPECT_EQ(triggered.count, 2) << "recorded: a replay triggers it again, nothing undone first";

  net::BattleMessage1109 list;
  list.Data.Field1.Add(net::NetU32(40));
  list.Data.Field1.Add(net::NetU32(77));
  // 40 is listed twice on purpose: duplicates are not merged, so the list adds two triggers, and
  // the unknown 77 between them does not stop the second.
  list.Data.Field1.Add(net::NetU32(40));
  Send(list);
  EXPECT_EQ(triggered.count, 4) << "each listed id, at once; an unknown one skipped";
}

}  // namespace
}  // namespace kestrel::battle::testing
