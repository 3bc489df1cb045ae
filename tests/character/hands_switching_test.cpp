// The local agent's hand switches on a real character and its item
// controllers: which controller state is asked to switch for each (before,
// target) pair, the refused pairs, stand-in items, timed switches on the
// battle clock, the hand mode and the requests that record the new pair;
// then the server's state snapshot applied to the same character.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "RecordingChannels.h"
#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/BattleTimer.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/CollectionErrors.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Enumerator.h"
#include "character/local_agent/CharacterStateSnapshot.h"
#include "net/battle/messages/data.gen.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

/// What the agent asked of a state, with the callbacks it handed over.
struct Asked {
  // One of "in", "out" or "secondary", after the Begin call that made the entry.
  std::string what;
  const EquipmentController* controller = nullptr;
  // A secondary switch carries neither this nor a mode, so its entry holds false and -1.
  bool both = false;
  int32_t mode = -1;
  // The completion, held and not run. A test calls it to play the moment the switch ends, and can
  // check what is true before that.
  std::function<void()> callback;
};

// Takes the place of the real action states: it notes the request and does nothing else, so no
// switch ends on its own. What the tests see between request and completion is the agent's work
// alone.
class RecordingState final : public ActionState {
 public:
  void SetLog(std::vector<Asked>* log) { log_ = log; }
  void BeginSwitchIn(std::function<void()> callback, bool both, int32_t mode) override {
    log_->push_back({"in", GetController(), both, mode, std::move(callback)});
  }
  // The second callback, the other state and the optional time are dropped; the tests check just
  // the completion, the flag and the mode.
  void BeginSwitchOut(std::function<void()> callback, std::function<void()>, ActionState*, std::optional<float>,
                      bool both, int32_t mode) override {
    log_->push_back({"out", GetController(), both, mode, std::move(callback)});
  }
  void BeginSecondarySwitch(std::function<void()> callback, std::function<void()>, std::optional<float>) override {
    log_->push_back({"secondary", GetController(), false, -1, std::move(callback)});
  }

 private:
  // Points at the fixture's list and is not owned. The Begin methods use it without a check, so
  // SetLog has to come before the state can be asked for a switch.
  std::vector<Asked>* log_ = nullptr;
};

/// An item whose in-use switch time a test sets.
class TimedItem final : public Equipment {
 public:
  using Equipment::Equipment;
  // The agent reads this as the natural duration when the item in use is put away while the held
  // one stays.
  float GetActionTime53() const override { return time53; }
  float time53 = 0;
};

