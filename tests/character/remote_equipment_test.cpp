// The remote agent's items, body capsule and view on a live battle with
// character 4: the switch rules from the held and the active item, the timed
// switch's minimum time, the animated equip, the body module, the item
// report forwards, the capsule by motion state and the view transition.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "RemoteAgentWorld.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/CameraRig.h"
#include "character/core/RemoteActionStats.h"
#include "character/core/RemoteModules.h"
#include "character/operations/AgentOperation.h"
#include "character/remote/BodyOverrideRemoteModule.h"
#include "engine/physics/Collider.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using battle::CommandCenter;
using engine::Quaternion;
using engine::Vector3;
using kestrel::testing::LogCapture;
using testing::TimedItem;

/// A module that counts what the agent forwards to it.
class CountingModule final : public RemoteEquipmentModule {
 public:
  using RemoteEquipmentModule::RemoteEquipmentModule;
  // The comma expression bumps the count and stores the position in one statement. Only the latest
  // position is kept, so a test that places twice sees the second one.
  void OnPlacement(const ScenePlacementRecord& p) override { ++placements, placement = p.Position; }
  void OnItemObject(const std::any&) override { ++objects; }
  void OnItemObjectValue(const std::any&) override { ++values; }
  void Raise() override { ++raised; }
  void OnSnapshot() override { ++snapshots; }
  void Report(int32_t target, int32_t type) override { reports.emplace_back(target, type); }
  // One entry per call, in call order and holding target then type, so a test can check both the
  // number of reports and their arguments.
  std::vector<std::pair<int32_t, int32_t>> reports;
  int placements = 0, objects = 0, values = 0, raised = 0, snapshots = 0;
  Vector3 placement;
};

/// Three items with distinct times: a, b and c; a's lower time, each one's holster product.
class Switching : public testing::RemoteAgentWorld {
 protected:
  // Filed before the agent makes its own modules, so these keep the slots.
  void BeforeStart() override {
    a_ = Replace<TimedItem>(c_->GetLoadoutEquipment1());
    c_->SetLoadoutEquipment1(a_);
    b_ = Replace<TimedItem>(c_->GetLoadoutEquipment2());
    c_->SetLoadoutEquipment2(b_);
    ASSERT_NE(c_->GetFixedEquipment4(), nullptr);
    c3_ = Replace<TimedItem>(c_->GetFixedEquipment4());
    c_->SetFixedEquipment4(c3_);
    // All lower times and holster products differ between items, so an expected duration names
    // both the item and the kind of time it came from: 0.2 can only be b's lower time and 2.5 only
    // b's holster product (1 * 2.5).
    a_->lower = 0.1f, b_->lower = 0.2f, c3_->lower = 0.3f;
    a_->holster = {1, 1.5f}, b_->holster = {1, 2.5f}, c3_->holster = {1, 3.5f};
    for (TimedItem* i : {a_, b_, c3_}) agent_->MakeModule<RemoteEquipmentModule>(*i);
  }
  // Puts the character and the agent into one agreed state: the held item, the active item, then
  // the agent's held module. A null item is passed on as id 0. The module has to be selected as
  // well, because the agent keeps its own choice beside the character's.
  void Hold(Equipment* held, Equipment* active) {
    c_->SelectEquipmentById(held ? held->GetSlotId() : 0);
    c_->SetActiveEquipmentById(active ? active->GetSlotId() : 0);
    agent_->SelectHeldModule(held ? held->GetSlotId() : 0);
  }
  TimedItem* a_ = nullptr;
  TimedItem* b_ = nullptr;
  TimedItem* c3_ = nullptr;
};

