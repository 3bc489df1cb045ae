/*
 * Drives the quality manager singleton through device start-up, option changes and the lobby,
 * battle and preview steps, then reads the results back from the engine's global settings. A test
 * fakes a graphics device name, runs Init to its end, calls a step and compares exact numbers. The
 * device tier picks the option when no valid one is saved; option and tier together pick the
 * preset, which supplies values such as frame rate, shader LOD and shader keyword. Manager,
 * preferences, screen and shader globals are shared state, so the fixture resets them before each
 * test.
 */
#include "render/quality/QualityManager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Application.h"
#include "engine/Material.h"
#include "engine/PlayerPrefs.h"
#include "engine/QualitySettings.h"
#include "engine/Screen.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "render/SceneCaptureRig.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::render {
namespace {

using engine::QualitySettings;
using engine::Screen;
using engine::Shader;

// The graphics name is the one device property these tests vary, so the four strings stand for the
// four tiers. With nothing saved, tier 3 starts on option 3, tier 2 on option 2, and so on down to
// 0.
constexpr const char* kTier3 = "Adreno 660";
constexpr const char* kTier2 = "Adreno 540";
constexpr const char* kTier1 = "Adreno 430";
constexpr const char* kTier0 = "Adreno 300";

// SetUp brings the shared state to a known point but does not start the manager; a test calls
// Start itself, after any saved option or screen size it needs. The hook values begin at -1 and
// true, so a reported interval or a rig stage switched off shows up as a change.
class QualityManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ApplicationSettings app;
    app.persistentDataPath = dir.path();
    engine::Application::Configure(app);
    engine::PlayerPrefs::DeleteAll();
    QualitySettings::Reset();
    Shader::ResetGlobals();
    SceneCaptureRig::SetCaptureLevel(1);
    quality().ResetForTests();
    QualityManager::SetGameMainHooks([this](int frames) { interval = frames; }, [this](bool on) { rigStage = on; });
    // Start-up derives the base resolution from the current screen, so the size has to be in place
    // before Start.
    Screen::SetResolution(2688, 1242);
  }
  void TearDown() override {
    // The hooks capture this fixture; they are dropped here so that the singleton does not keep a
    // pointer to a destroyed test.
    QualityManager::SetGameMainHooks(nullptr, nullptr);
    quality().ResetForTests();
    // Start-up sets the fixed step to 0.04, which would otherwise carry over into later tests.
    engine::Time::SetFixedDeltaTime(0.02f);
  }
  static QualityManager& quality() { return QualityManager::GetInstance(); }
  /// Start-up on a device with this graphics name; true when it yielded exactly once.
  static bool Start(const char* deviceName) {
    engine::SystemInfo::SetGraphicsDeviceName(deviceName);
    // Init is a coroutine: the first MoveNext runs to its yield and the second runs the rest, so
    // both are needed before the manager counts as started.
    engine::EnumeratorPtr init = quality().Init();
    const bool yielded = init->MoveNext();
    return yielded && !init->MoveNext();
  }
  static std::pair<int, int> ScreenSize() { return {Screen::width(), Screen::height()}; }

  kestrel::testing::TempDir dir;
  int interval = -1;
  bool rigStage = true;
};

TEST_F(QualityManagerTest, StartUpFixesTheFrameTimingAndYieldsOnce) {
  ASSERT_TRUE(Start(kTier3));
  EXPECT_FLOAT_EQ(engine::Time::fixedDeltaTime(), 0.04f);
  EXPECT_EQ(quality().GetTargetFrameRate(), 60);
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_FLOAT_EQ(quality().GetFrameInterval(), 1.0f / 60.0f);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
  EXPECT_EQ(QualitySettings::vSyncCount(), 0);
  EXPECT_EQ(QualitySettings::particleRaycastBudget(), 8);
  EXPECT_EQ(QualitySettings::asyncUploadBufferSize(), 8);
  EXPECT_FALSE(QualitySettings::softVegetation());
}

