// What reaches the loadout rifle's controller through the local agent: the
// loadout keys the scripts press (real Lua VM), the item windows by item row,
// and the slot controllers the agent caches at start.

#include <gtest/gtest.h>

#include <memory>

#include "WeaponWorld.h"
#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/CharacterCommander.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/weapons/WeaponController.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "script/LuaEnv.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// Two routes into the rifle's controller are driven here, with the agent between caller and
// controller. A script key press becomes a request flag in the shared InputState, but only if the
// battle has a local agent and that slot's controller can be used. An item window goes from item
// id to item row, to equipment id, to slot id and to the controller filed there, and stops with a
// zero vector at the first step that fails. MakeWeapon is what files the controller, so the checks
// made before and after that call see different results.
class AgentItemRouting : public testing::WeaponWorld {
 protected:
  void SetUp() override {
    WeaponWorld::SetUp();
    row_ = config::ConfigTables::GetEquipmentTable()->GetRow(rifle_->GetConfig()->GetId());
    savedRule_ = row_->GetMotionRuleId();
    // The row belongs to the shared equipment table, so the old rule is kept in savedRule_ and
    // written back in TearDown for later tests.
    row_->SetMotionRuleId(1);  // usable standing
  }
  void TearDown() override {
    row_->SetMotionRuleId(savedRule_);
    // The battle must forget the agent before the base TearDown releases it, or the context would
    // be left pointing at a released agent.
    if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->SetLocalAgent(nullptr);
    WeaponWorld::TearDown();
  }
  void Script(const char* code) { env_.DoString(code, "=loadout"); }

  script::LuaEnv env_;
  // Hides the base fixture's row_, which is the weapon row; in this class the name means the
  // rifle's equipment row.
  config::EquipmentRow* row_ = nullptr;
  int32_t savedRule_ = 0;
};

TEST_F(AgentItemRouting, ScriptsPressALoadoutKeyOnlyWhenItsControllerCanBeUsedNow) {
  // Registers the LocalCharacterAgent functions with the Lua state; the scripts below call them by
  // that name.
  LocalCharacterAgent::OpenScripts(env_.State());
  battle::InputState& in = Input();
  Script("LocalCharacterAgent.RequestSelectLoadout1() LocalCharacterAgent.RequestSelectLoadout2()");
  EXPECT_FALSE(in.PrimarySlotRequest || in.AlternateSlotRequest) << "no local agent in the battle";

  battle::ActiveBattle::GetContext()->SetLocalAgent(agent_);
  WeaponController& rifle = MakeWeapon();
  ASSERT_TRUE(rifle.CanUseNow());
  // One controller sits in both slots, so a single blocked state refuses both keys, and the flags
  // can differ only by which key was pressed.
  agent_->SetPrimarySlotController(&rifle);
  agent_->SetAlternateSlotController(&rifle);
  c_->SetBlockedState(1);
  Script("LocalCharacterAgent.RequestSelectLoadout1() LocalCharacterAgent.RequestSelectLoadout2()");
  EXPECT_FALSE(in.PrimarySlotRequest || in.AlternateSlotRequest) << "refused while the controller cannot be used";
  c_->SetBlockedState(0);
  // The second key goes first, while both flags are still clear, so a press that also raised the
  // primary flag would show.
  Script("LocalCharacterAgent.RequestSelectLoadout2()");
  EXPECT_FALSE(in.PrimarySlotRequest);
  EXPECT_TRUE(in.AlternateSlotRequest);
  Script("LocalCharacterAgent.RequestSelectLoadout1()");
  EXPECT_TRUE(in.PrimarySlotRequest);
}

TEST_F(AgentItemRouting, AnItemWindowFollowsTheItemRowToItsControllerAndEachMissingStepGivesZero) {
  const auto saved = config::ConfigTables::GetConfigTable77();
  auto table = std::make_shared<config::ConfigTable77>();
  // 9001 leads to the rifle, 9002 to an equipment id without a row, and 9003, asked for below, is
  // in no row at all, so each lookup step can fail by itself.
  std::vector<config::ConfigRow77> rows(2);
  rows[0].SetId(9001);
  rows[0].SetEquipmentId(rifle_->GetConfig()->GetId());
  rows[1].SetId(9002);
  rows[1].SetEquipmentId(-77);  // no equipment row
  table->SetRows(std::move(rows));
  config::ConfigTables::SetConfigTable77(table);

  kestrel::testing::LogCapture log;
  const auto slot = static_cast<uint16_t>(LocalCharacterAgent::GetItemSlotId(rifle_->GetConfig()->GetId()));
  ASSERT_EQ(agent_->FindController(slot), nullptr) << "the agent starts without the rifle's controller";
  EXPECT_EQ(agent_->SetItemWindow(false, 9001, 2, 5), engine::Vector2()) << "no controller yet";
  EXPECT_EQ(log.Count("no window"), 1u) << log.Dump();
  EquipmentController* controller = &MakeWeapon();  // files itself under its item
  ASSERT_EQ(agent_->FindController(slot), controller);
  // Drops the "no window" line logged above, so the counts below belong to the next two calls.
  log.Clear();
  EXPECT_EQ(agent_->SetItemWindow(false, 9003, 2, 5), engine::Vector2());
  EXPECT_EQ(agent_->SetItemWindow(true, 9002, 2, 5), engine::Vector2());
  EXPECT_EQ(log.Count("character item 9003 has no row"), 1u) << log.Dump();
  EXPECT_EQ(log.Count("character item 9002: equipment -77 has no row"), 1u) << log.Dump();
  EquipmentController& rifle = *controller;

  const float now = CharacterCommander::GetNow();
  static_cast<battle::IBattleAgent*>(agent_)->SetItemWindowA(9001, 2, 5);  // as the battle message calls it
  // A copy, not a reference, so the last check can tell whether setting window B changed window A.
  const engine::Vector2 a = rifle.GetWindowARef();
  // The window starts at now + second argument - first argument and ends at now + second: 2 and 5
  // give now + 3 and now + 5. For the other window, 1 and 0 give a start of now - 1.
  EXPECT_FLOAT_EQ(a.x, now + 3);
  EXPECT_FLOAT_EQ(a.y, now + 5);
  const engine::Vector2 b = agent_->SetItemWindow(true, 9001, 1, 0);
  EXPECT_FLOAT_EQ(b.x, now - 1);
  EXPECT_EQ(rifle.GetWindowBRef(), b);
  EXPECT_EQ(rifle.GetWindowARef(), a) << "the other window stays";
  // The table is reached through a static setter, so the saved one has to go back or later tests
  // would look items up in these two rows.
  config::ConfigTables::SetConfigTable77(saved);
}

TEST_F(AgentItemRouting, TheSlotControllersAreTheLoadoutItemsControllersOnceCached) {
  EquipmentController* filed = &MakeWeapon();  // files itself under its item
  EXPECT_EQ(agent_->GetSlotControllerFor(rifle_), filed);
  // No item means no controller: the lookup answers null and does not fail.
  EXPECT_EQ(agent_->GetSlotControllerFor(nullptr), nullptr);
  agent_->CacheSlotControllers();
  EXPECT_EQ(agent_->GetPrimarySlotController(), filed);
  EXPECT_FALSE(agent_->GetPendingSwitch()) << "an ordinary item is its own effective item";
}

}  // namespace
}  // namespace kestrel::character
