// Another player's board: the linked-device reports replay fixing a board on
// an opening of the scene and breaking it with the linked item.

#include <gtest/gtest.h>

#include "character/RemoteAgentWorld.h"
#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "character/OpeningFake.h"
#include "character/core/Character.h"
#include "character/items/OperableToolController.h"
#include "character/remote/BarricadeRemoteModule.h"
#include "settings/ToolAssets.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// Puts a board with a linked breaker in the place of the world's grenade and files one opening
// with the battle under id 31, the id by which the tests' reports name it.
class RemoteBoards : public testing::RemoteAgentWorld {
 protected:
  void SetUp() override {
    RemoteAgentWorld::SetUp();
    board_ = Replace<BarricadeItem>(grenade_);
    // The fixture owns the breaker; the board is only handed a pointer to it.
    breaker_ = std::make_unique<BarricadeBreakerItem>(board_->GetItemConfigId(), c_.get());
    board_->SetLinkedItem(breaker_.get());
    // The side-A mark falls 0.4 * 0.5 = 0.2 s into the action. Side B is given a much longer time,
    // so an effect timed by the wrong side would come too late for the checks.
    boardConfig_.ActionTimeA = 0.4f;
    boardConfig_.MarkFactorA = 0.5f;
    boardConfig_.ActionTimeB = 2.0f;
    board_->SetAsset(engine::Ref<engine::Object>(&boardConfig_));
    // The break's mark is ValueA times ValueC, here 0.6 * 0.5 = 0.3 s after the report.
    breakerConfig_.ValueA = 0.6f;
    breakerConfig_.ValueC = 0.5f;
    breaker_->SetAsset(engine::Ref<engine::Object>(&breakerConfig_));
    {
      kestrel::testing::LogCapture quiet;  // the linked item shares the board's slot
      module_ = agent_->MakeModule<BarricadeRemoteModule>(*board_);
    }
    opening_.id = 31;
    // Starts above zero so that the break test can see it cleared.
    opening_.stage = 4;
    opening_.point = {0, 1, 2};
    battle::ActiveBattle::GetContext()->AddSceneProp(&opening_);
  }
  void TearDown() override {
    // The battle holds the address of a fixture member, so the opening is taken out while the
    // world is still up.
    battle::ActiveBattle::GetContext()->RemoveSceneProp(&opening_);
    RemoteAgentWorld::TearDown();
  }
  BarricadeItem* board_ = nullptr;
  std::unique_ptr<BarricadeBreakerItem> breaker_;
  settings::ToolAssetC boardConfig_;
  settings::ToolAssetG breakerConfig_;
  BarricadeRemoteModule* module_ = nullptr;
  testing::Opening opening_;
};

TEST_F(RemoteBoards, ThePlaceReportPlaysTheKindsActionAndItsEffectAtTheMark) {
  EXPECT_EQ(agent_->GetLinkedDeviceModule(), module_);
  opening_.kind = 2;
  agent_->LinkedDeviceReport(31, BarricadeRemoteModule::kPlaceReport);
  EXPECT_EQ(board_->GetCounter(), 2) << "the item mode is the kind";
  EXPECT_EQ(c_->GetActionId(), 10);
  // Stops at 0.17 s, just short of the 0.2 s mark; the next run goes on to 0.23 s, just past it.
  Run(0.4f * 0.5f - 0.03f);
  EXPECT_EQ(opening_.effects, 0);
  Run(0.06f);
  EXPECT_EQ(opening_.effects, 1) << "the effect of kinds 2 and 3 at the side-A mark";
  EXPECT_EQ(module_->GetTarget(), &opening_) << "a placement keeps the opening";
}

TEST_F(RemoteBoards, TheBreakReportPlaysAction11AndClearsTheOpeningsStage) {
  agent_->LinkedDeviceReport(31, BarricadeRemoteModule::kBreakReport);
  EXPECT_EQ(c_->GetActionId(), 11);
  Run(0.6f * 0.5f + 0.03f);
  EXPECT_EQ(opening_.stage, 0u);
  EXPECT_TRUE(opening_.record.HasValue);
  EXPECT_EQ(opening_.effects, 1);
  EXPECT_EQ(module_->GetTarget(), nullptr);
  kestrel::testing::LogCapture log;
  // The break has already let go of its opening, so this second completion has no target.
  module_->FinishLinkedOperate();
  EXPECT_EQ(log.Errors(), 1u) << "a completion without an opening says so and does nothing";
}

TEST_F(RemoteBoards, AnUnknownOpeningOrKindReplaysNothing) {
  const uint8_t before = c_->GetActionId();
  agent_->LinkedDeviceReport(99, BarricadeRemoteModule::kPlaceReport);
  EXPECT_EQ(c_->GetActionId(), before);
  // The opening is found this time, but no action goes with kind 6, which costs one error.
  opening_.kind = 6;
  kestrel::testing::LogCapture log;
  agent_->LinkedDeviceReport(31, BarricadeRemoteModule::kPlaceReport);
  EXPECT_EQ(log.Errors(), 1u);
  // Longer than the whole 0.4 s action, so an effect scheduled in spite of the error would have
  // shown by now.
  Run(0.5f);
  EXPECT_EQ(opening_.effects, 0);
  module_->OnSignal(0);
  EXPECT_EQ(board_->GetCounter(), 3);
}

}  // namespace
}  // namespace kestrel::character
