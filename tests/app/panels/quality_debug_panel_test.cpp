// The quality debug panel: its rows read the switches they name, its buttons
// flip them (the depth mode cycling, the log levels, the presets' rig stage,
// the culling targets shown again, the optional visuals' components), and
// battle-only switches read off and stay untouched without a battle.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/panels/QualityDebugPanel.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/effects/ScreenEffectCompositor.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSessionDebugSwitch.h"
#include "character/MaterialUpdateDebugSwitch.h"
#include "core/Log.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/QualitySettings.h"
#include "engine/Transform.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "render/SceneCaptureRig.h"
#include "render/culling/VisibilityProbe.h"
#include "render/quality/QualityManager.h"
#include "support/FrameDriver.h"
#include "ui/InterfaceDebugSwitch.h"
#include "world/GameMain.h"
#include "world/PhysicsStepper.h"

namespace kestrel::app {
namespace {

using engine::GameObject;
using engine::Ref;

// A culling target that only remembers the last state it was given; its position and renderer list
// are empty.
class Target : public render::ICullingTarget {
 public:
  engine::Vector3 GetCullingPosition() const override { return {}; }
  void SetCulled(bool culled) override { this->culled = culled; }
  std::vector<Ref<engine::Renderer>> GetCullingRenderers() const override { return {}; }
  // Starts out culled, so a false afterwards can only come from a SetCulled(false) call.
  bool culled = true;
};

class QualityDebugPanelTest : public ::testing::Test {
 protected:
  // The static levels are read in the initializer list, before the panel exists, so the destructor
  // restores what was there before the test. Both child panels are attached under their expected
  // names before the quality panel is added, and one frame runs before the test body.
  QualityDebugPanelTest()
      : mode_(render::SceneCaptureRig::captureLevel()), log_(Log::Level()),
        quality_(engine::QualitySettings::GetQualityLevel()), culling_(render::VisibilityProbe::CullingDisabled) {
    driver.NewPlayer();
    Ref<GameObject> root = GameObject::Create("QualityOverlay");
    Ref<GameObject> info = GameObject::Create(QualityDebugPanel::kInfoPanelName);
    info->transform()->SetParent(root->transform());
    info->AddComponent<util::DebugInfoPanel>();
    Ref<GameObject> buttons = GameObject::Create(QualityDebugPanel::kButtonPanelName);
    buttons->transform()->SetParent(root->transform());
    buttons->AddComponent<util::DebugButtonList>();
    panel = root->AddComponent<QualityDebugPanel>();
    driver.Frame();
  }
  ~QualityDebugPanelTest() override {
    render::SceneCaptureRig::SetCaptureLevel(mode_);
    Log::SetLevel(log_);
    engine::QualitySettings::SetQualityLevel(quality_);
    render::VisibilityProbe::CullingDisabled = culling_;
    // The list holds raw pointers to targets that are locals of a test body, so none may be left
    // for the next test.
    render::VisibilityProbe::Targets().clear();
  }
  // Refreshes first, because the row texts are otherwise those of the last refresh. Row and button
  // numbers start at 0 here.
  std::string Row(size_t row) {
    panel->GetInfoPanel()->Refresh();
    return panel->GetInfoPanel()->GetRows().at(row).value;
  }
  void Press(size_t button) { panel->GetButtonPanel()->Press(button); }

  kestrel::testing::FrameDriver driver;
  Ref<QualityDebugPanel> panel;

