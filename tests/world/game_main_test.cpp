// The main game module's battle: start from the kept start data, the loading
// steps run by its update, the frame hooks driving the session, and the end.

#include <gtest/gtest.h>

#include <memory>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CameraRig.h"
#include "battle/session/ITimelineCommand.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "engine/EngineFixture.h"
#include "net/lobby/ConnectionHolder.h"
#include "render/quality/QualityManager.h"
#include "support/LogCapture.h"
#include "world/GameMain.h"
#include "support/BattleModeRow.h"

namespace kestrel::world {
namespace {

// A queued command that notes which battle was still held when it went back to its pool.
struct DisposalProbe final : battle::ITimelineCommand {
  // Points at a variable of the test, which has to outlive the queued command.
  battle::BattleSession** seen;
  explicit DisposalProbe(battle::BattleSession** out) : seen(out) {}
  bool IsRecorded() const override { return false; }
  // Far beyond any time the test reaches, so the command is still queued when the battle ends and
  // is disposed of by the clearing, not after being executed.
  float GetTime() const override { return 1e6f; }
  void SetTime(float) override {}
  void Execute() override {}
  void PrepareReplay() override {}
  void Dispose() override {
    *seen = battle::ActiveBattle::GetSession();
    // The probe owns itself: it must be made with new, and whoever calls Dispose may not touch it
    // afterwards.
    delete this;
  }
  std::string Describe() const override { return "probe"; }
};

class GameMainTest : public engine::testing::EngineTest {
 protected:
  GameMainTest() {
    kestrel::testing::PrepareBattleMode();
  }
  // GameMain is a singleton, so the battle and the start data would leak into the next test.
  // EndBattle also has to cope with a test that has already ended its battle.
  ~GameMainTest() override {
    Game().EndBattle();
    Game().SetStartData(nullptr);
    config::ConfigTables::Clear();
  }
  static GameMain& Game() { return GameMain::GetInstance(); }
  // One whole frame: the engine first, then the module's three hooks in the order early update,
  // update, late update.
  void Frame() {
    EngineTest::Frame();
    Game().EarlyUpdate();
    Game().Update();
    Game().LateUpdate();
  }
};

TEST_F(GameMainTest, ABattleStartsLoadsRunsAndEndsThroughTheModule) {
  {
    kestrel::testing::LogCapture capture;
    // StartBattle works from the data kept by SetStartData. With none it reports one error and
    // returns false.
    EXPECT_FALSE(Game().StartBattle());
    EXPECT_EQ(capture.Errors(), 1u) << "no start data";
  }
  auto data = std::make_shared<BattleStartData>();
  data->info.Field3.SetValue(3);  // the mode row
  Game().SetStartData(data);
  ASSERT_TRUE(Game().StartBattle());
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  ASSERT_NE(session, nullptr);
  ASSERT_NE(battle::ActiveBattle::GetContext(), nullptr);
  EXPECT_NE(battle::BattleManager::GetInstance(), nullptr) << "made where no battle scene gives one";
  EXPECT_EQ(session->GetBattleModeRow()->GetColumn0(), 3);

  StepSequence loading;
  ASSERT_TRUE(Game().AttachContextLoading(loading));
  // The context's steps progress through the module's update inside Frame, and the sequence is
  // then advanced to notice it. The bound of 10 turns a stuck loading into a failed expectation
  // instead of an endless loop.
  for (int i = 0; i < 10 && !loading.IsFinished(); ++i) {
    Frame();
    loading.Update();
  }
  EXPECT_TRUE(loading.IsFinished()) << "the context queued and started its steps";
  EXPECT_NE(session->GetCameraPose(), nullptr);
  EXPECT_EQ(battle::BattleManager::GetInstance()->GetSession(), session);

  // The start message is what takes the session live. The clock is read after it, so the increase
  // measured below comes from the one frame in between.
  session->OnStartMessage(2000);
  EXPECT_EQ(session->GetState(), battle::BattleSession::kLive);
  const float before = session->GetNow();
  Frame();
  EXPECT_GT(session->GetNow(), before) << "the early update ticks the clock";

  battle::BattleSession* heldAtDisposal = nullptr;
  // The raw pointer is handed over to the timeline, which gives it back through Dispose.
  session->GetTimeline().Schedule(new DisposalProbe(&heldAtDisposal));

  Game().EndBattle();
  EXPECT_EQ(battle::ActiveBattle::GetSession(), nullptr);
  EXPECT_EQ(battle::ActiveBattle::GetContext(), nullptr);
  EXPECT_EQ(heldAtDisposal, session) << "the timeline is cleared before the battle is dropped";
}

TEST_F(GameMainTest, TheBattlePresetSetsTheGraphDetailSwitchAndTheContextObjectIsItsCollisionShapes) {
  {
    kestrel::testing::LogCapture capture;
    EXPECT_EQ(Game().GetContextObject(), nullptr);
    EXPECT_EQ(capture.Errors(), 1u) << "asked for without a battle";
  }
  GameMain::InstallQualityHooks();
  render::QualityManager& quality = render::QualityManager::GetInstance();
  const bool preset = render::QualityManager::GetPreset(quality.GetCurrentPresetIndex()).RigStageEnabled;
  // Set to the opposite of the preset's value, so the check after StartBattle passes only if
  // starting the battle really changed the flag.
  Game().SetGraphDetailFlag(!preset);
  auto data = std::make_shared<BattleStartData>();
  data->info.Field3.SetValue(3);
  Game().SetStartData(data);
  ASSERT_TRUE(Game().StartBattle());
  EXPECT_EQ(Game().GetGraphDetailFlag(), preset);
  // The quality manager is a singleton too, so the hooks installed above are replaced by empty
  // ones.
  render::QualityManager::SetGameMainHooks({}, {});

  // Any shared object will do, because the test compares the pointer and not the content.
  auto shapes = std::make_shared<int>(7);
  battle::ActiveBattle::GetContext()->SetCollisionShapes(shapes);
  EXPECT_EQ(Game().GetContextObject(), shapes);
}

}  // namespace
}  // namespace kestrel::world