TEST_F(Switching, TheSwitchDurationFollowsTheHeldAndActiveItems) {
  // A marker for the table only. Real expectations are 0 or more, so -1 cannot be mistaken for a
  // duration.
  constexpr float kError = -1;  // inconsistent: no duration
  // Items by letter: a, b, c; '-' none. Lower(x) is x's lower time, Timing(x) its holster product.
  const struct {
    // The first letter is the held item and the second the active one. The row "ba" to "ac" holds
    // b with a active and asks for a then c, and expects 2.5, which is b's holster product. The
    // row "bc" to "ab" expects 0.3, c's lower time.
    const char* state;  // held, active
    const char* pair;   // first, second
    float expected;
  } cases[] = {
      {"ab", "ab", 0},      {"ab", "aa", kError}, {"ab", "ac", 0.2f},   {"ab", "a-", 0.2f},
      {"ba", "ab", 0},      {"ba", "aa", kError}, {"ba", "ac", 2.5f},
      {"bc", "ab", 0.3f},   {"bc", "a-", 2.5f},   {"a-", "aa", kError}, {"a-", "ab", 0},     {"b-", "ab", 0},
      {"b-", "a-", 2.5f},
  };
  // Any letter but a, b or c gives null, which is how '-' comes to mean no item in both the state
  // and the pair.
  auto item = [this](char ch) -> Equipment* { return ch == 'a' ? a_ : ch == 'b' ? b_ : ch == 'c' ? c3_ : nullptr; };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.state) + " -> " + k.pair);
    // The state is set afresh for each row, so a row does not depend on what the one before it
    // left held or active.
    Hold(item(k.state[0]), item(k.state[1]));
    const std::optional<float> d = agent_->GetSwitchDuration({item(k.pair[0]), item(k.pair[1])});
    // Exact float comparison works here because the value is a copy of the constant and not the
    // result of a calculation.
    if (k.expected == kError) {
      EXPECT_FALSE(d.has_value());
    } else {
      // The value is checked first because the next line dereferences the optional. A failed
      // assertion leaves the whole test, so the remaining rows are not run.
      ASSERT_TRUE(d.has_value());
      EXPECT_FLOAT_EQ(*d, k.expected);
    }
  }
}

TEST_F(Switching, TheSwitchPlaysTheActionItsRowCallsFor) {
  // Action after SwitchItemThen: 0 none, 54 holster, 4 or 52 switch-out; done: the callback ran at once.
  const struct {
    const char* state;
    const char* pair;
    // Whether SwitchItemThen takes the request. The refused rows expect false, action 0, no
    // callback and exactly one "ignored" message.
    bool accepted;
    uint8_t action;
    bool doneAtOnce;
  } cases[] = {
      {"ab", "ab", true, 0, true},  {"b-", "a-", true, 4, false},  {"a-", "ab", true, 0, true},
      {"a-", "aa", false, 0, false}, {"ab", "a-", true, 54, false}, {"ab", "ac", true, 54, false},
      {"ab", "aa", false, 0, false}, {"bc", "ab", true, 54, false}, {"bc", "a-", true, 4, false},
      {"ba", "a-", true, 52, false}, {"ba", "ab", false, 0, false}, {"ba", "aa", false, 0, false},
      {"ba", "ac", true, 52, false},
  };
  auto item = [this](char ch) -> Equipment* { return ch == 'a' ? a_ : ch == 'b' ? b_ : ch == 'c' ? c3_ : nullptr; };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.state) + " -> " + k.pair);
    Hold(item(k.state[0]), item(k.state[1]));
    // Puts the character back to action 0 before each row. Without it the 4 left by "b-" to "a-"
    // would still be showing in the next row, which expects 0.
    CommandCenter::PlayActionWith(c_.get(), 0, 1, 1);
    int done = 0;
    // Made inside the loop, so that the count below covers this row's messages alone.
    LogCapture log;
    EXPECT_EQ(agent_->SwitchItemThen([&] { ++done; }, {item(k.pair[0]), item(k.pair[1])}, std::nullopt), k.accepted);
    EXPECT_EQ(c_->GetActionId(), k.action);
    // No time is stepped in this loop, so a count of 1 means the callback ran inside
    // SwitchItemThen itself. Switches that play an action still have theirs outstanding here.
    EXPECT_EQ(done, k.doneAtOnce ? 1 : 0);
    if (!k.accepted) {
      EXPECT_EQ(log.Count("ignored"), 1u) << log.Dump();
    }
    // An accepted switch may still be pending, and its callback refers to this row's counter,
    // which ends with the iteration. The timer is therefore stopped before the next row starts.
    agent_->StopItemTimer();
  }
}

