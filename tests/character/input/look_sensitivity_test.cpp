// The look-pad drag as a turn: the sensitivity blend by kind and weapon mode,
// the screen-height scale, the linear gain, and the accelerated gain's
// smoothed speed with its resets, shared state and early returns.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/input/LookSensitivity.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "render/quality/QualityManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::character {
namespace {

using engine::Vector2;

/// A 1000-pixel-high screen, 0.02 s frames, the player's pairs below, a drag of (10, 0) pixels.
class LookSensitivityTest : public ::testing::Test {
 protected:
  LookSensitivityTest() {
    engine::Screen::SetResolution(2000, 1000);
    render::QualityManager::GetInstance().SetFrameInterval(0.02f);
    player.base = {1, 1};
    player.modeZero = {3, 5};
    player.modeOne = {7, 9};
    player.zoomedBase = {11, 13};
    player.zoomedModeZero = {15, 17};
    player.zoomedModeOne = {19, 21};
    player.kindOne = {2, 4};
    player.kindTwo = {6, 8};
    LookSensitivity::SetPlayerSource([this] { return &player; });
    LookSensitivity::ResetSpeedState();
    Drag({10, 0});
  }
  ~LookSensitivityTest() override {
    engine::Screen::SetResolution(screenWidth, screenHeight);
    render::QualityManager::GetInstance().SetFrameInterval(frameInterval);
    LookSensitivity::SetPlayerSource(nullptr);
    LookSensitivity::ResetSpeedState();
    battle::InputState::GetInstance().ResetAll();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot);
  }
  /// Drag-pan settings: the curve mode and further fields.
  void Pan(int mode, const std::string& more = "") {
    dir.Write("settings/BattleSettings.asset",
              R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {"DragPanSettings":)"
              R"( {"Mode": )" + std::to_string(mode) + more + "}}}");
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(dir.path());
  }
  void Drag(Vector2 pixels) { battle::InputState::GetInstance().TouchDelta = pixels; }

  int screenWidth = engine::Screen::width(), screenHeight = engine::Screen::height();
  float frameInterval = render::QualityManager::GetInstance().GetFrameInterval();
  std::string previousRoot = engine::Resources::Root();
  kestrel::testing::TempDir dir;
  LookSensitivity::Player player;
};

TEST_F(LookSensitivityTest, TheLinearGainScalesTheDragByScreenHeightAndTheBlendedSensitivity) {
  Pan(1, R"(, "PlanASpeed": 0.5, "PlanACompanion": 0.25)");
  Drag({10, 20});
  struct Case {
    int kind, mode;
    float blend;
    Vector2 want;
    bool zoomed = false;
  } cases[] = {
      {0, 0, 0, {1 * 0.005f, 1 * 0.005f}},       // the base whatever the multipliers
      {0, 0, 1, {3 * 2 * 0.005f, 5 * 0.005f}},   // target x multiplier (2, 1)
      {0, 1, 5, {7 * 2 * 0.005f, 9 * 0.005f}},   // above 1 counts as 1
      {1, 2, 0, {2 * 0.005f, 4 * 0.005f}},       // kind 1 ignores the weapon mode
      {2, 0, 0, {6 * 0.005f, 8 * 0.005f}},
      {3, 0, 0, {0, 0}},
      {0, 0, 0, {11 * 0.005f, 13 * 0.005f}, true},          // the zoomed base
      {0, 0, 1, {15 * 2 * 0.005f, 17 * 0.005f}, true},      // the zoomed targets by weapon mode
      {0, 1, 0.5f, {(11 + (19 * 2 - 11) * 0.5f) * 0.005f, (13 + (21 - 13) * 0.5f) * 0.005f}, true},
      {1, 0, 0, {2 * 0.005f, 4 * 0.005f}, true},             // kind 1 is never zoomed
  };
  for (const Case& c : cases) {
    const Vector2 d = LookSensitivity::ComputeLookDelta(c.kind, c.mode, 2, 1, c.blend, c.zoomed);
    EXPECT_NEAR(d.x, c.want.x, 1e-6f) << c.kind << " " << c.mode << " " << c.blend << " " << c.zoomed;
    EXPECT_NEAR(d.y, c.want.y, 1e-6f) << c.kind << " " << c.mode << " " << c.blend << " " << c.zoomed;
  }
  {
    kestrel::testing::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
      const Vector2 d = LookSensitivity::ComputeLookDelta(0, 2, 2, 1, 1);
      EXPECT_NEAR(d.x, 3 * 2 * 0.005f, 1e-6f) << "a bad weapon mode counts as mode 0";
    }
    EXPECT_EQ(log.Count(engine::LogType::Error, "weapon mode 2"), 1u) << "told once, not every frame";
  }
  engine::Screen::SetResolution(2000, 2000);
  EXPECT_NEAR(LookSensitivity::ComputeLookDelta(2, 0, 1, 1, 0).x, 6 * 0.0025f, 1e-6f) << "twice as high, half";
  // The battle session's look switch: off turns nothing, whatever the kind; without a session it is on.
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
  battle::ActiveBattle::GetSession()->SetLookInputEnabled(false);
  EXPECT_EQ(LookSensitivity::ComputeLookDelta(2, 0, 1, 1, 0), Vector2());
  battle::ActiveBattle::GetSession()->SetLookInputEnabled(true);
  EXPECT_NE(LookSensitivity::ComputeLookDelta(2, 0, 1, 1, 0), Vector2());
  battle::ActiveBattle::Clear();
  EXPECT_EQ(LookSensitivity::GetSpeedState(), (std::array<float, 3>{0, 0, 0})) << "the linear path keeps no state";
}