class HandsSwitching : public testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(now_);
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    // The sender keeps a pointer to channels_, so TearDown takes it out of the manager while the
    // fixture still exists.
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels_));
    kestrel::testing::LogCapture quiet;  // items without controller rows
    a_ = c_->GetLoadoutEquipment1();     // the rifle, loadout item 1
    ASSERT_NE(a_, nullptr);
    AddStandInRow();
    proxy = std::make_unique<Equipment>(kStandInItemId, c_.get());
    proxy_ = proxy.get();
    ASSERT_EQ(proxy_->GetConfig()->GetLoadoutKind(), 1);
    x_ = std::make_unique<Equipment>(10210, c_.get());
    // Kept under its own type for a moment, so that timedY_ can reach time53 after y_ takes
    // ownership as a plain Equipment.
    auto timed = std::make_unique<TimedItem>(10050, c_.get());
    timedY_ = timed.get();
    y_ = std::move(timed);
    for (Equipment* item : {a_, proxy_, x_.get(), y_.get()}) Prepare(*item);
    // Each test starts from the rifle in the hands and nothing in use. Requests sent while setting
    // up are dropped after it.
    Hold(a_, nullptr);
    channels_.sent.clear();
  }
  // The agent is released before the items, since its controllers were built on references to
  // them. The items go before the base fixture, since they were built with a pointer to its
  // character.
  void TearDown() override {
    net::NetworkManager::GetInstance().SetSender(nullptr);
    agent_->Release();
    x_.reset();
    y_.reset();
    proxy.reset();
    AgentWorld::TearDown();
  }
  /// An item that stands in for loadout item 1 (the sample loadout has none): a copy of the rifle's row
  /// under its own id and slot, of loadout kind 1.
  static constexpr int32_t kStandInId = 1090, kStandInItemId = 10900;
  template <class Row>
  static void InsertByKey(std::vector<Row>& rows, Row row) {
    // upper_bound needs rows already in ascending id order and keeps them so: the new row goes in
    // front of the first greater id. With an equal id it would land behind the existing row.
    const int32_t id = row.GetId();
    rows.insert(std::upper_bound(rows.begin(), rows.end(), id, [](int32_t k, const Row& r) { return k < r.GetId(); }),
                std::move(row));
  }
  // Puts two linked rows in place: item 10900 points at equipment 1090, and 1090 carries the
  // rifle's values. It returns void because the ASSERT macros return from the function they stand
  // in.
  void AddStandInRow() {
    // New tables with the row added; the loaded ones stay alive for the items that point into them.
    loadedEquipment_ = config::ConfigTables::GetEquipmentTable();
    loadedItems_ = config::ConfigTables::GetItemTable();
    ASSERT_NE(loadedEquipment_, nullptr);
    ASSERT_NE(loadedItems_, nullptr);
    const config::EquipmentRow* rifle = loadedEquipment_->GetRow(a_->GetEquipmentId());
    ASSERT_NE(rifle, nullptr);
    config::EquipmentRow row = *rifle;
    // Copying the whole row and then changing the id leaves the rifle's own row findable beside
    // the copy.
    row.SetId(kStandInId);
    row.SetSlotId(90);
    row.SetLoadoutKind(1);
    // A copy of the table, so the insertion does not move rows inside the loaded one.
    auto table = std::make_shared<config::EquipmentTable>(*loadedEquipment_);
    InsertByKey(table->Rows(), row);
    config::ConfigTables::SetEquipmentTable(table);
    config::ItemRow item;
    item.SetId(kStandInItemId);
    item.SetEquipmentId(kStandInId);
    auto items = std::make_shared<config::ItemTable>(*loadedItems_);
    InsertByKey(items->Rows(), item);
    config::ConfigTables::SetItemTable(items);
  }
  std::shared_ptr<config::EquipmentTable> loadedEquipment_;
  std::shared_ptr<config::ItemTable> loadedItems_;
  /// The item's controller (made when it has none) in a recording state.
  void Prepare(Equipment& item) {
    // Reuses a controller the agent already has for this id and adopts a new one otherwise, so a
    // second one is not made for the same item.
    EquipmentController* c = agent_->FindController(item.GetSlotId());
    if (!c) c = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, item));
    ASSERT_EQ(agent_->FindController(item.GetSlotId()), c);
    auto* s = c->AddState<RecordingState>(nullptr);
    s->SetLog(&asked_);
    // The same state is set as primary and in slot C, so a request through either place ends up in
    // the log.
    c->SetPrimaryState(s);
    c->SetStateSlotC(s);
    // Enter is followed by one update of the state machine, and the state must be the current one
    // after that; the check below stops the setup if it is not.
    s->Enter();
    c->GetStateMachine().Update();
    ASSERT_EQ(c->GetStateMachine().GetCurrent(), s);
  }
  /// The character's pair, set directly.
  void Hold(Equipment* held, Equipment* inUse) {
    kestrel::testing::LogCapture quiet;
    c_->SelectEquipmentById(held->GetSlotId());
    // Id 0 means nothing in use. The held item is selected first, then the one in use.
    c_->SetActiveEquipmentById(inUse ? inUse->GetSlotId() : 0);
    // Forgets what setting the pair may have asked of the states, so the list starts with the
    // test's own switch.
    asked_.clear();
  }
  EquipmentController* Ctl(const Equipment* item) { return agent_->FindController(item->GetSlotId()); }
  // Dereferences the controller without a check: the item must have gone through Prepare.
  ActionState* Primary(const Equipment* item) { return Ctl(item)->GetPrimaryState(); }
  // Reads and empties the list, so a result covers the requests since the previous call. Asking
  // twice in a row gives an empty second result.
  std::vector<uint32_t> Sent() {
    std::vector<uint32_t> ids;
    for (const auto& e : channels_.sent) ids.push_back(static_cast<uint32_t>(std::get<0>(e)));
    channels_.sent.clear();
    return ids;
  }
  // The clock is moved before the timer is updated, because the timer has to see the new time.
  // With a null timer just the clock moves.
  void Tick(float dt, BattleTimer*& timer) {
    now_ += dt;
    Session().GetClock().SetTime(now_);
    if (timer) timer->Update();
  }

  testing::RecordingChannels channels_;
  LocalCharacterAgent* agent_ = nullptr;
  // Belongs to the character, unlike the other three items, so TearDown does not reset it.
  Equipment* a_ = nullptr;
  Equipment* proxy_ = nullptr;
  std::unique_ptr<Equipment> proxy, x_, y_;
  TimedItem* timedY_ = nullptr;  // y_
  std::vector<Asked> asked_;
  float now_ = 10;
};

