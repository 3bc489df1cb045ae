// The standard battle mode's hooks: its session, the mode view refreshed at
// the start and the result views closed at the end.

#include <gtest/gtest.h>

#include <any>
#include <memory>

#include "battle/BattleContext.h"
#include "battle/modes/StandardBattleMode.h"
#include "battle/session/BattleSession.h"
#include "config/tables/battle_tables.gen.h"
#include "support/ViewStage.h"
#include "ui/BaseView.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"

namespace kestrel::battle {
namespace {

// Keeps the arguments of the latest message only; an earlier one is overwritten.
class ModeView : public ui::BaseView {
 public:
  void OnMessage(ui::BaseView*, const ui::ViewArgs& args) override { received = args; }
  ui::ViewArgs received;
};
// Each N gives a separate type, so every result id can be bound to a view class of its own.
template <int N>
class ResultView : public ui::BaseView {};
class SceneView : public ui::BaseView {};

TEST(StandardBattleModeTest, TheStartRefreshesTheModeViewAndTheEndClosesTheResultViews) {
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  kestrel::testing::ViewStage stage;
  // The type map is shared by the process, so it is emptied before the bindings and again at the
  // end.
  ui::ViewTypeMap::Clear();
  ui::ViewTypeMap::Bind<ModeView>(StandardBattleMode::kModeView);
  ui::ViewTypeMap::Bind<ResultView<0>>(StandardBattleMode::kResultViews[0]);
  ui::ViewTypeMap::Bind<ResultView<1>>(StandardBattleMode::kResultViews[1]);
  ui::ViewTypeMap::Bind<ResultView<2>>(StandardBattleMode::kResultViews[2]);
  views.RegisterView<ModeView>("Mode");
  views.RegisterView<ResultView<0>>("R0");
  views.RegisterView<ResultView<1>>("R1");
  views.RegisterView<ResultView<2>>("R2");
  // Bound and registered but left out of the opening loop, so its being visible later can only
  // come from the start of the battle.
  ui::ViewTypeMap::Bind<SceneView>(BattleSession::kSceneView);
  views.RegisterView<SceneView>("Scene");
  ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&views));
  // The closing check loops over kResultViews and proves something only for ids opened here, so a
  // change to that list needs a change to these numbers.
  for (int id : {StandardBattleMode::kModeView, 42, 44, 45}) ui::ViewCommands::Open(id, 0, std::any());

  BattleContext context;
  StandardBattleMode mode;
  std::unique_ptr<BattleSession> session = mode.CreateSession(&context);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->GetContext(), &context);
  StandardBattleMode::ViewValue() = [] { return 7; };
  EXPECT_FALSE(mode.OnBattleStart(session.get()));  // no mode row: reported, the view still refreshed
  auto* view = views.GetView<ModeView>();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->received.size(), 2u);
  EXPECT_TRUE(std::any_cast<bool>(view->received[0]));
  // any_cast needs the exact stored type, so this also fixes the value as an int32_t.
  EXPECT_EQ(std::any_cast<int32_t>(view->received[1]), 7);
  // The start announces the scene: without a scene text row its picture view opens.
  EXPECT_TRUE(ui::ViewCommands::IsVisible(BattleSession::kSceneView));

  mode.OnBattleEnd();
  for (int id : StandardBattleMode::kResultViews) EXPECT_FALSE(ui::ViewCommands::IsVisible(id)) << id;
  // The end closes the result views alone; the mode view stays open.
  EXPECT_TRUE(ui::ViewCommands::IsVisible(StandardBattleMode::kModeView));
  EXPECT_EQ(mode.GetQueryA(), 0);
  EXPECT_EQ(mode.GetQueryB(), 0);

  // Reset does not zero both counters: the first returns to 0 and the second to 1. The 5 makes the
  // reset of the first visible.
  SharedCounterPair::first = 5;
  SharedCounterPair::Reset();
  EXPECT_EQ(SharedCounterPair::first, 0);
  EXPECT_EQ(SharedCounterPair::second, 1);

  // The hook is static and would otherwise stay in force for later tests.
  StandardBattleMode::ViewValue() = nullptr;
  views.CloseAll(nullptr);
  ui::ViewCommands::SetTarget(nullptr);
  ui::ViewTypeMap::Clear();
}

// The row and context are held by address, so both are declared before the session and outlive it.
TEST(StandardBattleModeTest, TheBaseSessionClassIsMadeByTheStandardModeWhichItKeeps) {
  config::BattleModeRow row;
  row.SetColumn3("Battle");
  BattleContext context;
  std::unique_ptr<BattleSession> session = BattleSession::Create(&row, &context);
  ASSERT_TRUE(session);
  EXPECT_NE(dynamic_cast<StandardBattleMode*>(session->GetMode()), nullptr);
  EXPECT_EQ(session->GetBattleModeRow(), &row);
  // A session made without the registry has no mode: its start and release run no mode hooks.
  BattleSession plain(&context);
  EXPECT_EQ(plain.GetMode(), nullptr);
}

}  // namespace
}  // namespace kestrel::battle