 private:
  int mode_, log_, quality_;
  bool culling_;
};

TEST_F(QualityDebugPanelTest, EveryFlipButtonChangesTheSwitchItsRowShows) {
  ASSERT_TRUE(panel->GetInfoPanel());
  ASSERT_EQ(panel->GetInfoPanel()->GetRows().size(), 15u);
  ASSERT_EQ(panel->GetButtonPanel()->GetButtons().size(), 16u);
  // Ties a button to the row that shows its switch and to a direct read of that switch; the two
  // indices differ, as with button 13 and row 14. Buttons 0, 4, 9, 10, 14 and 15 aren't plain
  // flips and are pressed in the other tests.
  struct Case {
    size_t button, row;
    std::function<bool()> read;
  } cases[] = {
      {1, 2, [] { return world::PhysicsStepper::GetInstance().IsPaused(); }},
      {2, 3, [] { return world::GameMain::GetInstance().GetDebugSwitch(); }},
      {3, 4, [] { return render::VisibilityProbe::CullingDisabled; }},
      {5, 6, [] { return ui::InterfaceDebugSwitch::Enabled; }},
      {6, 10, [] { return character::MaterialUpdateDebugSwitch::Enabled; }},
      {7, 11, [] { return battle::BattleSessionDebugSwitch::Enabled; }},
      {8, 12, [] { return render::QualityManager::GetPreset(0).RigStageEnabled; }},
      {11, 8, [] { return world::GameMain::GetInstance().GetLocalHelpersEnabled(); }},
      {12, 9, [] { return world::GameMain::GetInstance().GetOptionalVisualsEnabled(); }},
      {13, 14, [] { return net::LobbyConnectionManager::GetInstance().IsBattleRunning(); }},
  };
  // Switches whose set state reads "Off".
  const std::set<size_t> inverted = {2, 4, 10, 14};
  for (const Case& c : cases) {
    const bool before = c.read();
    const std::string text = Row(c.row);
    // An inverted row swaps the words. With culling not disabled, row 4 has before = false and is
    // inverted, so it reads "On"; row 3 with a false switch reads "Off".
    EXPECT_EQ(text, before != (inverted.count(c.row) > 0) ? "On" : "Off") << "row " << c.row;
    Press(c.button);
    EXPECT_NE(c.read(), before) << "button " << c.button;
    EXPECT_NE(Row(c.row), text) << "row " << c.row;
    // The second press restores the switch. The destructor resets only a few of them, so without
    // it the rest would leak into later tests.
    Press(c.button);
    EXPECT_EQ(c.read(), before) << "button " << c.button << " again";
  }
}

TEST_F(QualityDebugPanelTest, TheDepthModeCyclesAndTheLogButtonsToggleAgainstLevelFour) {
  // The starting level fixes the order of the names below: from another level the same cycle would
  // begin at a different name.
  render::SceneCaptureRig::SetCaptureLevel(1);
  const char* names[] = {"Objects off", "Off", "Full", "Lite"};
  for (const char* name : names) {
    Press(0);
    EXPECT_EQ(Row(1), name);
  }
  EXPECT_EQ(render::SceneCaptureRig::captureLevel(), 1) << "four presses come back";

  // Each log button switches between its own level and 4. Button 9 goes 4, 3, 4 and button 10 goes
  // 4, 0, 4, so both pairs of presses end where they began.
  Log::SetLevel(4);
  EXPECT_EQ(Row(13), QualityDebugPanel::kOtherLevel);
  Press(9);
  EXPECT_EQ(Log::Level(), 3);
  EXPECT_EQ(Row(13), QualityDebugPanel::kWarningsLevel);
  Press(9);
  EXPECT_EQ(Log::Level(), 4);
  Press(10);
  EXPECT_EQ(Log::Level(), 0);
  EXPECT_EQ(Row(13), "Off");
  Press(10);
  EXPECT_EQ(Log::Level(), 4);
}

TEST_F(QualityDebugPanelTest, TheQualityRowMarksTheLowestAndHighestLevels) {
  const auto& names = engine::QualitySettings::names();
  engine::QualitySettings::SetQualityLevel(0);
  EXPECT_EQ(Row(0), names[0] + QualityDebugPanel::kLowestMarker);
  // The highest level is the last index, one less than the number of names.
  engine::QualitySettings::SetQualityLevel(static_cast<int>(names.size()) - 1);
  EXPECT_EQ(Row(0), names.back() + QualityDebugPanel::kHighestMarker);
  // Level 2 has to lie between the two ends to show no marker, so this needs at least four quality
  // levels.
  engine::QualitySettings::SetQualityLevel(2);
  EXPECT_EQ(Row(0), names[2]);
  EXPECT_EQ(Row(7), std::to_string(engine::Application::targetFrameRate()));
}

TEST_F(QualityDebugPanelTest, ButtonsReachEveryTargetPresetAndComponentTheyName) {
  // 3: turning culling off shows every registered target.
  render::VisibilityProbe::CullingDisabled = false;
  // Both start culled, and the switch is set to false above, so the press turns culling off and
  // has to reach each of them.
  Target a, b;
  render::VisibilityProbe::Targets() = {&a, &b};
  Press(3);
  EXPECT_FALSE(a.culled);
  EXPECT_FALSE(b.culled);

  // 8: every preset, not only the one the row shows.
  std::vector<bool> before;
  // Taken per preset, since they need not all start with the same value.
  for (int i = 0; i < render::QualityManager::kPresetCount; ++i) before.push_back(render::QualityManager::GetPreset(i).RigStageEnabled);
  Press(8);
  for (int i = 0; i < render::QualityManager::kPresetCount; ++i)
    EXPECT_NE(render::QualityManager::GetPreset(i).RigStageEnabled, before[static_cast<size_t>(i)]) << "preset " << i;
  // Flips the presets back; the fixture's destructor doesn't restore them.
  Press(8);

  // 12: the effect compositors under the battle camera follow the optional visuals.
  Ref<GameObject> camera = GameObject::Create(QualityDebugPanel::kEffectsObject);
  camera->AddComponent<battle::ScreenEffectCamera>();
  Ref<GameObject> child = GameObject::Create("EffectCamera");
  child->transform()->SetParent(camera->transform());
  // The compositor sits on a child of the effects object, so the button has to look below that
  // object and not just on it.
  Ref<battle::ScreenEffectCompositor> compositor = child->AddComponent<battle::ScreenEffectCompositor>();
  world::GameMain& game = world::GameMain::GetInstance();
  // Comparing with the starting value lets the check hold whichever way the switch stands. The
  // second press then leaves it as it was.
  const bool visuals = game.GetOptionalVisualsEnabled();
  Press(12);
  EXPECT_EQ(compositor->enabled(), !visuals);
  Press(12);
  EXPECT_EQ(compositor->enabled(), visuals);

  // 4 without a battle: nothing to flip, the row reads off; 14 and 15 change nothing.
  EXPECT_EQ(Row(5), "Off");
  Press(4);
  Press(14);
  Press(15);
  EXPECT_EQ(Row(5), "Off");
}

TEST_F(QualityDebugPanelTest, ABattleCamerasOcclusionIsShownAndFlipped) {
  // The context is set before the battle begins, and the end of the test undoes the two in reverse
  // order. The checks between are EXPECTs, which don't leave the body on failure, so that cleanup
  // still runs.
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::BattleManager& manager = battle::BattleManager::Begin();
  Ref<GameObject> cameraObject = GameObject::Create("Main");
  manager.mainCamera = cameraObject->AddComponent<engine::Camera>();
  manager.mainCamera->SetUseOcclusionCulling(true);
  // With a battle and a main camera present, row 5 follows the camera's own flag instead of
  // staying "Off".
  EXPECT_EQ(Row(5), "On");
  Press(4);
  EXPECT_FALSE(manager.mainCamera->useOcclusionCulling());
  EXPECT_EQ(Row(5), "Off");
  battle::BattleManager::End();
  battle::ActiveBattle::Clear();
}

}  // namespace
}  // namespace kestrel::app