// Every row of the switch-into-a-state table: which state is asked, or the error.
TEST_F(HandsSwitching, SwitchIntoStateAsksTheHeldStateByPair) {
  struct Case {
    const char* name;
    // b1 and b2 are the held item and the one in use before the switch, t1 and t2 the same places
    // after it. {1, 2, 3, 0} starts with a held and x in use and asks for y held with nothing in
    // use.
    int b1, b2, t1, t2;  // 0 none, 1 a, 2 x, 3 y
    const char* expect;  // "done", "out", "out-both", "secondary", "invalid", "unsupported"
  } cases[] = {
      {"same pair", 1, 2, 1, 2, "done"},
      {"nothing in use, another item", 1, 0, 2, 0, "out"},
      {"nothing in use, the held item with one in use", 1, 0, 1, 2, "done"},
      {"nothing in use, the held item twice", 1, 0, 1, 1, "invalid"},
      {"in use, held item, another in use", 1, 2, 1, 3, "secondary"},
      {"in use, held item, nothing in use", 1, 2, 1, 0, "secondary"},
      {"in use, held item twice", 1, 2, 1, 1, "invalid"},
      {"in use, a third item", 1, 2, 3, 0, "out"},
      {"in use, a third item beside the held one", 1, 2, 3, 1, "secondary"},
      {"in use item into the hands", 1, 2, 2, 0, "out-both"},
      {"in use item into the hands beside a third", 1, 2, 2, 3, "out-both"},
      {"swap held and in use", 1, 2, 2, 1, "unsupported"},
      {"in use item twice", 1, 2, 2, 2, "invalid"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The null at index 0 lets the digit 0 in a row mean no item without a special case.
    Equipment* items[] = {nullptr, a_, x_.get(), y_.get()};
    Hold(items[k.b1], items[k.b2]);
    // The agent keeps its target and pending switch between calls, so what one row left behind
    // would change the next row's result.
    agent_->GetSwitchInfo() = {};
    agent_->SetPendingSwitch(std::nullopt);
    channels_.sent.clear();
    int done = 0;
    const std::string expect = k.expect;
    // The target's first item is given through its primary state and the second as an item. The
    // lambda lets the throwing rows and the normal ones make the identical call.
    const auto run = [&] { agent_->BeginSwitch([&] { ++done; }, Primary(items[k.t1]), items[k.t2], 0); };
    if (expect == "invalid" || expect == "unsupported") {
      if (expect == "invalid") {
        EXPECT_THROW(run(), InvalidOperationError);
      } else {
        EXPECT_THROW(run(), engine::NotSupportedError);
      }
      // A refused pair leaves everything as it was.
      EXPECT_TRUE(asked_.empty());
      EXPECT_FALSE(agent_->GetPendingSwitch().has_value());
      EXPECT_EQ(agent_->GetSwitchInfo().Target.First, nullptr);
      EXPECT_TRUE(Sent().empty()) << "no hand mode went out";
      EXPECT_EQ(c_->GetSelectedEquipment(), items[k.b1]);
      EXPECT_EQ(c_->GetActiveEquipment(), items[k.b2]);
      continue;
    }
    run();
    if (expect == "done") {
      EXPECT_TRUE(asked_.empty());
      EXPECT_EQ(done, 1);
      EXPECT_EQ(c_->GetSelectedEquipment(), items[k.t1]) << "the completion applies the pair's ids";
      continue;
    }
    ASSERT_EQ(asked_.size(), 1u);
    // The request goes to the state of the item now in the hands, not to the target's: that item
    // has to leave first.
    EXPECT_EQ(asked_[0].controller, Ctl(items[k.b1])) << "the held controller's state";
    // "out-both" is an ordinary "out" with the both flag set, so the kind and the flag are checked
    // separately.
    EXPECT_EQ(asked_[0].what, expect == "out-both" ? "out" : expect);
    if (expect != "secondary") {
      EXPECT_EQ(asked_[0].both, expect == "out-both");
    }
    EXPECT_EQ(done, 0) << "the state runs the completion";
    // Plays the end of the switch. In the row {1, 2, 3, 0} this is the point where y becomes the
    // held item, nothing is in use any more and done goes from 0 to 1.
    asked_[0].callback();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(c_->GetSelectedEquipment(), items[k.t1]);
    if (!items[k.t2]) {
      EXPECT_EQ(c_->GetActiveEquipment(), nullptr);
    }
  }
}

// Every row of the switch sequence's table: Main, Both, Queue and the errors.
TEST_F(HandsSwitching, SwitchSequenceByPair) {
  struct Case {
    const char* name;
    int b1, b2, t1, t2;
    // In "main:N" the N is an index into the items array, naming the item whose state must be
    // asked to switch in.
    const char* expect;  // "main:N", "both", "main+queue", "queue", "callback", "invalid", "unsupported"
  } cases[] = {
      {"nothing in use, another item", 1, 0, 2, 0, "main:2"},
      {"nothing in use, held item into use", 1, 0, 2, 1, "both"},
      {"nothing in use, another pair", 1, 0, 2, 3, "main+queue"},
      {"nothing in use, the held item", 1, 0, 1, 0, "main:1"},
      {"nothing in use, add an item", 1, 0, 1, 2, "queue"},
      {"nothing in use, twice", 1, 0, 1, 1, "invalid"},
      {"in use, a third item", 1, 2, 3, 0, "main:3"},
      {"in use, a third with the held", 1, 2, 3, 1, "both"},
      {"in use, a third keeping the in use", 1, 2, 3, 2, "main:3"},
      {"in use, a third with a fourth", 1, 2, 3, 4, "main+queue"},
      {"in use item into the hands", 1, 2, 2, 0, "main:2"},
      {"swap", 1, 2, 2, 1, "unsupported"},
      {"in use into the hands with a third", 1, 2, 2, 3, "queue"},
      {"in use twice", 1, 2, 2, 2, "invalid"},
      {"held, nothing in use", 1, 2, 1, 0, "callback"},
      {"held and in use again", 1, 2, 1, 2, "both"},
      {"held with a third", 1, 2, 1, 3, "queue"},
      {"held twice", 1, 2, 1, 1, "invalid"},
  };
  kestrel::testing::LogCapture quiet;
  auto z = std::make_unique<Equipment>(40, c_.get());  // the kit, slot 4 (a fixed item's id)
  // The character may already have a controller under this id. Prepare is run just when there is
  // none or when it has no current state.
  if (!agent_->FindController(z->GetSlotId()) || !agent_->FindController(z->GetSlotId())->GetStateMachine().GetCurrent())
    Prepare(*z);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Index 4 is the character's own item, not z. Controllers are looked up by id, so the one
    // prepared through z is found for it.
    Equipment* items[] = {nullptr, a_, x_.get(), y_.get(), c_->GetItem(4)};
    Hold(items[k.b1], items[k.b2]);
    agent_->GetSwitchInfo() = {};
    agent_->SetPendingSwitch(std::nullopt);
    int done = 0;
    const std::string expect = k.expect;
    // Unlike BeginSwitch, the sequence takes the whole target pair as items and chooses the steps
    // itself.
    const auto run = [&] { agent_->StartSwitchSequence({items[k.t1], items[k.t2]}, 0, [&] { ++done; }); };
    if (expect == "invalid") {
      EXPECT_THROW(run(), InvalidOperationError);
      EXPECT_EQ(agent_->GetSwitchInfo().Target.First, nullptr) << "a refused pair changes nothing";
      continue;
    }
    if (expect == "unsupported") {
      EXPECT_THROW(run(), engine::NotSupportedError);
      continue;
    }
    run();
    // The held item stays and the one in use goes, as in {1, 2, 1, 0}: the completion runs inside
    // the call and no state is asked.
    if (expect == "callback") {
      EXPECT_TRUE(asked_.empty());
      EXPECT_EQ(done, 1);
    } else if (expect == "queue") {
      // The first item is in the hands at once, while the second is parked as the pending switch
      // with the sequence's completion. done rises when that callback runs.
      EXPECT_TRUE(asked_.empty());
      ASSERT_TRUE(agent_->GetPendingSwitch());
      EXPECT_EQ(agent_->GetPendingSwitch()->First, Ctl(items[k.t2])) << "the second item waits for the hands";
      EXPECT_EQ(c_->GetSelectedEquipment(), items[k.t1]);
      agent_->GetPendingSwitch()->Callback();
      EXPECT_EQ(done, 1);
    } else if (expect == "both") {
      ASSERT_EQ(asked_.size(), 1u);
      EXPECT_EQ(asked_[0].what, "in");
      EXPECT_TRUE(asked_[0].both);
      // The sequence was started with mode 0, yet a switch of both hands reaches the state with
      // mode 1.
      EXPECT_EQ(asked_[0].mode, 1);
      EXPECT_EQ(asked_[0].controller, Ctl(items[k.t1]));
      // The pair is already the new one although the recorded completion has not been run.
      EXPECT_EQ(c_->GetSelectedEquipment(), items[k.t1]);
      EXPECT_EQ(c_->GetActiveEquipment(), items[k.t2]);
    } else {
      ASSERT_EQ(asked_.size(), 1u);
      EXPECT_EQ(asked_[0].what, "in");
      EXPECT_FALSE(asked_[0].both);
      // Index 5 is the character after "main:", so "main:3" gives 3. This works for one digit,
      // which is enough for indices up to 4.
      const int main = expect == "main+queue" ? k.t1 : expect[5] - '0';
      EXPECT_EQ(asked_[0].controller, Ctl(items[main]));
      asked_[0].callback();
      // Here the main item's completion is the queue step and not the caller's: for {1, 0, 2, 3} x
      // comes in first, then y waits as pending and done is still 0.
      if (expect == "main+queue") {
        EXPECT_EQ(done, 0);
        ASSERT_TRUE(agent_->GetPendingSwitch());
        EXPECT_EQ(agent_->GetPendingSwitch()->First, Ctl(items[k.t2]));
      } else {
        EXPECT_EQ(done, 1);
      }
    }
  }
}