TEST_F(QualityManagerTest, FirstStartsTakeTheTiersOption) {
  struct Case {
    const char* device;
    int option, rate, preset, shaderLod;
  };
  // Option and preset are separate numbers: option 3 on tier 3 is preset 6, while options 1 and 0
  // on the two lowest tiers give presets 1 and 0.
  const Case cases[] = {{kTier3, 3, 60, 6, 300}, {kTier1, 1, 30, 1, 200}, {kTier0, 0, 30, 0, 100}};
  for (const Case& c : cases) {
    // The previous case saved its option, and a saved option would win over the next device's
    // tier.
    engine::PlayerPrefs::DeleteAll();
    ASSERT_TRUE(Start(c.device));
    EXPECT_EQ(quality().GetQualityOption(), c.option) << c.device;
    EXPECT_EQ(quality().GetTargetFrameRate(), c.rate) << c.device;
    EXPECT_EQ(quality().GetCurrentPresetIndex(), c.preset) << c.device;
    EXPECT_EQ(Shader::globalMaximumLOD(), c.shaderLod) << c.device;
    EXPECT_EQ(interval, QualityManager::GetPreset(c.preset).PresentationInterval) << c.device;
    engine::PlayerPrefs::Reload();  // saved, not only set
    EXPECT_EQ(engine::PlayerPrefs::GetInt(QualityManager::kOptionKey, -1), c.option) << c.device;
  }
}

TEST_F(QualityManagerTest, ASavedOptionBeatsTheTier) {
  engine::PlayerPrefs::SetInt(QualityManager::kOptionKey, 3);
  ASSERT_TRUE(Start(kTier0));
  EXPECT_EQ(quality().GetQualityOption(), 3) << "also above the tier's own option";
  // The tier still has a say in the preset: option 3 is preset 3 here but preset 6 on tier 3.
  EXPECT_EQ(quality().GetCurrentPresetIndex(), 3);
  EXPECT_EQ(QualitySettings::pixelLightCount(), 3);
}

// Start-up checks the saved number, logs one error and writes the tier's option back, so the
// preference is valid again afterwards. SetQualityOption behaves differently and stores such a
// number as it is.
TEST_F(QualityManagerTest, ADamagedSavedOptionIsReplacedByTheTierAtStartUp) {
  engine::PlayerPrefs::SetInt(QualityManager::kOptionKey, 9);
  kestrel::testing::LogCapture log;
  ASSERT_TRUE(Start(kTier1));
  EXPECT_EQ(quality().GetQualityOption(), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(QualityManager::kOptionKey, -1), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "saved option 9"), 1u) << log.Dump();
}

TEST_F(QualityManagerTest, AnOptionOutsideTheTableIsSavedAndTheSituationStepsUseTheTiers) {
  ASSERT_TRUE(Start(kTier2));  // tier 2: option 2, preset 5
  quality().SetQualityOption(7);
  EXPECT_EQ(quality().GetQualityOption(), 7);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(QualityManager::kOptionKey, -1), 7);
  EXPECT_EQ(quality().GetTargetFrameRate(), 50) << "nothing applied";
  EXPECT_EQ(quality().GetCurrentPresetIndex(), 5);
  // With option 7 stored there is no row to look up, so these steps fall back to the tier's option
  // 2. The final size shows it: 0.9 x 2688 = 2419.2, cut to 2419.
  quality().ApplyBattleSettings();
  quality().RestorePresetQuality();
  quality().ApplyLobbySettings();
  EXPECT_EQ(QualitySettings::maximumLODLevel(), 0);
  EXPECT_EQ(ScreenSize(), (std::pair{2419, 1117}));
}

// Tiers 0 and 1 share one preset for the option and tiers 2 and 3 the other, yet both presets run
// at 50 frames. Preferences are not cleared between devices, which does no harm because the option
// is set explicitly after every start.
TEST_F(QualityManagerTest, OptionTwoGivesPresetTwoOrFiveByTier) {
  const std::pair<const char*, int> cases[] = {{kTier0, 2}, {kTier1, 2}, {kTier2, 5}, {kTier3, 5}};
  for (auto [device, preset] : cases) {
    ASSERT_TRUE(Start(device));
    quality().SetQualityOption(2);
    EXPECT_EQ(quality().GetCurrentPresetIndex(), preset) << device;
    EXPECT_EQ(quality().GetTargetFrameRate(), 50);
  }
}

