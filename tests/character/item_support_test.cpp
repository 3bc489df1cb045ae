// What item controllers build on: the held item of a held-item controller,
// the scene object an item places, a state machine nested as a state, and
// the controllers of the built-in items with their states from their columns.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CharacterFixture.h"
#include "battle/context/SceneObjectFactory.h"
#include "character/core/Equipment.h"
#include "character/core/ItemClasses.h"
#include "character/core/WeaponItem.h"
#include "character/items/BuiltInControllers.h"
#include "character/items/ControllerSupport.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/motion_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

class ItemSupport : public testing::AgentWorld {
 protected:
  // Each test gets an initialised local agent. The casts are asserted first, because everything
  // after them dereferences `agent_`.
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
  }
  // The maker goes first, since a test may have installed one that captures its own locals by
  // reference, and those are gone by now. The agent is released while the world it lives in still
  // stands.
  void TearDown() override {
    battle::SceneObjectFactory::SetMaker({});
    agent_->Release();
    AgentWorld::TearDown();
  }
  LocalCharacterAgent* agent_ = nullptr;
};

TEST_F(ItemSupport, AHeldItemControllersItemIsAHeldItemOrNothing) {
  // The agent takes ownership of the controller and hands back a plain pointer. The static cast is
  // valid because the object was created as this very type in the same expression.
  auto* rifle = static_cast<HeldItemController*>(agent_->AdoptController(
      std::make_unique<HeldItemController>(*agent_, *c_->GetLoadoutEquipment1())));
  EXPECT_EQ(rifle->GetHeldItem(), dynamic_cast<AttachableItem*>(c_->GetLoadoutEquipment1()));
  EXPECT_NE(rifle->GetHeldItem(), nullptr);
  auto* grenade = static_cast<HeldItemController*>(agent_->AdoptController(
      std::make_unique<HeldItemController>(*agent_, *c_->GetLoadoutEquipment2())));
  // The capture begins after the controller is made, so the single error counted below comes from
  // `GetHeldItem`.
  kestrel::testing::LogCapture log;
  EXPECT_EQ(grenade->GetHeldItem(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "not a held item"), 1u) << log.Dump();
}

TEST_F(ItemSupport, AnItemObjectIsItsPhysicsObjectForTheCharactersTeam) {
  // Receives the arguments of the maker call. The expected id of 99 differs from the initial one,
  // so the checks below fail if the maker never runs.
  struct Made {
    ecs::PackedId id;
    engine::Vector3 position;
    int32_t physics = -1, team = -1;
  } made;
  battle::SceneObjectFactory::SetMaker([&](ecs::PackedId id, const engine::Vector3& p, const engine::Quaternion&,
                                           int32_t physics, int32_t team) -> battle::IWorldObject* {
    // Recording the arguments is enough for this test, so the maker returns null and no object has
    // to be built or cleaned up.
    made = {id, p, physics, team};
    return nullptr;
  });
  auto* grenade = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, *c_->GetLoadoutEquipment2()));
  kestrel::testing::LogCapture quiet;  // nothing is made: logged
  // The caller passes only the controller, the id and the pose. The physics object id and the team
  // have to be looked up through the controller's item and character.
  ItemObjectUtil::Create(*grenade, ecs::PackedId{99}, {1, 2, 3}, engine::Quaternion::identity());
  EXPECT_EQ(made.id.value, 99u);
  EXPECT_EQ(made.position, (engine::Vector3{1, 2, 3}));
  // Asserted because the next check reads the physics object id through this pointer.
  ASSERT_NE(c_->GetLoadoutEquipment2()->GetConfigB(), nullptr);
  EXPECT_EQ(made.physics, c_->GetLoadoutEquipment2()->GetConfigB()->GetPhysicsObjectId());
  EXPECT_EQ(made.team, c_->GetTeamId());
}

/// Counts its updates.
class Counting final : public ActionState {
 public:
  void OnUpdate() override { ++updates; }
  int updates = 0;
};

/// While it runs as a state it asks its parent for another state and then for itself.
class Fickle final : public SubStateMachine<ActionState> {
 public:
  using SubStateMachine::SubStateMachine;
  // Runs inside the parent's update, so the change to `other` is held as pending. `Enter` then
  // asks the parent for this machine, which is already current, and that cancels the pending
  // change.
  void OnUpdate() override {
    GetParent()->ChangeState(other);
    Enter();
  }
  // Has to be set before the parent updates, as the first request in `OnUpdate` names it.
  ActionState* other = nullptr;
};

TEST(SubStateMachine, EntersItsParentRunsItsOwnStatesAndDropsAPendingChangeWhenAskedAgain) {
  // A nested machine can exist without a parent; entering it then does nothing instead of
  // dereferencing null.
  SubStateMachine<ActionState> orphan;
  orphan.Enter();  // no parent: nothing
  EXPECT_EQ(orphan.GetParent(), nullptr);

  ActionStateMachine parent;
  Counting other;
  SubStateMachine<ActionState> sub(&parent);
  Counting inner;
  // This sets the nested machine's own current state, which is separate from the parent's. `Enter`
  // then makes the nested machine itself the parent's current state.
  sub.ChangeState(&inner);
  sub.Enter();
  EXPECT_EQ(parent.GetCurrent(), &sub);
  // The parent's update reaches the nested machine as an ordinary state. Whoever owns the nested
  // machine has to call its `Update` for the inner states to run.
  parent.Update();
  EXPECT_EQ(inner.updates, 0) << "being updated as a state runs nothing";
  sub.Update();
  EXPECT_EQ(inner.updates, 1) << "its own update runs its current state";
  // Leaving and re-entering through the parent must not reset the inner state, so `inner` is
  // expected to be current without being entered again.
  parent.ChangeState(&other);
  parent.ChangeState(&sub);
  EXPECT_EQ(sub.GetCurrent(), &inner) << "left and entered as a state, its own state stays";

  Fickle fickle(&parent);
  fickle.other = &other;
  // `fickle` is current before the update, so its request for itself is a request for the running
  // state. Without that second request the parent would move on to `other`.
  fickle.Enter();
  parent.Update();
  EXPECT_EQ(parent.GetCurrent(), &fickle) << "asking for the current state drops the pending change";
  EXPECT_EQ(parent.GetPending(), nullptr);
}