TEST_F(Switching, ATimedSwitchTakesAtLeastTheMinimumTime) {
  auto& moves = settings::BattleSettings::GetInstance().CharacterCore.Movement;
  // Read from the settings instead of written as a number, so the two products below stay on
  // either side of it when the setting changes. It has to be well above zero for the short case to
  // have a wait that can be seen.
  const float minimum = moves.MinSwitchTime;
  ASSERT_EQ(agent_->GetSwapPair(c3_).First, c3_) << "the fixed item swaps to itself";
  // Held b, nothing active: the switch to c3 takes b's holster product.
  for (float product : {minimum * 3, minimum / 4}) {
    SCOPED_TRACE(product);
    Hold(b_, nullptr);
    b_->holster = {product, 1};
    CommandCenter::PlayActionWith(c_.get(), 0, 1, 1);
    int done = 0;
    const float t = agent_->BeginTimedSwitch(c3_, [&] { ++done; });
    EXPECT_FLOAT_EQ(t, std::max(product, minimum));
    // The part of the total that the holster itself does not fill. It is zero for the long product
    // and three quarters of the minimum for the short one.
    const float wait = t - product;
    // A short step is enough to start a switch that has no wait, yet too short to use up a real
    // one. The 0.01 in the next check tells the two cases apart and absorbs rounding.
    Step(0.005f);
    EXPECT_EQ(c_->GetActionId(), wait > 0.01f ? 0 : 4) << "the switch waits what it does not take itself";
    // Runs past the end of the wait with a margin of 0.02, so the action must have started in both
    // cases. The later run does the same for the holster time, after which the callback must have
    // run exactly once.
    Run(wait + 0.02f);
    EXPECT_EQ(c_->GetActionId(), 4);
    Run(product + 0.02f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(c_->GetSelectedEquipment(), c3_);
  }
}

TEST_F(Switching, ARelayedSwitchFindsItsItemByTheWholeSixteenBitSlot) {
  // Slot 7300 shares its low byte (132) with no item of the character: a narrowed id misses it.
  ASSERT_EQ(c_->GetItem(7300 & 0xFF), nullptr);
  // Files c3 under a second id that needs more than eight bits, so the switch below can only find
  // it if the id arrives whole.
  ASSERT_TRUE(c_->AddItem(7300, c3_));
  Hold(b_, nullptr);
  CommandCenter::PlayActionWith(c_.get(), 0, 1, 1);
  LogCapture log;
  agent_->ApplyItemSwitch(7300);
  // Leaves ample time for the switch, as b's holster product is 2.5 in this fixture.
  Run(5.0f);
  EXPECT_EQ(c_->GetSelectedEquipment(), c3_);
  // The low byte alone, 132, names no item and is logged. The capture was opened before the first
  // switch, so a count of 1 also shows that 7300 was found without this message.
  agent_->ApplyItemSwitch(7300 & 0xFF);
  EXPECT_EQ(log.Count("has no item"), 1u) << log.Dump();
}

TEST_F(Switching, ATimedSwitchRefusesItemsTheCharacterLacks) {
  LogCapture log;
  EXPECT_EQ(agent_->BeginTimedSwitch(nullptr), 0);
  // Shares a's configuration id and is given the same character, but was never added to it. The
  // refusal therefore rests on the character having this very item, not on a matching
  // configuration.
  TimedItem stranger(a_->GetItemConfigId(), c_.get());
  EXPECT_EQ(agent_->BeginTimedSwitch(&stranger), 0);
  EXPECT_EQ(log.Count("cannot switch"), 2u) << log.Dump();
}

TEST_F(Switching, AnAnimatedEquipDrawsOrOnlyResubmitsTheIds) {
  Hold(a_, b_);
  CommandCenter::PlayActionWith(c_.get(), 0, 1, 1);
  agent_->EquipPairAnimated({a_, b_});
  EXPECT_EQ(c_->GetActionId(), 51) << "second = active draws";
  CommandCenter::PlayActionWith(c_.get(), 0, 1, 1);
  Hold(a_, nullptr);
  agent_->EquipPairAnimated({a_, nullptr});
  EXPECT_EQ(c_->GetActionId(), 3) << "a lone held item draws itself";
  // The same request as before, a with no second item, but this time b is active beforehand. That
  // alone changes the result from action 3 to no action, with the active item cleared.
  Hold(a_, b_);
  CommandCenter::PlayActionWith(c_.get(), 0, 1, 1);
  agent_->EquipPairAnimated({a_, nullptr});
  EXPECT_EQ(c_->GetActionId(), 0) << "no second: nothing plays";
  EXPECT_EQ(c_->GetSelectedEquipment(), a_);
  EXPECT_EQ(c_->GetActiveEquipment(), nullptr) << "the ids are submitted again";
}

TEST_F(Switching, AnAnimatedEquipThatKeepsTheHeldItemLowersTheHandsWithOrWithoutAnItemInUse) {
  struct Case {
    const char* what;
    TimedItem* active;
  };
  for (const Case& k : {Case{"an item in use", b_}, Case{"no item in use", nullptr}}) {
    Hold(a_, b_);
    c_->SetActiveEquipmentById(k.active ? k.active->GetSlotId() : 0);  // the agent hears of the item in use
    CommandCenter::PlayActionWith(c_.get(), 0, 1, 1);
    // The second item, c3, differs from the active one in both cases, so action 53 plays. When the
    // second item already is the active one, the test above expects 51 instead.
    agent_->EquipPairAnimated({a_, c3_});
    EXPECT_EQ(c_->GetActionId(), 53) << k.what;
    EXPECT_EQ(c_->GetActiveEquipment(), c3_) << k.what;
  }
}

TEST_F(Switching, TheBodyModuleFollowsTheOverrideAndTheBodyMode) {
  RemoteEquipmentModule* first = agent_->GetLoadoutModule1();
  ASSERT_NE(first, nullptr);
  // May be null, which is why the mode 2 check accepts either module. The pointer is kept so that
  // the slot can be put back at the end.
  RemoteEquipmentModule* second = agent_->GetLoadoutModule2();
  c_->SetBodyMode(2);
  EXPECT_EQ(agent_->GetBodyModule(), second ? second : first);
  agent_->SetLoadoutModule2(nullptr);
  EXPECT_EQ(agent_->GetBodyModule(), first) << "mode 2 without a second module";
  c_->SetBodyMode(0);
  c_->SetBodyOverride(true);
  EXPECT_EQ(agent_->GetBodyModule(), agent_->GetBodyOverrideModule());
  // The cast gives null for a missing module as well as for one of another type, so this also
  // rules out that the equality above compared two nulls.
  EXPECT_NE(dynamic_cast<BodyOverrideRemoteModule*>(agent_->GetBodyOverrideModule()), nullptr)
      << "the third fixed item's module is the body-override module";
  c_->SetBodyOverride(false);
  agent_->SetLoadoutModule2(second);
}

TEST_F(Switching, ModulesByIdAndByTypeAnswerNoneForUnknownIdsAndLogOtherTypes) {
  EXPECT_EQ(agent_->GetModuleById(0), nullptr);
  EXPECT_EQ(agent_->GetModuleById(-3), nullptr);
  // Bits above the low sixteen are dropped: 0x10000 with the slot added finds the same module as
  // the slot alone.
  EXPECT_EQ(agent_->GetModuleById(0x10000 | a_->GetSlotId()), agent_->FindModule(a_->GetSlotId()));
  LogCapture log;
  EXPECT_EQ(agent_->GetModuleOfType<CountingModule>(0x7FFF), nullptr);
  // Checked before the next lookup, since that one is expected to log. An unknown id gives null
  // quietly, while a module of the wrong type gives null with a message.
  EXPECT_EQ(log.Count("RemoteCharacterAgent"), 0u);
  // The fixture gave a plain RemoteEquipmentModule to a, so the slot is known but the requested
  // type does not match.
  EXPECT_EQ(agent_->GetModuleOfType<CountingModule>(a_->GetSlotId()), nullptr);
  EXPECT_EQ(log.Count("is a"), 1u) << log.Dump();
}

class Forwards : public testing::RemoteAgentWorld {
 protected:
  // Filed before the agent makes its own modules, so it keeps the slot.
  void BeforeStart() override {
    item_ = Replace<TimedItem>(c_->GetLoadoutEquipment2());
    c_->SetLoadoutEquipment2(item_);
    module_ = agent_->MakeModule<CountingModule>(*item_);
    slot_ = item_->GetSlotId();
  }
  void SetUp() override {
    // The base set-up has to run first. The checks after it confirm that the agent's own start-up
    // left the counting module in its slot, without which the counts in these tests would mean
    // nothing.
    RemoteAgentWorld::SetUp();
    ASSERT_EQ(agent_->FindModule(slot_), module_);
    EXPECT_EQ(agent_->GetLoadoutModule2(), module_) << "the slot's module is the loadout module";
  }
  TimedItem* item_ = nullptr;
  CountingModule* module_ = nullptr;
  uint16_t slot_ = 0;
};

TEST_F(Forwards, ReportsReachTheModuleOnlyWhenTheirPreconditionsHold) {
  ASSERT_LT(slot_, 0x100) << "the low byte names the module";
  std::vector<std::any> list{1, 2};
  // The slot is the low byte of the id: for a slot of 5, 0x305 would still reach module 5. The
  // 0x300 shows that the higher bits do not disturb the lookup.
  agent_->PlaceItemObject(0x300 | slot_, &list, {}, {}, {1, 2, 3}, {0, 90, 0});
  EXPECT_EQ(module_->placements, 1);
  EXPECT_EQ(module_->placement, (Vector3{1, 2, 3}));
  agent_->PlaceItemObject(0xFE, nullptr, {}, {}, {}, {});  // no module: nothing
  agent_->ItemObjectValue(slot_, std::any{});
  EXPECT_EQ(module_->values, 0) << "no value, no call";
  agent_->ItemObjectValue(slot_, std::any{4});
  EXPECT_EQ(module_->values, 1);
  // An empty value is forwarded here, unlike in ItemObjectValue above, where it stops the call.
  // The slot sits in the low bits of the packed id.
  agent_->AttachItemObject(ecs::PackedId(0xAB0000ull | slot_), std::any{});
  EXPECT_EQ(module_->objects, 1);
  // Besides reaching the module, raising puts the item in the character's hand, as the selected
  // item below shows.
  agent_->RaiseItemObject(slot_);
  EXPECT_EQ(module_->raised, 1);
  EXPECT_EQ(c_->GetSelectedEquipment(), item_);
  RemoteSnapshot snapshot;
  agent_->ApplySnapshot(snapshot);
  EXPECT_EQ(module_->snapshots, 1);
}

TEST_F(Forwards, ALinkedDeviceReportReachesTheDeviceAndStopsFollowingAlsoWithoutOne) {
  LogCapture log;
  // Starts from a pose kind that the report has to undo. The counter of 0 and the infinite time
  // are expected even though no device is linked and the report itself goes nowhere.
  agent_->SetPoseKind(3);
  agent_->LinkedDeviceReport(7, 1);
  EXPECT_EQ(log.Count("no linked device"), 1u) << log.Dump();
  EXPECT_EQ(agent_->GetPoseCounter(), 0);
  EXPECT_EQ(agent_->GetPositionTime(), std::numeric_limits<float>::infinity());

  agent_->SetLinkedDeviceModule(module_);
  agent_->LinkedDeviceReport(8, 2);
  // An assertion and not an expectation, because the next line indexes the first entry.
  ASSERT_EQ(module_->reports.size(), 1u);
  EXPECT_EQ(module_->reports[0], (std::pair<int32_t, int32_t>{8, 2}));
}

/// An item that owns scene objects and answers about them.
class ObjectItem final : public Equipment, public IItemObjectSource {
 public:
  using Equipment::Equipment;
  ISpawnedItemObject* CreateObject() override { return nullptr; }
  void OnSpawned(ISpawnedItemObject*, int32_t, const std::any&, const std::any&, const Vector3&,
                 const Vector3&) override {}
  void Release(battle::IItemObject*, int32_t) override {}
  // Returns the whole 64-bit id, so the test can tell that the object was handed over unchanged.
  // The reader must cast to uint64_t exactly, as std::any does not convert between integer types.
  std::any QueryObject(const battle::IItemObject& object) const override { return object.GetId().ToUInt64(); }
  std::any QueryObject(const battle::IItemObject&, int32_t value) const override { return value * 2; }
};

class OwnedObject final : public battle::IItemObject {
 public:
  explicit OwnedObject(uint64_t id) : id_(id) {}
  // No source item is given, so a query can only find the owner through the slot in the object's
  // id.
  battle::ISourceItem* GetSourceItem() const override { return nullptr; }
  ecs::PackedId GetId() const override { return ecs::PackedId(id_); }

 private:
  uint64_t id_;
};

/// A record-driven module that is also activatable and hears item-object reports.
class RecordingModule final : public RemoteRecordModule, public IActivatableModule, public IItemObjectReportModule {
 public:
  using RemoteRecordModule::RemoteRecordModule;
  void Activate() override { calls.push_back("activate"); }
  void OnItemObjectA() override { calls.push_back("objectA"); }
  void OnItemObjectB() override { calls.push_back("objectB"); }
  void PlayActionA(int32_t a, const std::array<float, 7>& v) override {
    // Records the last of the seven values, cut to an integer. An array ending in 7 with a first
    // argument of 3 gives "A3:7".
    calls.push_back("A" + std::to_string(a) + ":" + std::to_string(static_cast<int>(v[6])));
  }
  void PlayActionB(int32_t b, int32_t d, int32_t c, const Vector3& p, const Quaternion&) override {
    // The digits are joined without separators in the order b, d, c, so tests use single-digit
    // arguments to keep the entries unambiguous.
    calls.push_back("B" + std::to_string(b) + std::to_string(d) + std::to_string(c));
    position = p;
  }
  void PlayActionC(int32_t a) override { calls.push_back("C" + std::to_string(a)); }
  void PlayActionD(int32_t a) override { calls.push_back("D" + std::to_string(a)); }
  void PlayActionE(int32_t a, int32_t b) override { calls.push_back("E" + std::to_string(a) + std::to_string(b)); }
  std::vector<std::string> calls;
  Vector3 position;
};

class RecordReports : public testing::RemoteAgentWorld {
 protected:
  void BeforeStart() override {
    item_ = Replace<ObjectItem>(c_->GetLoadoutEquipment2());
    c_->SetLoadoutEquipment2(item_);
    module_ = agent_->MakeModule<RecordingModule>(*item_);
    slot_ = item_->GetSlotId();
  }
  ObjectItem* item_ = nullptr;
  RecordingModule* module_ = nullptr;
  uint16_t slot_ = 0;
};

TEST_F(RecordReports, ItemActionsReachARecordDrivenModuleAndOtherModulesAreLoggedAndIgnored) {
  ASSERT_LT(slot_, 0x100);
  agent_->ActivateItem(slot_);
  agent_->ItemActionA(3, slot_, {0, 0, 0, 0, 0, 0, 7});
  EXPECT_EQ(c_->GetSelectedEquipment(), item_) << "action A puts the item in hand first";
  agent_->ItemActionC(4, slot_);
  agent_->ItemActionD(5, slot_);
  agent_->ItemActionE(6, 7, slot_);
  agent_->ItemObjectA(0x300 | slot_);  // the low byte names the module
  agent_->ItemObjectB(slot_);
  // Comparing the whole list checks the order, the arguments and that no call arrived twice or
  // reached another method.
  EXPECT_EQ(module_->calls,
            (std::vector<std::string>{"activate", "A3:7", "C4", "D5", "E67", "objectA", "objectB"}));

  // The rifle's module is of another kind, and slot 254 has none: each report is logged and ignored.
  const uint16_t rifle = rifle_->GetSlotId();
  // The refusals below depend on the rifle having a module of another kind. If it were
  // record-driven, the calls would be carried out instead of logged.
  ASSERT_EQ(dynamic_cast<RemoteRecordModule*>(agent_->FindModule(rifle)), nullptr);
  module_->calls.clear();
  LogCapture log;
  Equipment* held = c_->GetSelectedEquipment();
  agent_->ActivateItem(rifle);
  agent_->ItemActionA(1, rifle, {});
  agent_->ItemActionC(1, 254);
  agent_->ItemObjectA(rifle);
  agent_->ItemObjectB(254);  // unregistered: quietly nothing
  EXPECT_EQ(c_->GetSelectedEquipment(), held) << "a refused action A changes no item";
  EXPECT_TRUE(module_->calls.empty());
  // The counts are exact over all five calls, so each of these three messages must come once only,
  // and a report that logs twice fails the test.
  EXPECT_EQ(log.Count("is no activatable module"), 1u) << log.Dump();
  EXPECT_EQ(log.Count("is no record-driven module"), 1u) << log.Dump();
  EXPECT_EQ(log.Count("no module for slot 254"), 1u) << log.Dump();
  EXPECT_EQ(log.Count("ignored"), 2u) << log.Dump();
}

TEST_F(RecordReports, ActionBPlacesTheItemAtTheReportedPoseLessTheMountCentre) {
  auto& centre = const_cast<Vector3&>(settings::BattleSettings::GetInstance().CharacterCore.RemoteAgent.MountBoundsCentre);
  const Vector3 before = centre;
  // Only one axis is set, so the quarter turn moves the centre visibly onto another. The expected
  // x is 5 - (-1) = 6, while y and z stay 5 because the turned centre has nothing there.
  centre = {0, 1, 0};
  // A quarter turn about z takes the centre (0, 1, 0) to (-1, 0, 0).
  agent_->ItemActionB(slot_, 1, 2, 3, {5, 5, 5}, Quaternion::Euler(0, 0, 90));
  // The settings instance is shared with other tests, so the value is restored straight after the
  // call and before any check.
  centre = before;
  // The caller passes 1, 2, 3 after the slot and the module receives 1, 3, 2, as the last two
  // change places on the way.
  EXPECT_EQ(module_->calls, (std::vector<std::string>{"B132"})) << "b, d, c";
  EXPECT_NEAR(module_->position.x, 6, 1e-5f);
  EXPECT_NEAR(module_->position.y, 5, 1e-5f);
  EXPECT_NEAR(module_->position.z, 5, 1e-5f);
}

TEST_F(RecordReports, TheItemOfTheObjectsOwnerSlotAnswersQueries) {
  const OwnedObject mine(0xAB0000ull | slot_);
  EXPECT_EQ(std::any_cast<uint64_t>(agent_->ItemObjectQuery(mine)), 0xAB0000ull | slot_);
  EXPECT_EQ(std::any_cast<int32_t>(agent_->ItemObjectQuery2(mine, 21)), 42);
  LogCapture log;
  // Two different failures: the rifle has a module but its item does not answer for objects, while
  // slot 254 has no module at all. Both give an empty value, and only the messages tell them
  // apart.
  EXPECT_FALSE(agent_->ItemObjectQuery(OwnedObject(rifle_->GetSlotId())).has_value());
  EXPECT_FALSE(agent_->ItemObjectQuery2(OwnedObject(0xAB0000ull | 254), 1).has_value());
  EXPECT_EQ(log.Count("owns no objects"), 1u) << log.Dump();
  EXPECT_EQ(log.Count("has no module"), 1u) << log.Dump();
}

TEST_F(RecordReports, RecordsFindTheLoadoutModulesOrTheSlotsModuleAndMakeRecordModules) {
  OperationSlotDescription record;
  LogCapture log;
  EXPECT_EQ(agent_->GetModuleForRecordA(record), nullptr);
  EXPECT_EQ(agent_->CreateRecordModule(record), nullptr);
  // One message from each of the two calls above, as the record is still without an item.
  EXPECT_EQ(log.Count("names no item"), 2u) << log.Dump();

  record.item = item_;
  EXPECT_EQ(agent_->GetModuleForRecordB(record), agent_->GetLoadoutModule2());
  record.item = rifle_;
  EXPECT_EQ(agent_->GetModuleForRecordC(record), agent_->GetLoadoutModule1());
  record.item = c_->GetFixedEquipment4();
  ASSERT_NE(record.item, nullptr);
  EXPECT_EQ(agent_->GetModuleForRecord(record), agent_->FindModule(record.item->GetSlotId()));
  EXPECT_EQ(agent_->CreateRecordModule(record), agent_->FindModule(record.item->GetSlotId()))
      << "a taken slot keeps its module";

  // An item with a free slot gets a record-driven module of its own.
  items_.push_back(std::make_unique<Equipment>(rifle_->GetItemConfigId(), nullptr));
  // The list owns the item through a unique pointer, so this reference stays good even if the list
  // grows later.
  Equipment& loose = *items_.back();
  // The slot has to be free, because a taken one returns its existing module and the creation
  // below would not be tested.
  ASSERT_EQ(agent_->FindModule(loose.GetSlotId()), nullptr);
  record.item = &loose;
  RemoteEquipmentModule* made = agent_->CreateRecordModule(record);
  EXPECT_NE(dynamic_cast<RemoteRecordModule*>(made), nullptr);
  EXPECT_EQ(agent_->FindModule(loose.GetSlotId()), made);
  Equipment* extra = c_->GetExtraEquipment();
  // The character may have no extra item, and then no module is expected either.
  EXPECT_EQ(agent_->CreateModuleA(), extra ? agent_->FindModule(extra->GetSlotId()) : nullptr);
}

class Capsule : public testing::RemoteAgentWorld {};

TEST_F(Capsule, TheHeightFollowsThePostureAndTheCrawlSpaceMovesTheCentre) {
  engine::CapsuleCollider capsule;
  // The agent keeps a pointer to this local collider, so it is detached on the last line of the
  // test before the collider goes out of scope.
  agent_->SetBodyCapsule(&capsule);
  agent_->UpdateCapsule();
  const auto& v = settings::BattleSettings::GetInstance().CharacterCore.RemoteAgent;
  const struct {
    int32_t state;
    float height;
    float centreZ;
  } cases[] = {{1, v.StandHeight, 0},    {4, 2 * v.LowRadius, 0}, {45, 2 * v.LowRadius, 0}, {19, v.RopeHeight, 0},
               {30, v.RopeHeight, 0},     {3, v.MidHeight, 0},     {34, v.MidHeight, 0},     {49, v.StandHeight, v.CrawlCentreZ},
               {7, v.StandHeight, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.state);
    // UpdateCapsule is not called in the loop, so the new height must come from the state change
    // itself, in the agent's stored value and in the collider alike.
    CommandCenter::SetMotionState(c_.get(), k.state);
    EXPECT_FLOAT_EQ(agent_->GetCapsuleHeight(), k.height) << "the motion-state change updates it";
    EXPECT_FLOAT_EQ(capsule.height(), k.height);
    EXPECT_FLOAT_EQ(capsule.center().z, k.centreZ);
  }
  // The stored value leaves the collider as it is.
  capsule.SetCenter({0, 1, 0.7f});
  // The centre was set by hand to 0.7 while the agent still stores 0 from the last row. Passing
  // the stored value again must not write to the collider, or its z would fall back to 0.
  agent_->SetCapsuleCentreZ(agent_->GetCapsuleCentreZ());
  EXPECT_EQ(capsule.center(), (Vector3{0, 1, 0.7f}));
  agent_->SetBodyCapsule(nullptr);
}

TEST_F(Capsule, TheTeamZoneTestIsFalseWhileBlockedOrWithoutATest) {
  // The zone test is static and so shared by all agents. It is saved here and put back at the end
  // to keep other tests unaffected.
  const auto before = RemoteCharacterAgent::GetTeamZoneTest();
  RemoteCharacterAgent::SetTeamZoneTest(nullptr);
  EXPECT_FALSE(agent_->IsInTeamZone());
  RemoteCharacterAgent::SetTeamZoneTest([](int32_t, const Vector3& p) { return p.x > 1; });
  c_->SetPositionKeepViewPoint({2, 0, 0});
  EXPECT_TRUE(agent_->IsInTeamZone());
  // The position still passes the zone test, so only the blocked state can turn the answer to
  // false.
  c_->SetBlockedState(1);
  EXPECT_FALSE(agent_->IsInTeamZone());
  c_->SetBlockedState(0);
  RemoteCharacterAgent::SetTeamZoneTest(before);
}

TEST_F(Capsule, TheCharacterIntAndTheViewPose) {
  agent_->SetCharacterInt(12);
  EXPECT_EQ(agent_->GetCharacterInt(), 12);
  EXPECT_EQ(c_->GetExtraInt(), 12);
  CharacterViewRecord r;
  // Given a value other than zero, so that the check below proves the call clears the offset.
  r.Offset = {1, 1, 1};
  agent_->GetViewPose(r);
  EXPECT_EQ(r.Offset, Vector3{});
  EXPECT_FALSE(agent_->IsPoseBlending());
}

TEST_F(Capsule, TheCameraWatchingTheCharacterSitsWhereItsViewRecordSays) {
  battle::CameraPose pose;
  // Both positions start at values the view would not give, so a field that UpdatePose failed to
  // write would show up in the checks.
  pose.position = {9, 9, 9};
  pose.secondPosition = {1, 2, 3};
  // The counter is global and may already have counted frames, so the test compares the difference
  // and not the total.
  const int before = GetRemoteActionStats().watchedViewFrames;
  agent_->GetCameraTarget()->UpdatePose(pose);
  CharacterViewRecord r;
  agent_->GetViewPose(r);
  EXPECT_EQ(pose.position, r.Position);
  EXPECT_EQ(pose.position, c_->GetViewEyePosition());
  EXPECT_EQ(pose.rotation, r.Rotation);
  // No lean: the view camera under the main one keeps no offset and no roll.
  EXPECT_EQ(pose.secondPosition, Vector3{});
  EXPECT_EQ(pose.secondRotation, engine::Quaternion::identity());
  EXPECT_EQ(GetRemoteActionStats().watchedViewFrames, before + 1);
}

}  // namespace
}  // namespace kestrel::character
