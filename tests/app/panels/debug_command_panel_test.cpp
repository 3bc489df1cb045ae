/*
 * Presses the rows of the debug command panel by number and checks the effect on the state each
 * one drives: the canvas, a marker file, the log console, the trace switch and the room flow
 * counters. The fixture builds the panel in a temporary data folder, and much of what the presses
 * change is static. The destructor therefore puts shared switches back, and the tests themselves
 * undo the rest by pressing a toggle twice or resetting the console.
 */
#include "app/panels/DebugCommandPanel.h"

#include <gtest/gtest.h>

#include "battle/match/RoomFlowDebug.h"
#include "core/LogConsole.h"
#include "engine/Application.h"
#include "engine/EngineFixture.h"
#include "engine/ui/Canvas.h"
#include "session/UpdateFlowMarker.h"
#include "support/TempDir.h"
#include "support/ViewStage.h"

namespace kestrel::app {
namespace {

class DebugCommandPanelTest : public engine::testing::EngineTest {
 protected:
  // The tab panel is attached under its expected name before the command panel is added, and one
  // frame runs before a test body uses either. The data path is set first, so that files written
  // by commands land in the temporary folder.
  DebugCommandPanelTest() {
    engine::ApplicationSettings settings;
    settings.persistentDataPath = dir.path();
    engine::Application::Configure(settings);
    auto go = engine::GameObject::Create("Debug");
    auto tabs = engine::GameObject::Create(DebugCommandPanel::kTabPanelPath);
    tabs->transform()->SetParent(go->transform(), false);
    tabs->AddComponent<util::DebugTabPanel>();
    panel = go->AddComponent<DebugCommandPanel>();
    Frame();
  }
  ~DebugCommandPanelTest() override {
    engine::Application::Configure({});
    battle::RoomFlowDebug::Reset();
    session::ServerDataTrace::SetEnabled(false);
    DebugCommandPanel::SetInterfaceShown(true);
  }
  // Numbers start at 1, list indices at 0: Press(5) presses index 4. A number of 0 would wrap
  // round to a huge index.
  void Press(int number) { panel->GetTabPanel()->Press(static_cast<size_t>(number - 1)); }

  kestrel::testing::TempDir dir;
  kestrel::testing::ViewStage stage;
  engine::Ref<DebugCommandPanel> panel;
};

TEST_F(DebugCommandPanelTest, ToggleCommandsPressedTwiceLeaveThingsAsTheyWere) {
  ASSERT_NE(panel->GetTabPanel(), nullptr);
  ASSERT_EQ(panel->GetTabPanel()->GetButtons().size(), static_cast<size_t>(DebugCommandPanel::kButtonCount));
  EXPECT_FALSE(panel->GetTabPanel()->GetButtons().back().action) << "the last row has no action";
  engine::Ref<engine::Canvas> canvas = stage.root->GetCanvas();
  ASSERT_TRUE(canvas);

  Press(5);
  EXPECT_EQ(canvas->targetDisplay, 1);
  Press(5);
  EXPECT_EQ(canvas->targetDisplay, 0);

  Press(6);
  EXPECT_FALSE(DebugCommandPanel::InterfaceShown());
  EXPECT_FALSE(canvas->gameObject()->activeSelf());
  Press(6);
  EXPECT_TRUE(canvas->gameObject()->activeSelf());

  // The marker must be absent at first, or the two presses would be seen in the opposite order.
  ASSERT_FALSE(session::UpdateFlowMarker::Exists());
  Press(8);
  EXPECT_TRUE(session::UpdateFlowMarker::Exists());
  Press(8);
  EXPECT_FALSE(session::UpdateFlowMarker::Exists());
}

TEST_F(DebugCommandPanelTest, OneWayCommandsReachTheirTargets) {
  LogConsole::ResetForTests();
  Press(7);  // no console yet: nothing to hide
  auto console = engine::GameObject::Create("Console");
  for (const char* part : {LogConsole::kCommonPart, LogConsole::kCompactPart, LogConsole::kExpandedPart}) {
    engine::GameObject::Create(part)->transform()->SetParent(console->transform(), false);
  }
  // The lambda holds its own reference to the console object, so the loader can hand it out
  // whenever it is called.
  LogConsole::SetPrefabLoader([console](std::string_view) { return engine::Ref<engine::Object>(console); });
  LogConsole::Show();
  ASSERT_FALSE(LogConsole::IsHidden());
  Press(7);
  EXPECT_TRUE(LogConsole::IsHidden());
  LogConsole::ResetForTests();
  Press(9);
  Press(9);
  EXPECT_TRUE(session::ServerDataTrace::Enabled()) << "never switched off here";
  Press(12);
  Press(13);
  Press(13);
  // Rows 12 and 13 feed separate counters, 1 and 11. One press against two shows that each press
  // counts once and that the counters don't mix.
  EXPECT_EQ(battle::RoomFlowDebug::Count(1), 1);
  EXPECT_EQ(battle::RoomFlowDebug::Count(11), 2);
  Press(10);  // without a battle sender: nothing
  Press(18);
}

}  // namespace
}  // namespace kestrel::app