// Main then queue, as the real states run it: the main item's own switch names its pair without the
// second item before the queue step runs, which must still take the sequence's second item.
TEST_F(HandsSwitching, MainThenQueueQueuesTheSequencesSecondItem) {
  Hold(a_, nullptr);
  int done = 0;
  agent_->StartSwitchSequence({x_.get(), y_.get()}, 0, [&] { ++done; });
  ASSERT_EQ(asked_.size(), 1u);
  ASSERT_EQ(asked_[0].controller, Ctl(x_.get()));
  // Moved out before the list is cleared, since clearing would destroy the callback with its
  // entry.
  std::function<void()> queue = std::move(asked_[0].callback);
  asked_.clear();
  // What a state's switch in does: the switch into it, without a second item.
  agent_->BeginSwitch(std::move(queue), Primary(x_.get()), nullptr, 0);
  // The rifle is still in the hands, so the switch into x asks the rifle's state to go out.
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].what, "out");
  kestrel::testing::LogCapture log;
  // Runs two things in turn: the pair (x, none) is applied, then the queue step that was passed on
  // as this switch's completion.
  asked_[0].callback();
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  EXPECT_EQ(c_->GetSelectedEquipment(), x_.get());
  ASSERT_TRUE(agent_->GetPendingSwitch());
  EXPECT_EQ(agent_->GetPendingSwitch()->First, Ctl(y_.get())) << "the sequence's second item waits";
  // The inner switch had set the target to (x, none). The queue step must bring y from the
  // sequence it belongs to, not read it from the current target.
  EXPECT_EQ(agent_->GetSwitchInfo().Target.Second, y_.get());
  agent_->GetPendingSwitch()->Callback();
  EXPECT_EQ(done, 1);
}