TEST_F(ItemSupport, TheBuiltInControllersTakeTheirStatesFromTheirColumns) {
  // Controller rows for the body override item (3) and built-in item 4.
  auto table = std::make_shared<config::EquipmentControllerTable>();
  // Rows for ids 3 and 4 are pushed before the existing rows are copied in, which puts the low
  // keys first.
  std::vector<config::EquipmentControllerRow> rows;  // in key order
  for (int32_t id : {3, 4}) {
    // Skipping an id that already has a row keeps the rebuilt table free of duplicate keys.
    if (config::ConfigTables::GetEquipmentControllerTable()->GetRow(id)) continue;  // the sample set's own row
    config::EquipmentControllerRow row;
    row.SetColumn0(id);
    // The three state ids differ, so the checks below can tell which column fed which slot.
    row.SetStateId2(3002);
    row.SetStateId3(3003);
    row.SetStateId4(3018);
    rows.push_back(row);
  }
  // The table is replaced as a whole, so the existing rows must be carried over or the other
  // built-in items would lose theirs.
  for (int i = 0; i < config::ConfigTables::GetEquipmentControllerTable()->Count(); ++i)
    rows.push_back(config::ConfigTables::GetEquipmentControllerTable()->At(i));
  table->SetRows(rows);
  config::ConfigTables::SetEquipmentControllerTable(table);
  kestrel::testing::LogCapture quiet;
  // The rows have to be in place before this call, because the controllers read their state
  // columns while they are created.
  agent_->CreateBuiltInControllers();

  auto* body = dynamic_cast<BodyOverrideController*>(agent_->GetBuiltInItemController(3));
  ASSERT_NE(body, nullptr);
  // Gives 0 for a missing state or a state without a row, so neither can pass for one of the
  // expected ids.
  const auto idOf = [](const ActionState* s) { return s && s->GetRow() ? s->GetRow()->GetId() : 0; };
  EXPECT_NE(dynamic_cast<EquipState*>(body->GetPrimaryState()), nullptr);
  // State column 3 feeds the primary state, column 4 the draw state and column 2 slot C.
  EXPECT_EQ(idOf(body->GetPrimaryState()), 3003);
  EXPECT_NE(dynamic_cast<DrawState*>(body->GetDrawState()), nullptr);
  EXPECT_EQ(idOf(body->GetDrawState()), 3018);
  EXPECT_NE(dynamic_cast<SimpleActionState*>(body->GetStateSlotC()), nullptr);
  EXPECT_EQ(idOf(body->GetStateSlotC()), 3002);
  EXPECT_NE(dynamic_cast<ItemStowedState*>(body->GetDefaultState()), nullptr);
  EXPECT_EQ(body->GetDefaultState()->GetRow(), nullptr) << "the stowed state has no row";

  auto* kit = dynamic_cast<BuiltInItemController*>(agent_->GetBuiltInItemController(4));
  ASSERT_NE(kit, nullptr);
  EXPECT_NE(dynamic_cast<BuiltInItemReadyState*>(kit->GetStateSlotC()), nullptr);
  EXPECT_EQ(idOf(kit->GetStateSlotC()), 3002);
  EXPECT_NE(dynamic_cast<ItemStowedState*>(kit->GetDefaultState()), nullptr);
  EXPECT_EQ(kit->GetPrimaryState(), nullptr) << "held ready or stowed only";
  // With no primary state there is nothing to use, and the selected operation id is 0.
  EXPECT_EQ(kit->SelectOperationId(), 0);
  // Both states are acceptable starting points here; the check only rules out a null or foreign
  // current state.
  const ActionState* current = kit->GetStateMachine().GetCurrent();
  EXPECT_TRUE(current == kit->GetStateSlotC() || current == kit->GetDefaultState());

  auto* knife = dynamic_cast<BuiltInItemController*>(agent_->GetBuiltInItemController(5));
  ASSERT_NE(knife, nullptr);
  EXPECT_EQ(idOf(knife->GetStateSlotC()), 3002) << "the sample knife row's ready state";
  EXPECT_NE(dynamic_cast<BuiltInItemReadyState*>(knife->GetStateSlotC()), nullptr);

  // The item classes make the same controllers (the slots are taken: these are not filed).
  EXPECT_NE(dynamic_cast<BodyOverrideController*>(
                ItemClasses::CreateController(*agent_, *c_->GetFixedEquipment3()).get()),
            nullptr);
  // The controllers returned here are temporaries that die at the end of each expectation. Slot 5
  // must still give the controller made earlier, which the last check confirms.
  EXPECT_NE(dynamic_cast<BuiltInItemController*>(
                ItemClasses::CreateController(*agent_, *c_->GetFixedEquipment5()).get()),
            nullptr);
  EXPECT_EQ(agent_->GetBuiltInItemController(5), knife);
}

}  // namespace
}  // namespace kestrel::character
