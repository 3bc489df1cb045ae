/*
 * Drives the scene flow through whole engine frames and checks which state and scene are current
 * after a switch, when callbacks run, and what entering or leaving a state does to quality
 * settings, interface roots and overlays. The flow is one shared instance, so the fixture
 * configures the boot and releases the flow before each test. A switch to a known id changes the
 * current id at once, while the scene becomes active with a later frame. Two waits are stepped
 * through: the transition runs on game time, the loading hop on real time since startup.
 */
#include "app/boot/SceneFlow.h"

#include <gtest/gtest.h>

#include "app/boot/ClientBoot.h"
#include "engine/EngineFixture.h"
#include "engine/Material.h"
#include "engine/QualitySettings.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "render/quality/QualityManager.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/UIRoot.h"
#include "ui/preview/ModelPreviewModule.h"

namespace kestrel::app {
namespace {

class SceneFlowTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    ClientBoot::RegisterTypes();
    std::string error;
    ASSERT_TRUE(ClientBoot::Configure(kestrel::testing::SourceDir() / "data", error)) << error;
    // The instance outlives a test. After the release it has no state and stands at id 0, which
    // the start state test relies on.
    flow().Release();
  }
  static SceneFlow& flow() { return SceneFlow::GetInstance(); }
  /// One engine frame with the flow's module update, as the launcher runs it.
  void Step(double seconds) {
    // The frame moves the clock before the flow looks at it, so a deadline reached by this step is
    // acted on within the same step.
    Frame(seconds);
    flow().Update();
  }
  static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name(); }
  int calls = 0;
  SceneCallback Counter() {
    return [this] { ++calls; };
  }
};

TEST_F(SceneFlowTest, TheLobbyIsEnteredAtOnceAndItsCallbackRunsBeforeTheSceneLoads) {
  engine::GameObject::Create(ui::ModelPreviewModule::kPreviewParentName);
  ui::ModelPreviewModule::GetInstance().CreateSceneRoot(0);
  // The handle tests false once its object is destroyed. Asserting it here gives the later
  // EXPECT_FALSE its meaning.
  engine::Ref<engine::GameObject> previewRoot = ui::ModelPreviewModule::GetInstance().GetSceneRoot();
  ASSERT_TRUE(previewRoot);
  flow().SwitchTo(SceneFlow::kLobby, Counter());
  EXPECT_EQ(calls, 1) << "invoked in the same call";
  EXPECT_EQ(flow().current(), SceneFlow::kLobby);
  EXPECT_TRUE(SceneFlow::IsLobby());
  EXPECT_FALSE(previewRoot) << "entering the lobby directly destroys the preview background";
  EXPECT_TRUE(engine::Shader::IsKeywordEnabled(render::QualityManager::kLobbyKeyword)) << "the lobby's settings apply";
  Step(0.02);
  EXPECT_EQ(ActiveScene(), LobbyState::SceneName());

  // Already there: only the callback, nothing is loaded or re-entered.
  ISceneState* state = flow().state();
  flow().SwitchTo(SceneFlow::kLobby, Counter());
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(flow().state(), state);
}

TEST_F(SceneFlowTest, BattleToLobbyPassesThroughTheTransitionOnGameTime) {
  render::QualityManager& quality = render::QualityManager::GetInstance();
  flow().SwitchTo(SceneFlow::kLobby);
  flow().SwitchTo(SceneFlow::kBattle, Counter());
  EXPECT_EQ(calls, 0) << "the battle state takes no callback";
  EXPECT_EQ(flow().current(), SceneFlow::kBattle);
  EXPECT_EQ(engine::QualitySettings::pixelLightCount(), render::QualityManager::kPreviewPixelLights);
  EXPECT_EQ(engine::Shader::globalMaximumLOD(), render::QualityManager::kPreviewShaderLod);
  Step(0.25);  // frame lengths that add up exactly in binary, below the engine's delta cap
  EXPECT_EQ(ActiveScene(), BattleState::SceneName());

  // The count belongs to the class and may carry over from earlier tests, so only the difference
  // is checked: one release when the transition is entered, another when it is left.
  int released = TransitionState::ReleaseCount();
  flow().SwitchTo(SceneFlow::kLobby, Counter());
  const render::QualityPreset& preset = render::QualityManager::GetPreset(quality.GetCurrentPresetIndex());
  EXPECT_EQ(engine::QualitySettings::pixelLightCount(), preset.PixelLightCount) << "leaving 5 restores the preset";
  EXPECT_EQ(engine::QualitySettings::shadows(), engine::ShadowQuality::Disable);
  EXPECT_EQ(flow().current(), TransitionState::kStateId);
  EXPECT_FALSE(SceneFlow::IsLobby()) << "not in the lobby while the transition waits";
  EXPECT_EQ(TransitionState::ReleaseCount(), released + 1);
  ASSERT_TRUE(ui::UIRoot::Find());
  EXPECT_TRUE(ui::UIRoot::Find()->TransitionCoverVisible());

  // A switch to the transition's own id during the wait is "already there".
  flow().SwitchTo(TransitionState::kStateId, Counter());
  EXPECT_EQ(calls, 1);
  // The 1 came from the switch to the transition's own id, while the lobby callback is still
  // pending. The reset lets the later checks count that one alone.
  calls = 0;

  // The steps add up to a two-second wait: 0.25 + 6 * 0.25 + 0.125 = 1.875 s is still short, and
  // the next 0.125 s lands exactly on 2 s.
  Step(0.25);
  EXPECT_EQ(ActiveScene(), TransitionState::SceneName());
  for (int i = 0; i < 6; ++i) Step(0.25);
  Step(0.125);
  EXPECT_EQ(flow().current(), TransitionState::kStateId) << "1.875 s: still waiting";
  EXPECT_EQ(calls, 0);
  Step(0.125);
  EXPECT_EQ(flow().current(), SceneFlow::kLobby) << "switched on the first update at the deadline";
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(TransitionState::ReleaseCount(), released + 2);
  EXPECT_TRUE(ui::UIRoot::Find()->TransitionCoverVisible()) << "the cover outlives the switch by 0.01 s";
  // One step of 1/128 s stays below 0.01 s; the second brings the sum to 0.015625 s and passes it.
  Step(0.0078125);
  EXPECT_TRUE(ui::UIRoot::Find()->TransitionCoverVisible());
  Step(0.0078125);
  EXPECT_FALSE(ui::UIRoot::Find()->TransitionCoverVisible());
  // Three more seconds are longer than the whole wait, so a deadline left armed would fire again
  // in here.
  for (int i = 0; i < 12; ++i) Step(0.25);
  EXPECT_EQ(calls, 1) << "the transition switches exactly once";
  EXPECT_EQ(ActiveScene(), LobbyState::SceneName());
}