// A newer switch asked while the main item still comes in: the old sequence's queue step, running late,
// neither puts its pair back as the target nor queues its second item.
TEST_F(HandsSwitching, MainThenQueueGivesWayToANewerSwitch) {
  Hold(a_, nullptr);
  int done = 0;
  agent_->StartSwitchSequence({x_.get(), y_.get()}, 0, [&] { ++done; });
  ASSERT_EQ(asked_.size(), 1u);
  // Kept back to be run after the newer switch, like a completion that arrives late.
  std::function<void()> stale = std::move(asked_[0].callback);
  asked_.clear();
  agent_->StartSwitchSequence({a_, nullptr}, 0, {});
  const auto target = agent_->GetSwitchInfo().Target;
  ASSERT_EQ(target.First, a_);
  // The late step finds a target that is not its own and must end without effect, its completion
  // included: done stays 0.
  stale();
  EXPECT_EQ(agent_->GetSwitchInfo().Target.First, a_) << "the newer target stands";
  EXPECT_EQ(agent_->GetSwitchInfo().Target.Second, nullptr);
  EXPECT_FALSE(agent_->GetPendingSwitch()) << "no second item of the old sequence waits";
  EXPECT_EQ(done, 0);

  // The same with a newer switch to the same main item alone.
  asked_.clear();
  agent_->StartSwitchSequence({x_.get(), y_.get()}, 0, [&] { ++done; });
  ASSERT_EQ(asked_.size(), 1u);
  stale = std::move(asked_[0].callback);
  asked_.clear();
  // The first item is the same in both sequences, so comparing first items would not tell the old
  // one from the new. The step has to notice the change in another way.
  agent_->StartSwitchSequence({x_.get(), nullptr}, 0, {});
  stale();
  EXPECT_EQ(agent_->GetSwitchInfo().Target.Second, nullptr) << "the newer pair without a second stands";
  EXPECT_FALSE(agent_->GetPendingSwitch());
  EXPECT_EQ(done, 0);
}

TEST_F(HandsSwitching, StandInHeldItemFirstGoesBackToItsLoadoutItem) {
  Hold(proxy_, nullptr);
  int done = 0;
  agent_->BeginSwitch([&] { ++done; }, Primary(x_.get()), nullptr, 0);
  // The stand-in's swap pair is (its loadout item, the stand-in): the hands take the rifle in first.
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].what, "out");
  EXPECT_EQ(asked_[0].controller, Ctl(proxy_));
  EXPECT_EQ(agent_->GetSwitchInfo().Target.First, a_);
  EXPECT_EQ(agent_->GetSwitchInfo().Target.Second, proxy_);
  // Ends the first leg. The rifle is held, but the caller's completion belongs to the switch to x
  // and has not run yet.
  asked_[0].callback();
  EXPECT_EQ(c_->GetSelectedEquipment(), a_);
  // Then the rifle's own sequence, and at its end the switch to the asked state goes on in mode 1.
  EXPECT_EQ(done, 0);
}