TEST_F(LookSensitivityTest, TheAcceleratedGainSmoothsTheSpeedAndResetsOnAJump) {
  // Low and high: slope 1, gains 1, factor between 0 and 1000; smoothing 10 a second; no reset flags.
  Pan(2, R"(, "Smoothing": 10, "PlanB": [1, 1, 1, 0, 1000, 1, 1, 1, 0, 1000, 3], "ZeroSpeed": 0.01,)"
         R"( "ChangeFactor": 3, "MinChange": 0.05, "StartMarksDirty": false, "StopMarksDirty": false,)"
         R"( "SmoothingOff": false)");
  // A drag of 10 pixels on 1000 in 0.02 s: 0.5 screen heights a second.
  LookSensitivity::ComputeLookDelta(1, 0, 1, 1, 0);
  EXPECT_FLOAT_EQ(LookSensitivity::GetSpeedState()[0], 0.5f) << "the first drag is a jump from rest";
  Drag({20, 0});  // 1.0: twice, below the jump ratio
  LookSensitivity::ComputeLookDelta(1, 0, 1, 1, 0);
  EXPECT_NEAR(LookSensitivity::GetSpeedState()[0], 0.5f + 0.5f * 0.2f, 1e-5f) << "a fifth of the way per frame";
  const Vector2 d = LookSensitivity::ComputeLookDelta(1, 0, 1, 1, 0);
  const float s = LookSensitivity::GetSpeedState()[0];
  EXPECT_NEAR(d.x, 2 * s * 0.02f * s, 1e-5f) << "kind 1's x pair times the speed step times the factor";
  Drag({200, 0});  // tenfold
  LookSensitivity::ComputeLookDelta(1, 0, 1, 1, 0);
  EXPECT_FLOAT_EQ(LookSensitivity::GetSpeedState()[0], 10.0f) << "a sudden tenfold drag resets";

  const auto before = LookSensitivity::GetSpeedState();
  Drag({});
  EXPECT_EQ(LookSensitivity::ComputeLookDelta(1, 0, 1, 1, 0), Vector2()) << "no drag";
  Drag({20, 0});
  Pan(3);
  EXPECT_EQ(LookSensitivity::ComputeLookDelta(0, 0, 1, 1, 0), Vector2()) << "the look in curve mode 3";
  EXPECT_EQ(LookSensitivity::GetSpeedState(), before) << "early returns keep the state";
  render::QualityManager::GetInstance().SetFrameInterval(0);
  EXPECT_EQ(LookSensitivity::ComputeLookDelta(1, 0, 1, 1, 0), Vector2()) << "no speed without a frame interval";
  EXPECT_EQ(LookSensitivity::GetSpeedState(), before) << "and the state waits";
  render::QualityManager::GetInstance().SetFrameInterval(0.02f);
  EXPECT_NE(LookSensitivity::ComputeLookDelta(1, 0, 1, 1, 0), Vector2()) << "kind 1 accelerates in mode 3";
}

}  // namespace
}  // namespace kestrel::character