// Presets 0 and 4 carry the keyword, 5 and 6 do not. Going from 0 to 4 matters most: the old
// keyword must be disabled before the new one is enabled, or the shared keyword would end up off.
TEST_F(QualityManagerTest, ThePresetKeywordFollowsThePreset) {
  ASSERT_TRUE(Start(kTier3));
  EXPECT_FALSE(Shader::IsKeywordEnabled(QualityManager::kPresetKeyword));
  quality().ApplyPreset(0);
  EXPECT_TRUE(Shader::IsKeywordEnabled(QualityManager::kPresetKeyword));
  EXPECT_EQ(quality().GetCurrentKeyword(), QualityManager::kPresetKeyword);
  quality().ApplyPreset(4);  // both have it: off and on again
  EXPECT_TRUE(Shader::IsKeywordEnabled(QualityManager::kPresetKeyword));
  quality().ApplyPreset(5);
  EXPECT_FALSE(Shader::IsKeywordEnabled(QualityManager::kPresetKeyword));
  EXPECT_EQ(quality().GetCurrentKeyword(), "");
}

TEST_F(QualityManagerTest, ResolutionsOfTheWideScreen) {
  // Tier 3: option 3 keeps the screen, option 2 lowers it in the lobby.
  ASSERT_TRUE(Start(kTier3));
  EXPECT_EQ(ScreenSize(), (std::pair{2688, 1242}));
  quality().SetQualityOption(2);
  quality().ApplyLobbySettings();
  EXPECT_EQ(ScreenSize(), (std::pair{2419, 1117}));
  EXPECT_TRUE(Shader::IsKeywordEnabled(QualityManager::kLobbyKeyword));

  // Preset 0 in battle on the full base: 0.6 of 2688.
  quality().SetQualityOption(0);
  quality().ApplyBattleSettings();
  // The short side follows from the already truncated long side: 0.6 x 2688 gives 1612, and 1612 x
  // 1242 / 2688 = 744.8 gives 744. Scaling 1242 directly would give 745.
  EXPECT_EQ(ScreenSize(), (std::pair{1612, 744}));
  EXPECT_FALSE(Shader::IsKeywordEnabled(QualityManager::kLobbyKeyword));

  // Tier 1: base 2150 x 993; option 0 in battle.
  Screen::SetResolution(2688, 1242);
  // The battle step left the screen at 1612 x 744 and option 0 saved, so both are put back before
  // a new device starts. Tier 1 then takes 0.8 of the screen: 2688 becomes 2150.
  engine::PlayerPrefs::DeleteAll();
  ASSERT_TRUE(Start(kTier1));
  EXPECT_EQ(quality().GetBaseLongSide(), 2150);
  EXPECT_EQ(quality().GetBaseShortSide(), 993);
  quality().SetQualityOption(0);
  quality().ApplyBattleSettings();
  EXPECT_EQ(ScreenSize(), (std::pair{1290, 595}));
}

TEST_F(QualityManagerTest, ATierZeroDeviceKeepsItsScreenInTheLobbyAndGetsTheBattleFloor) {
  ASSERT_TRUE(Start(kTier0));
  EXPECT_EQ(quality().GetBaseLongSide(), 1440);
  EXPECT_EQ(quality().GetBaseShortSide(), 665);
  EXPECT_EQ(ScreenSize(), (std::pair{2688, 1242})) << "the base is not above 1440";
  quality().ApplyLobbySettings();
  EXPECT_EQ(ScreenSize(), (std::pair{2688, 1242}));
  quality().ApplyBattleSettings();  // 0.6 x 1440 = 864, raised to 960
  // The raised long side keeps the base's proportions: 960 x 665 / 1440 = 443.3, cut to 443.
  EXPECT_EQ(ScreenSize(), (std::pair{960, 443}));
  EXPECT_EQ(quality().GetReferenceLongSide(), 960);
  quality().ApplyLobbySettings();
  EXPECT_EQ(ScreenSize(), (std::pair{960, 443})) << "back in the lobby nothing is set";
  // The reference side returns to the base although the real screen stays at 960, so the two can
  // differ after a battle.
  EXPECT_EQ(quality().GetReferenceLongSide(), 1440);
}