TEST_F(HandsSwitching, TimedSwitchWaitsForTheMinimumAndForBothEnds) {
  // The settings instance is shared and handed out as const. The old value is saved here and
  // written back at the end, so that other tests see the original minimum.
  auto& settings = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
  const float saved = settings.CharacterCore.Movement.MinSwitchTime;
  settings.CharacterCore.Movement.MinSwitchTime = 1.0f;
  // Natural duration 0 (the test items have no timing): the whole minimum is waited first.
  BattleTimer* timer = nullptr;
  int done = 0;
  // The result is the longer of the minimum and the natural duration, here 1.0 against 0. The
  // difference of 1.0 is waited before the switch is asked for.
  EXPECT_FLOAT_EQ(agent_->BeginTimedSwitch(timer, Primary(x_.get()), [&] { ++done; }), 1.0f);
  EXPECT_EQ(agent_->GetTimedSwitchState(), Primary(x_.get())) << "the rules defer to the switch's state";
  Tick(0.5f, timer);
  EXPECT_TRUE(asked_.empty()) << "still waiting";
  // 0.5 + 0.6 = 1.1 passes the wait of 1.0, so the request goes out in this update.
  Tick(0.6f, timer);
  ASSERT_EQ(asked_.size(), 1u) << "the switch itself starts after the wait";
  EXPECT_EQ(asked_[0].what, "out");
  // The target state is reported just during the wait and is cleared once the switch itself
  // starts.
  EXPECT_EQ(agent_->GetTimedSwitchState(), nullptr);
  Tick(0.1f, timer);
  EXPECT_EQ(done, 0) << "the natural part elapsed, the switch has not ended";
  // Completion needs two ends, the natural timer's and the switch's. The timer's came first here,
  // so the switch's end is the one that finishes it.
  asked_[0].callback();
  EXPECT_EQ(done, 1);
  BattleTimer::Stop(timer);

  // The other order: the switch ends before the natural part.
  Hold(a_, nullptr);
  // Hold has put the rifle back after the switch to x, and the counter starts again for the
  // reverse order.
  done = 0;
  agent_->BeginTimedSwitch(timer, Primary(y_.get()), [&] { ++done; });
  // One step over the whole wait starts the switch but does not yet run the natural part, which
  // takes a further update even with a duration of 0.
  Tick(1.1f, timer);
  ASSERT_EQ(asked_.size(), 1u);
  asked_[0].callback();
  EXPECT_EQ(done, 0) << "the natural timer has not run yet";
  Tick(0.01f, timer);
  EXPECT_EQ(done, 1);
  BattleTimer::Stop(timer);

  // A stand-in item takes no timed switch.
  kestrel::testing::LogCapture log;
  // Returns 0 and logs a line instead of starting a switch.
  EXPECT_EQ(agent_->BeginTimedSwitch(timer, Primary(proxy_), {}), 0.0f);
  EXPECT_TRUE(log.Contains("stands in"));
  settings.CharacterCore.Movement.MinSwitchTime = saved;
}

TEST_F(HandsSwitching, TimedSwitchLongerThanTheMinimumStartsAtOnce) {
  auto& settings = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
  const float saved = settings.CharacterCore.Movement.MinSwitchTime;
  settings.CharacterCore.Movement.MinSwitchTime = 0.5f;
  // With a minimum of 0.5 and a natural duration of 0.8 there is nothing left to wait, and the
  // result is 0.8.
  timedY_->time53 = 0.8f;
  Hold(a_, y_.get());
  // With an item in use and the held item kept, the natural duration is the in-use item's own switch time.
  BattleTimer* timer = nullptr;
  EXPECT_FLOAT_EQ(agent_->BeginTimedSwitch(timer, Primary(a_), {}), 0.8f) << "the natural duration, not the minimum";
  ASSERT_EQ(asked_.size(), 1u) << "no wait: the switch starts in the call";
  // From (rifle, y) to (rifle, none) the held item stays, so the table's answer is the secondary
  // switch.
  EXPECT_EQ(asked_[0].what, "secondary");
  BattleTimer::Stop(timer);
  settings.CharacterCore.Movement.MinSwitchTime = saved;
}

TEST_F(HandsSwitching, HandModeAndItsRequests) {
  c_->SetBodyMode(1);
  // The mode equals the current one, so neither a change nor a request follows.
  agent_->SetHandMode(1);
  EXPECT_TRUE(Sent().empty()) << "the current mode sends nothing";
  agent_->SetHandMode(2);
  EXPECT_EQ(c_->GetBodyMode(), 2);
  // One request, 460, for the real change from 1 to 2. Sent empties the list, so later checks do
  // not see it again.
  EXPECT_EQ(Sent(), std::vector<uint32_t>{460});
  // Only a loadout item of kind 0 in the hands allows the slot toggle and sets the mode.
  agent_->UpdateHandMode(a_);
  EXPECT_TRUE(agent_->GetAllowSlotToggle());
  EXPECT_EQ(c_->GetBodyMode(), 1);
  // For x the slot toggle is taken away, but the mode stays as the rifle left it.
  agent_->UpdateHandMode(x_.get());
  EXPECT_FALSE(agent_->GetAllowSlotToggle());
  EXPECT_EQ(c_->GetBodyMode(), 1);

  Hold(a_, nullptr);
  channels_.sent.clear();
  agent_->SendItemInUse();
  Hold(a_, x_.get());
  agent_->SendItemInUse();
  // Exactly two entries: setting the pair between the two calls must not send this request by
  // itself.
  ASSERT_EQ(channels_.sent.size(), 2u);
  EXPECT_EQ(channels_.sent[0], (testing::RecordingChannels::Entry{508, 0, 0, 0})) << "nothing in use sends 0";
  EXPECT_EQ(channels_.sent[1], (testing::RecordingChannels::Entry{508, x_->GetSlotId(), 0, 0}));
}

