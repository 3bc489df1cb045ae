// The replay views as the scripts open them by id, from the sample prefabs,
// through the real VM: the records they are given, their end on the scripts'
// own test, a failing test counting as over, and the neutral answers outside
// a battle.

#include <gtest/gtest.h>

#include <string>

#include "app/boot/ReplayViewsBinding.h"
#include "engine/EngineFixture.h"
#include "engine/ui/UiComponents.h"
#include "render/ReplayTracking.h"
#include "script/LuaHost.h"
#include "support/LogCapture.h"
#include "support/SamplePrefab.h"
#include "support/ViewStage.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "ui/battle/ReplayViews.h"

namespace kestrel::app {
namespace {

constexpr int kImageView = 20;
constexpr int kTrackView = 21;
// The view the image view refreshes with the replay's info as it is made.
constexpr int kInfoView = ui::ReplayImageView::kInfoViewId;
// An empty view is enough here, since the tests read nothing from it; it is bound to its id but
// not registered with the manager.
class InfoView final : public ui::BaseView {};

class ReplayViewsBindingTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    engine::RegisterUiComponents();
    // Init hands back a routine that runs in steps. It is advanced once here because the next line
    // already needs the VM's state.
    script::LuaHost::GetInstance().Init()->MoveNext();
    OpenReplayViewsBinding(script::LuaHost::GetInstance().State());
    ui::ViewTypeMap::Clear();
    ui::ViewTypeMap::Bind<ui::ReplayImageView>(kImageView);
    ui::ViewTypeMap::Bind<ui::ReplayTrackView>(kTrackView);
    ui::ViewTypeMap::Bind<InfoView>(kInfoView);
    // The manager is a singleton and TearDown closes views without unregistering their types, so
    // the second test finds both types known and skips these calls.
    if (!views.IsViewType(typeid(ui::ReplayImageView)))
      views.RegisterView<ui::ReplayImageView>(ui::ReplayImageView::kPrefabName);
    if (!views.IsViewType(typeid(ui::ReplayTrackView)))
      views.RegisterView<ui::ReplayTrackView>(ui::ReplayTrackView::kPrefabName);
    ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&views));
  }
  void TearDown() override {
    // An open view was handed a script function as its end test, so the views close first, while
    // the VM that owns the function still exists.
    views.CloseAll(nullptr);
    ui::ViewCommands::SetTarget(nullptr);
    ui::ViewTypeMap::Clear();
    script::LuaHost::GetInstance().Release();
  }
  script::LuaArgs Run(const std::string& code) { return script::LuaHost::GetInstance().DoString(code, "=test"); }
  // One frame of the interface: the views' per-frame hooks.
  void Step() {
    Frame();
    views.EarlyUpdate();
    views.LateUpdate();
  }

  ui::ViewManager& views = ui::ViewManager::GetInstance();
  ::kestrel::testing::ViewStage stage{{0, 4}, [](const std::string& path) {
                                        // Keeps the part after the last slash: 'a/b/View' gives
                                        // 'View'. Without a slash rfind returns npos, npos + 1
                                        // wraps to 0, and the whole path is used.
                                        return ::kestrel::testing::SampleViewPrefab(path.substr(path.rfind('/') + 1));
                                      }};
};

TEST_F(ReplayViewsBindingTest, OutsideABattleNoReplayIsOnTheScreenAndNobodyIsFollowed) {
  script::LuaArgs r = Run("return BattleReplay.IsOnScreen(), BattleReplay.GetMode(), BattleReplay.GetKiller(), "
                          "BattleReplay.GetKillerName(), BattleReplay.DescribeImageView()");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_FALSE(r[0].AsBoolean());
  EXPECT_EQ(r[1].AsInteger(), 0);
  EXPECT_EQ(r[2].AsInteger(), 0);
  EXPECT_EQ(r[3].AsString(), "");
  EXPECT_EQ(r[4].AsString(), "") << "no image view is open";
}

TEST_F(ReplayViewsBindingTest, TheImageViewShowsTheTitleAndClosesOnceTheScriptsSayTheReplayIsOver) {
  // `over` is a global of the VM, and the function reads it at each call, so a later chunk can end
  // the replay by changing it.
  Run("over = false; BattleReplay.OpenImageView(4, 'Killed by Wren', 5, function() return over end)");
  auto* view = views.GetView<ui::ReplayImageView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetLayer(), 4);
  EXPECT_EQ(view->title()->text(), "Killed by Wren");
  EXPECT_FALSE(view->image()->gameObject()->activeSelf()) << "no texture, no image";
  Step();
  EXPECT_EQ(Run("return BattleReplay.DescribeImageView()")[0].AsString(), "'Killed by Wren', the player's card shown, the killer's picture hidden")
      << "outside a battle there is nobody to take a picture of";
  EXPECT_TRUE(ui::ViewCommands::IsVisible(kImageView));
  Run("over = true");
  // The view can be gone after this step, so `view` must not be used again; the manager is asked
  // instead.
  Step();
  EXPECT_EQ(views.GetView<ui::ReplayImageView>(), nullptr) << "closed itself by its id";
}

TEST_F(ReplayViewsBindingTest, AFailingEndTestIsLoggedOnceAndEndsTheView) {
  ::kestrel::testing::LogCapture log;
  // The count goes up before the error is raised, so `calls` counts attempts, including those that
  // fail.
  Run("calls = 0; BattleReplay.OpenTrackView(4, 12.5, 6, 1, -16.25, 1.5, "
      "function() calls = calls + 1; error('no replay here') end)");
  auto* view = views.GetView<ui::ReplayTrackView>();
  ASSERT_NE(view, nullptr);
  EXPECT_FLOAT_EQ(view->tracker()->GetFirst(), 6.0f);
  EXPECT_FLOAT_EQ(view->marker()->GetFirst(), -16.25f);
  EXPECT_FLOAT_EQ(view->marker()->GetSecond(), 1.5f);
  // Three frames give the view three chances to call the function; a count of 1 shows that it
  // stopped after the first failure.
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(Run("return calls")[0].AsInteger(), 1) << "a failed test is not asked again";
  // Unlike the image view, the ended track view is still read through its pointer: done, tracker
  // stopped, marker finished and skip button hidden.
  EXPECT_TRUE(view->IsDone());
  EXPECT_FALSE(view->tracker()->IsRunning());
  EXPECT_TRUE(view->marker()->IsFinished());
  EXPECT_FALSE(view->skip()->gameObject()->activeSelf());
  EXPECT_EQ(log.Count("the replay track view's end test failed"), 1u) << log.Dump();
  EXPECT_NE(Run("return BattleReplay.DescribeTrackView()")[0].AsString().find("stopped"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::app
