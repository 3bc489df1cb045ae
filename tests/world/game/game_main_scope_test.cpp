// The main game's battle scope outside the battle start: the teardown without
// a battle, the suspended update, areas, the server fallbacks, the result
// entries and the prompt records' context flag.

#include <gtest/gtest.h>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "engine/Material.h"
#include "net/lobby/lobby.gen.h"
#include "settings/ConfigText.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"
#include "world/PhysicsStepper.h"
#include "world/WorldFixture.h"

namespace kestrel::world::testing {
namespace {

// The bounds are inclusive on all six faces, so a point lying exactly on lo or hi counts as
// inside.
struct Area final : IAreaVolume {
  Area(engine::Vector3 lo, engine::Vector3 hi, int32_t row) : lo(lo), hi(hi), row(row) {}
  bool ContainsPoint(engine::Vector3 p) const override {
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  int32_t GetAreaRowId() const override { return row; }
  engine::Vector3 lo, hi;
  int32_t row;
};

// Has no character, so the result entry test also covers an agent whose GetCharacter answers null.
struct Agent final : battle::IBattleAgent {
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return nullptr; }
};

class GameMainScopeTest : public WorldTest {
 protected:
  // The module, the config tables, the text source and the shader globals are reached through
  // static access and outlast a single test, so what the tests set on them is undone here.
  ~GameMainScopeTest() override {
    Main().SetSuspended(false);
    Main().EndBattle();
    Main().SetEndBattleHook(nullptr);
    settings::ConfigText::SetTextSource(nullptr);
    config::ConfigTables::Clear();
    engine::Shader::ResetGlobals();
  }
  static GameMain& Main() { return GameMain::GetInstance(); }
  // Installs a fresh context and session. The context has to come first, because the session is
  // constructed with the pointer that ActiveBattle then returns.
  static battle::BattleContext& Battle() {
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    return *battle::ActiveBattle::GetContext();
  }
};

TEST_F(GameMainScopeTest, EndingWithoutABattleStillReleasesTheBattlesLeftovers) {
  int scopeEnds = 0;
  Main().SetEndBattleHook([&] { ++scopeEnds; });
  // The variable serves purely as an address to register as a holder. Nothing in the test takes it
  // out again, so a count of 0 afterwards is the work of EndBattle.
  int holder = 0;
  PhysicsStepper::GetInstance().AddHolder(&holder);
  Main().GetPlayerTable().Set(4, 1);
  Main().GetSlotOwners().SetOwner(5, 2);
  kestrel::testing::LogCapture capture;
  Main().EndBattle();
  EXPECT_EQ(capture.Errors(), 0u);
  EXPECT_EQ(scopeEnds, 1) << "the battle's assets go";
  EXPECT_EQ(PhysicsStepper::GetInstance().HolderCount(), 0);
  EXPECT_EQ(Main().GetPlayerTable().Count(), 0);
  // Slot 5 was given to owner 2 above. Answering 5 means the map is back to its default, where a
  // slot belongs to its own number.
  EXPECT_EQ(Main().GetSlotOwners().GetOwner(5), 5);
}

TEST_F(GameMainScopeTest, ASuspendedUpdateTouchesNeitherTheMarkersNorTheInput) {
  Battle();
  PositionMarkerPlacer::Settings settings;
  settings.Duration = 1;
  Main().SetMarkerRegistry(std::make_unique<PositionMarkerRegistry>(settings));
  // Marked at time -5 with a duration of 1, the record expires at -4, so the first update that
  // reaches the registry must switch it off.
  Main().GetMarkerRegistry()->AddOrUpdate(3, 0, 0, 0, -5);  // expired already
  battle::InputState::GetInstance().NextViewRequested = true;
  Main().SetSuspended(true);
  Main().Update();
  // The active flag falls when the registry is updated, not when the time passes, so a record that
  // is overdue but still active shows that the suspended update did not get that far.
  EXPECT_TRUE(Main().GetMarkerRegistry()->TryGet(3)->active);
  EXPECT_TRUE(battle::InputState::GetInstance().NextViewRequested);
  Main().SetSuspended(false);
  Main().Update();
  EXPECT_FALSE(Main().GetMarkerRegistry()->TryGet(3)->active);
  EXPECT_FALSE(battle::InputState::GetInstance().NextViewRequested) << "one-frame requests end with the frame";
}

TEST_F(GameMainScopeTest, AnAreaNameIsTheFirstAddedAreaAroundThePoint) {
  auto areas = std::make_shared<config::ConfigTable53>();
  config::ConfigRow53 a, b;
  a.SetId(1);
  a.SetNameTextId(101);
  b.SetId(2);
  b.SetNameTextId(102);
  areas->SetRows({a, b});
  config::ConfigTables::SetConfigTable53(areas);
  settings::ConfigText::SetTextSource([](int32_t id) { return "area " + std::to_string(id); });
  // The two boxes overlap from 5 to 10 on each axis. The area added first uses row 2 and the
  // second row 1, so an answer picked by row order would differ from one picked by order of
  // adding. The point (6, 6, 6) lies in both and gives row 2, text 102; (15, 15, 15) lies in the
  // corner alone and gives text 101.
  Area hall({0, 0, 0}, {10, 10, 10}, 2), corner({5, 5, 5}, {20, 20, 20}, 1);
  Main().AddAreaVolume(&hall);
  Main().AddAreaVolume(&corner);
  Main().AddAreaVolume(&hall);  // listed once
  EXPECT_EQ(GameMain::FindAreaName({6, 6, 6}), "area 102");
  EXPECT_EQ(GameMain::FindAreaName({15, 15, 15}), "area 101");
  EXPECT_EQ(GameMain::FindAreaName({-1, 0, 0}), std::nullopt);
  // One removal is enough although the hall was added twice; a stored duplicate would still answer
  // "area 102" here.
  Main().RemoveAreaVolume(&hall);
  EXPECT_EQ(GameMain::FindAreaName({6, 6, 6}), "area 101");
  // The module was handed the addresses of locals, so both areas are taken out before they go out
  // of scope.
  Main().RemoveAreaVolume(&corner);
}

TEST_F(GameMainScopeTest, TheServerValuesFallBackWithoutAContextAndTheFlagReadsFalse) {
  EXPECT_EQ(Main().GetServerValue(), -1);
  // Without a context the module keeps the value itself. The 3 set later, while a context is held,
  // does not overwrite this 8, which shows again once the context has been released.
  Main().SetServerValue(8);
  EXPECT_EQ(Main().GetServerValue(), 8);
  EXPECT_EQ(Main().GetServerAddress(), "");
  EXPECT_FALSE(Main().IsContextFlagSet());
  battle::BattleContext& context = Battle();
  context.SetServerAddress("10.0.0.2");
  context.SetStateFlag(true);
  Main().SetServerValue(3);
  EXPECT_EQ(Main().GetServerValue(), 3);
  EXPECT_EQ(Main().GetServerAddress(), "10.0.0.2");
  EXPECT_TRUE(Main().IsContextFlagSet());
  Main().ReleaseContext();
  EXPECT_EQ(battle::ActiveBattle::GetContext(), nullptr);
  EXPECT_NE(battle::ActiveBattle::GetSession(), nullptr) << "only the context goes";
  EXPECT_FALSE(Main().IsContextFlagSet()) << "a view asking after the context is gone";
  EXPECT_EQ(Main().GetServerValue(), 8);
}

TEST_F(GameMainScopeTest, ResultEntriesListKnownPlayersAndSkipUidsWithoutAnAgent) {
  battle::BattleContext& context = Battle();
  Agent agent;
  // Uid 500 leads to index 3, and index 3 to the agent. Uid 77 has no index, so it costs one
  // logged error and no entry, while the rest of the list is still handled.
  context.GetIdIndexMap().Add(500, 3);
  context.GetPlayers()[3] = &agent;
  net::LobbyRecord111 message;
  message.SetField0(1);
  message.SetField1(2);
  message.SetField2({500, 77});
  kestrel::testing::LogCapture capture;
  Main().BuildResultEntries(message);
  EXPECT_EQ(capture.Errors(), 1u) << "uid 77 is unknown";
  ASSERT_EQ(Main().GetShowcaseEntries().size(), 1u);
  EXPECT_EQ(Main().GetShowcaseEntries()[0].value, 500);
  ASSERT_TRUE(Main().GetLastResult());
  EXPECT_EQ(Main().GetLastResult()->field1, 2);
  // The keyword is global shader state and would carry over into other tests without the reset in
  // the fixture's destructor.
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled(GameMain::kResultKeyword));
  context.GetPlayers().clear();  // the agent is this test's
}

}  // namespace
}  // namespace kestrel::world::testing