TEST_F(HandsSwitching, HeldItemChangeTellsControllersListenersAndServer) {
  std::vector<const EquipmentController*> removed, added;
  // The listeners append to local lists, so the test can check both which controller was reported
  // and how many times.
  agent_->HeldControllerRemoved.Add([&](EquipmentController* c) { removed.push_back(c); });
  agent_->HeldControllerAdded.Add([&](EquipmentController* c) { added.push_back(c); });
  std::vector<LocalCharacterAgent::HeldItemPresentation> shown;
  agent_->HeldItemPresented.Add([&](const LocalCharacterAgent::HeldItemPresentation& p) { shown.push_back(p); });
  std::vector<int> events;
  // Kept as a named object because the same callback has to be passed to RemoveListener.
  Callback<int> onHeld([&](int id) { events.push_back(id); });
  EventMessenger::AddListener<int>(EventIds::At(54), onHeld);
  // Applies the new pair directly by its items, with no state asked, so what follows is caused by
  // the change of held item alone.
  agent_->ApplyPairIds({x_.get(), nullptr});
  // Taken off before the checks: the messenger is static and the callback writes to a local list.
  EventMessenger::RemoveListener<int>(EventIds::At(54), onHeld);
  EXPECT_EQ(agent_->GetHeldController(), Ctl(x_.get()));
  EXPECT_EQ(removed, std::vector<const EquipmentController*>{Ctl(a_)});
  EXPECT_EQ(added, std::vector<const EquipmentController*>{Ctl(x_.get())});
  EXPECT_EQ(events, std::vector<int>{1021});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].column8Zero);
  const std::vector<uint32_t> sent = Sent();
  // Counts just this id, since the change may send other requests as well.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), 510u), 1);
}

}  // namespace
}  // namespace kestrel::character

namespace kestrel::character {
namespace {

// The server's snapshot on the same character: the hands, the lean, the life state and the bad records.
using StateSnapshotApply = HandsSwitching;

TEST_F(StateSnapshotApply, HandsLeanAndLifeStateFollowTheSnapshot) {
  LocalCharacterAgent::Snapshot s;
  s.position = {1, 0, 2};
  s.kind = 1;
  s.lean = 3;
  s.lifeState = 2;
  s.pairFirstItemId = x_->GetSlotId();
  s.pairSecondItemId = 0;
  // The records are std::any values. The int is there to show that a record of a foreign type is
  // logged and passed over while the rest of the snapshot still applies.
  s.itemStates = {std::any(LocalCharacterAgent::Snapshot::ItemState{1001, 5}), std::any(42)};
  kestrel::testing::LogCapture log;
  agent_->ApplyStateSnapshot(s);
  EXPECT_EQ(c_->GetSelectedEquipment(), x_.get()) << "second id 0: a pair with no second item";
  EXPECT_EQ(c_->GetActiveEquipment(), nullptr);
  EXPECT_EQ(agent_->GetLeanState(), 3);
  // The snapshot's life state 2 becomes life stage 3 on the character; the two numberings differ.
  EXPECT_EQ(c_->GetLifeStage(), 3);
  EXPECT_TRUE(log.Contains("item state of type")) << "a record of another type is skipped, not raised";

  s.isPartial = true;
  s.lean = 2;
  // The second id is still 0, which is a valid value, but the first is gone. Both are needed
  // before the hands are touched.
  s.pairFirstItemId.reset();
  agent_->ApplyStateSnapshot(s);
  EXPECT_EQ(agent_->GetLeanState(), 3) << "a partial snapshot keeps the local lean";
  EXPECT_EQ(c_->GetSelectedEquipment(), x_.get()) << "without both ids the hands stay";
  EXPECT_TRUE(log.Contains("without both hand item ids"));

  s.isPartial = false;
  // The accepted lean sides are 1 to 3. The value 0 is outside them, so a full snapshot sets 1,
  // upright, and logs it.
  s.lean = 0;
  agent_->ApplyStateSnapshot(s);
  EXPECT_EQ(agent_->GetLeanState(), 1) << "a lean side off the wire's three stands upright";
  EXPECT_TRUE(log.Contains("lean side 0; upright instead"));
}

// The hand ids and the lean are valid here, so finding the rifle still held and the lean at 1
// shows that the kind is checked before anything is applied.
TEST_F(StateSnapshotApply, AKindOutOfRangeDropsTheWholeSnapshot) {
  LocalCharacterAgent::Snapshot s;
  s.kind = 30;
  s.lean = 2;
  s.isPartial = false;
  s.pairFirstItemId = x_->GetSlotId();
  s.pairSecondItemId = 0;
  kestrel::testing::LogCapture log;
  agent_->ApplyStateSnapshot(s);
  EXPECT_TRUE(log.Contains("movement kind 30"));
  EXPECT_EQ(c_->GetSelectedEquipment(), a_) << "nothing applied";
  EXPECT_EQ(agent_->GetLeanState(), 1);
}

}  // namespace
}  // namespace kestrel::character

namespace kestrel::character {
namespace {

TEST_F(StateSnapshotApply, TheLifeStatesTellTheirListenersAndAFullSnapshotClearsTheViewFlag) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  ASSERT_NE(context, nullptr);
  int down = 0;
  // This listener and the one below write to locals of the test, so both events are cleared at the
  // end.
  context->AgentFlagCleared.Add([&] { ++down; });
  std::vector<std::pair<bool, engine::Vector3>> dead;
  agent_->DeadStateApplied.Add([&](const bool& on, const engine::Vector3& v) { dead.emplace_back(on, v); });
  LocalCharacterAgent::Snapshot s;
  s.pairFirstItemId = x_->GetSlotId();
  s.pairSecondItemId = 0;