TEST_F(QualityManagerTest, AnEqualSizeIsNotSetAgainAndLargeScalesKeepTheBase) {
  ASSERT_TRUE(Start(kTier3));
  quality().SetQualityOption(2);
  quality().ApplyLobbySettings();
  // The counter is read after the first lobby step, so it covers that change and would rise only
  // if the second step set the same size again.
  const int changes = Screen::resolutionChangeCount();
  quality().ApplyLobbySettings();
  EXPECT_EQ(Screen::resolutionChangeCount(), changes);
  EXPECT_TRUE(Screen::fullScreen());

  quality().ScaleBaseResolution(1.5f);
  EXPECT_EQ(quality().GetBaseLongSide(), 2688);
  // A small screen on tier 1: 1600 / 1280 is above 1, the base stays.
  Screen::SetResolution(1280, 720);
  ASSERT_TRUE(Start(kTier1));
  EXPECT_EQ(quality().GetBaseLongSide(), 1280);
  EXPECT_EQ(quality().GetBaseShortSide(), 720);
}

TEST_F(QualityManagerTest, BattleSettingsSetTheEngineAndTheMainGame) {
  ASSERT_TRUE(Start(kTier3));  // preset 6: depth effect on
  // Shadows are switched on first because otherwise the Disable below could be a leftover rather
  // than the work of the battle step.
  QualitySettings::SetShadows(engine::ShadowQuality::All);
  quality().ApplyBattleSettings();
  EXPECT_EQ(QualitySettings::shadows(), engine::ShadowQuality::Disable);
  EXPECT_EQ(QualitySettings::blendWeights(), engine::SkinWeights::FourBones);
  EXPECT_FALSE(rigStage);
  EXPECT_EQ(interval, 2);
  EXPECT_FLOAT_EQ(QualitySettings::lodBias(), 1.0f);
  EXPECT_EQ(QualitySettings::maximumLODLevel(), 0);
  EXPECT_EQ(SceneCaptureRig::captureLevel(), 1);
  quality().SetQualityOption(1);  // preset 4: no depth effect
  quality().ApplyBattleSettings();
  // The capture level depends on the preset's depth effect: preset 6 leaves the 1 from SetUp,
  // preset 4 moves it to 3, which does not count as high.
  EXPECT_EQ(SceneCaptureRig::captureLevel(), 3);
  EXPECT_FALSE(SceneCaptureRig::IsHighCaptureLevel());
  EXPECT_EQ(QualitySettings::maximumLODLevel(), 1);
}

TEST_F(QualityManagerTest, ThePreviewRaisesQualityAndTheRestoreReturnsToThePreset) {
  ASSERT_TRUE(Start(kTier1));  // option 1, preset 1
  QualitySettings::SetShadows(engine::ShadowQuality::HardOnly);
  quality().ApplyPreviewQuality();
  EXPECT_EQ(QualitySettings::shadows(), engine::ShadowQuality::HardOnly) << "below option 2 shadows stay";
  EXPECT_EQ(Shader::globalMaximumLOD(), 300);
  EXPECT_EQ(QualitySettings::maximumLODLevel(), 0);
  EXPECT_EQ(QualitySettings::pixelLightCount(), 3);
  // Restoring goes back to the values of preset 1, not to what was set before the preview:
  // HardOnly shadows from above become Disable.
  quality().RestorePresetQuality();
  EXPECT_EQ(QualitySettings::shadows(), engine::ShadowQuality::Disable);
  EXPECT_EQ(Shader::globalMaximumLOD(), 200);
  EXPECT_EQ(QualitySettings::maximumLODLevel(), 1);
  EXPECT_EQ(QualitySettings::pixelLightCount(), 0);

  quality().SetQualityOption(2);
  quality().ApplyPreviewQuality();
  // From option 2 on the preview also raises shadows; the restore had disabled them, so All can
  // only come from this call.
  EXPECT_EQ(QualitySettings::shadows(), engine::ShadowQuality::All);
}

// The link runs one way. Setting the rate recomputes the interval, 1 / 40 = 0.025, but setting the
// interval to 0.5 leaves the rate at 40 instead of turning it into 2.
TEST_F(QualityManagerTest, TheFrameRateSetterLeavesTheOption) {
  ASSERT_TRUE(Start(kTier3));
  quality().SetTargetFrameRate(40);
  EXPECT_EQ(engine::Application::targetFrameRate(), 40);
  EXPECT_FLOAT_EQ(quality().GetFrameInterval(), 0.025f);
  EXPECT_EQ(quality().GetQualityOption(), 3);
  quality().SetFrameInterval(0.5f);
  EXPECT_FLOAT_EQ(quality().GetFrameInterval(), 0.5f);
  EXPECT_EQ(quality().GetTargetFrameRate(), 40);
}

}  // namespace
}  // namespace kestrel::render