TEST_F(SceneFlowTest, IdleLeavesThroughTheTransitionAndUnknownIdsLeaveNoState) {
  flow().SwitchTo(SceneFlow::kIdle);
  EXPECT_EQ(flow().current(), SceneFlow::kIdle);
  flow().SwitchTo(SceneFlow::kBattle);
  EXPECT_EQ(flow().current(), TransitionState::kStateId);
  for (int i = 0; i < 8; ++i) Step(0.25);
  EXPECT_EQ(flow().current(), SceneFlow::kBattle);

  flow().SwitchTo(42);
  EXPECT_EQ(flow().state(), nullptr);
  EXPECT_EQ(flow().current(), SceneFlow::kBattle) << "an unknown id keeps the old id";
  // With no state to update, a frame and a flow update must still run through.
  Step(0.1);
}

TEST_F(SceneFlowTest, TheLoadingHopKeepsItsOverlayForExactlyOneSecondThenRestarts) {
  kestrel::testing::LogCapture hopLog;
  engine::Ref<ui::UIRoot> kept = ui::UIRoot::Get();  // the interface root kept across scene loads
  ASSERT_TRUE(kept);
  flow().SwitchTo(SceneFlow::kReload);
  auto* hop = dynamic_cast<LoadingHopState*>(flow().state());
  ASSERT_NE(hop, nullptr);
  engine::Ref<engine::GameObject> overlay = hop->GetOverlay();
  ASSERT_TRUE(overlay);
  const double leave = hop->GetLeaveTime();
  Step(0.02);
  ASSERT_TRUE(overlay) << "it outlives the scene load";
  while (engine::Time::realtimeSinceStartupAsDouble() + 0.125 < leave) Step(0.125);
  EXPECT_EQ(flow().current(), SceneFlow::kReload) << "never before one second";
  // The loop stopped with at most 0.125 s left, so the first step reaches the leave time; the
  // second absorbs rounding in the real-time clock.
  Step(0.125);
  Step(0.125);
  EXPECT_EQ(flow().current(), SceneFlow::kRestart);
  Step(0.02);
  EXPECT_FALSE(overlay) << "the overlay goes when the hop is left";
  EXPECT_FALSE(kept) << "the restart drops the kept interface root: the main scene brings its own";
  ASSERT_TRUE(ui::UIRoot::GetInstance());
  EXPECT_EQ(ui::UIRoot::GetInstance()->gameObject()->name(), "Interface") << "the main scene's root is registered";
  EXPECT_FALSE(hopLog.Contains("second interface root")) << hopLog.Dump();
  EXPECT_FALSE(hopLog.Contains("couldn't be loaded")) << "the hop's own scene is in the build list: " << hopLog.Dump();

  // Without its prefab the hop logs and still leaves.
  kestrel::testing::TempDir empty;
  // An empty resource root makes the prefab lookup fail, so the hop is entered with a null
  // overlay.
  engine::Resources::SetRoot(empty.path());
  kestrel::testing::LogCapture log;
  flow().SwitchTo(SceneFlow::kReload);
  EXPECT_TRUE(log.Contains(LoadingHopState::kOverlayPrefab));
  EXPECT_FALSE(dynamic_cast<LoadingHopState*>(flow().state())->GetOverlay());
}

TEST_F(SceneFlowTest, TheStartStateLoadsTheStartScene) {
  flow().SwitchTo(SceneFlow::kStart);
  EXPECT_EQ(flow().state(), nullptr) << "id 0 is where the flow begins: nothing to enter";
  flow().SwitchTo(SceneFlow::kLobby);
  flow().SwitchTo(SceneFlow::kStart);
  EXPECT_EQ(flow().current(), SceneFlow::kStart);
  Step(0.02);
  EXPECT_EQ(ActiveScene(), StartState::SceneName());
}

}  // namespace
}  // namespace kestrel::app