  s.lifeState = 0;
  // Set by hand before each snapshot, so that clearing it and keeping it can be told apart.
  c_->SetExposedFlag(true);
  agent_->ApplyStateSnapshot(s);
  EXPECT_EQ(down, 1) << "the battle hears the local character is down";
  EXPECT_FALSE(c_->GetFlagB());
  EXPECT_FALSE(c_->GetExposedFlag()) << "a full snapshot clears the view flag";
  // Life state 0 raises the battle's event and not the agent's; state 2 below does the reverse,
  // which is why down stays at 1.
  EXPECT_TRUE(dead.empty());
  EXPECT_EQ(agent_->GetLookTarget(), nullptr);

  s.lifeState = 2;
  s.isPartial = true;
  c_->SetExposedFlag(true);
  agent_->ApplyStateSnapshot(s);
  ASSERT_EQ(dead.size(), 1u);
  EXPECT_TRUE(dead[0].first);
  EXPECT_EQ(dead[0].second.sqrMagnitude(), 0.0f) << "with a zero vector";
  EXPECT_EQ(down, 1);
  EXPECT_TRUE(c_->GetExposedFlag()) << "a partial snapshot keeps the view flag";
  context->AgentFlagCleared.Clear();
  agent_->DeadStateApplied.Clear();
}

}  // namespace
}  // namespace kestrel::character

namespace kestrel::character {
namespace {

TEST_F(StateSnapshotApply, TheWireStateIsReadFieldByFieldAndApplied) {
  // The fields mostly get different values, so a field read into the wrong place shows up in the
  // checks.
  net::CharacterStateData state;
  state.Field6.Field1.X.value = 4;
  state.Field6.Field2.Y.value = 90;
  state.Field7.value = 1001;
  state.Field8.value = 3;
  state.Field11.value = 7;
  state.Field12.value = 8;
  state.Field17.Field1.value = x_->GetSlotId();
  state.Field21.value = 2;
  state.Field22.value = 1;
  state.Field23.value = 3;
  // Optional message parts have to be created before their fields are written.
  state.Field32.emplace();
  state.Field32->Field1.value = 6;
  state.Field32->Field2.Field3.value = 45;
  state.Field32->Field2.Field4.value = 0.5f;
  state.Field33.emplace();
  state.Field33->Field1.value = 40;
  state.Field33->Field2.value = true;
  net::BattleData18 withState, without;
  withState.Field1.value = 1002;
  withState.Field2.emplace();
  withState.Field2->value = 9;
  // Its Field2 is left unset on purpose, to be read back as value 0.
  without.Field1.value = 1003;
  state.Field34.Add(withState);
  state.Field34.Add(without);

  const LocalCharacterAgent::Snapshot s = SnapshotFromState(state);
  EXPECT_FALSE(s.isPartial);
  EXPECT_EQ(s.position.x, 4);
  EXPECT_EQ(s.euler.y, 90);
  EXPECT_EQ(s.itemIdA, std::optional<int32_t>(1001));
  EXPECT_EQ(s.itemValueA, 3);
  // For this id 0 means no item and gives an empty optional, while the pair's second id below
  // keeps 0 as a value: there it says that nothing is in use.
  EXPECT_FALSE(s.itemIdB) << "id 0: no item";
  EXPECT_EQ(s.displayPair.First, 7);
  EXPECT_EQ(s.displayPair.Second, 8);
  EXPECT_EQ(s.pairSecondItemId, std::optional<uint16_t>(0));
  EXPECT_EQ(std::tuple(s.lifeState, s.kind, s.lean), std::tuple(2, 1, 3));
  ASSERT_TRUE(s.base.BodyPart);
  EXPECT_EQ(std::tuple(s.base.BodyPart->Yaw, s.base.BodyPart->Value, s.base.BodyPart->Bits),
            std::tuple(45.0f, 0.5f, 6u));
  EXPECT_EQ(s.base.SecondPart, std::optional<int32_t>(40));
  ASSERT_TRUE(s.anchor);
  EXPECT_TRUE(s.anchor->SecondEnd);
  ASSERT_EQ(s.itemStates.size(), 2u);
  // Index 1 is the record without Field2. The pointer form of any_cast gives null on a wrong type,
  // so the type is checked before the values are read.
  const auto* second = std::any_cast<LocalCharacterAgent::Snapshot::ItemState>(&s.itemStates[1]);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(std::pair(second->ConfigId, second->Value), std::pair(1003, 0)) << "an absent state is 0";

  // Through the battle's agent interface, without the anchor: the hands, lean and life state apply.
  state.Field33.reset();
  state.Field32.reset();
  // Goes through the interface the battle uses instead of the agent's own type, so the conversion
  // and the applying are tested as one path.
  ApplyCharacterState(*static_cast<battle::IBattleAgent*>(agent_), state);
  EXPECT_EQ(c_->GetSelectedEquipment(), x_.get());
  EXPECT_EQ(agent_->GetLeanState(), 3);
  EXPECT_EQ(c_->GetLifeStage(), 3);
}

}  // namespace
}  // namespace kestrel::character
