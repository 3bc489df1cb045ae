// The battle session driving the features' cameras: the deciding kill shown
// in slow motion by the target view when it is not replayed, and the killer
// camera of the local player's death replay, each with its pose reaching the
// battle's camera.

#include <gtest/gtest.h>

#include <string>

#include "battle/BattleFixture.h"
#include "battle/BattleManager.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/ReplayFocus.h"
#include "battle/session/SessionCameras.h"
#include "config/tables/battle_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "battle/features/BattleFeatures.h"
#include "battle/features/KillerCamera.h"
#include "battle/features/TargetViewCamera.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/ViewStage.h"
#include "ui/ViewManager.h"
#include "ui/misc/PromptViews.h"
#include "ui/misc/SmallViews.h"

namespace kestrel::settings {
namespace {

/// The battle's cameras as the session holds them.
KillerCamera* Killer() { return dynamic_cast<KillerCamera*>(battle::SessionCameras::GetKillerCamera()); }
// Null when the session has no target view or when its camera is of another type.
TargetViewCamera* TargetView() {
  battle::ITargetViewFocus* focus = battle::SessionCameras::GetTargetView();
  return focus ? dynamic_cast<TargetViewCamera*>(focus->GetCameraTarget()) : nullptr;
}

using battle::BattleSession;

// The target view: delay 0.5 s, slow scale 0.1, out 2 s, distance 3, height 1, thickness 0.2, back a
// half, closing 1 s; nothing blocks a sight line.
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "SettingsGroupB": {"Values": [0.5, 0.1, 2.0, 3.0, 1.0, 0.2, 0.5, 1.0]}}})";

// A living character that stands still. One number serves as packed id and character id, so the
// killer is 7 in both.
struct Character final : battle::IBattleCharacter {
  explicit Character(int id, engine::Vector3 at) : id(id), at(at) {}
  uint64_t GetPackedId() const override { return static_cast<uint64_t>(id); }
  int GetTeamId() const override { return 1; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
  engine::Vector3 GetPosition() const override { return at; }
  int id;
  engine::Vector3 at;
};

// Passes on its character and reports a point 1.5 above the character's feet position. It is no
// focus target itself.
struct Agent final : battle::IBattleAgent {
  explicit Agent(Character* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return character; }
  engine::Vector3 GetHeightOffsetPosition() const override { return character->at + engine::Vector3{0, 1.5f, 0}; }
  Character* character;
};

class SessionCamerasTest : public battle::testing::BattleFixture {
 protected:
  // Order matters: the old root is saved in the initializer list before it is replaced, and the
  // settings file is in place and the cache emptied before BattleFeatures::Begin, so the features
  // work with the values above and not with those of an earlier test.
  SessionCamerasTest()
      : previousRoot_(engine::Resources::Root()), local(4, {0, 0, 0}), killer(7, {5, 0, 5}), localAgent(&local),
        proxy(&local), killerAgent(&killer) {
    dir_.Write("settings/BattleSettings.asset", kSettings);
    engine::Resources::SetRoot(dir_.path());
    engine::Resources::UnloadAll();
    battle::DelayedCall::Init();
    camera_ = engine::GameObject::Create("MainCamera");
    battle::BattleManager::GetInstance()->mainCamera = camera_->AddComponent<engine::Camera>();
    BattleFeatures::Begin();
    Context().SetLocalProxy(&proxy);
    // Filed under 7, the id the kill records below give as the killer.
    Context().GetPlayers()[7] = &killerAgent;
    // Comes after BattleFeatures::Begin, so the cameras exist when the session takes its local
    // agent.
    Session().BeginLive(&local, &localAgent);
    Session().SetLocalPlayerId(4);
  }
  // The features, the timeline and the delayed calls go before the camera object is destroyed, so
  // nothing pending can still move it. The time scale and the resource root are global and would
  // otherwise carry over into later tests.
  ~SessionCamerasTest() override {
    BattleFeatures::End();
    Session().GetTimeline().Clear();
    battle::DelayedCall::Clear();
    engine::Object::DestroyImmediate(camera_.get());
    engine::Time::SetTimeScale(1);
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
  }
  /// The main loop for `seconds` of real time, in tenths.
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest count, so a product such as 6.9999 still gives 7 steps
    // rather than 6.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
      // One frame in loop order: time advances, then the battle clock, the delayed calls and the
      // session, and the camera last, so that it takes the pose worked out in the same step.
      driver.Frame(0.1);
      Session().TickClock();
      battle::DelayedCall::Tick();
      Session().Update();
      Session().LateUpdateCamera();
    }
  }
  engine::Vector3 CameraAt() const { return camera_->transform()->position(); }
  battle::IFocusTarget* Focus() { return Session().GetFocusTarget(); }

  kestrel::testing::TempDir dir_;
  std::filesystem::path previousRoot_;
  engine::Ref<engine::GameObject> camera_;
  // The agents below keep plain pointers to these characters, which therefore live in the fixture
  // beside them.
  Character local, killer;
  Agent localAgent, proxy, killerAgent;
};

TEST_F(SessionCamerasTest, ADecidingKillThatIsNotReplayedIsShownInSlowMotionThenTheKillerIsFollowed) {
  config::BattleModeRow row;
  row.SetColumn10(0);  // the mode replays no kills
  Session().SetBattleModeRow(&row);
  // Not 1, so that restoring the saved scale can be told apart from simply resetting it.
  engine::Time::SetTimeScale(0.8f);
  battle::FinalKillRecord message;
  message.killerId = 7;
  message.kind = 3;
  Session().BeginFinalKillReplay(message, 0);
  TargetViewCamera& view = *TargetView();
  ASSERT_EQ(Focus(), battle::SessionCameras::GetTargetView());
  EXPECT_EQ(Session().GetCameraTarget(), &view);

  // 0.6 s is just past the 0.5 s delay.
  Run(0.6);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.1f) << "slowed after the delay";
  // 1.5 s in all, so 1 s of the 2 s way out has passed: half the time but already three quarters
  // of the distance, 5 - 3 * 0.75 = 2.75. Had the move followed the slowed time, 0.9 s would have
  // counted as about 0.09 s and the camera would hardly have left its start.
  Run(0.9);
  EXPECT_EQ(CameraAt(), view.GetBody().GetPosition()) << "the view camera takes the body's pose";
  EXPECT_NEAR(CameraAt().z, 5 - 3 * 0.75f, 0.06f) << "three quarters out behind the killer on real time";

  // Brings the total to 3.5 s, which is the delay 0.5, the way out 2 and the closing 1 added
  // together.
  Run(2.0);
  EXPECT_FALSE(view.IsRunning());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.8f) << "the scale saved before the sequence";
  EXPECT_EQ(Focus(), &Session().GetReplayDirector()) << "the killer followed again";

  // A focus that moves on mid-sequence cuts it short: the scale comes back, the director is not refocused.
  Session().SetState(BattleSession::kLive);
  Session().BeginFinalKillReplay(message, 0);
  // Past the delay, so the scale is already lowered when the focus moves; otherwise its return
  // would prove nothing.
  Run(0.7);
  Session().SetFocus(nullptr);
  EXPECT_FALSE(view.IsRunning());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.8f);
  // Longer than the rest of the sequence, so a step left over from it would have set a focus by
  // now.
  Run(3);
  EXPECT_EQ(Focus(), nullptr);
}

TEST_F(SessionCamerasTest, TheLocalDeathReplayShowsItsKillThroughTheKillerCameraWhileItHasAShotOfItsOwn) {
  kestrel::testing::ViewStage stage;
  ui::RegisterSmallViews();
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  engine::Ref<engine::GameObject> battleCamera = engine::GameObject::Create("BattleCamera");
  battle::BattleManager::GetInstance()->viewCamera = battleCamera->AddComponent<engine::Camera>();
  const float freeze = BattleSession::FreezeFrameTime();
  // What the replay is expected to show: the killer camera's own pose, the replay director, or the
  // clip shot that holds the battle camera.
  enum Shown { kOwnPose, kDirector, kClipShot };
  struct Case {
    int32_t killKind;
    uint32_t sourceKind;
    Shown shown;
  };
  // 23 is a placed object, seen from where the kill came; 10 a character, followed by the director;
  // kill kind 8 is shown through the local proxy, in a clip shot from the same place.
  for (const Case& c : {Case{1, 23, kOwnPose}, Case{1, 10, kDirector}, Case{8, 10, kClipShot}}) {
    SCOPED_TRACE(std::to_string(c.killKind) + " from kind " + std::to_string(c.sourceKind));
    // The cases share one fixture, so the player, the agent, the focus, the state and the clock
    // are put back before each.
    Session().SetLocalPlayerId(4);
    Context().SetLocalAgent(&localAgent);
    Session().SetFocus(nullptr);
    Session().SetState(BattleSession::kLive);
    Session().GetClock().SetTime(0);
    // One long frame takes the clock well past the start, so the kill does not fall at time zero.
    driver.Frame(40);
    Session().TickClock();
    kestrel::testing::LogCapture log;  // no killer portrait in this battle
    // The owner is 7 in each case; just the source kind differs, and with it the camera that is
    // chosen.
    const uint64_t source = PackedIdUtil::ComposeKindOwner(c.sourceKind, 7);
    // Neither character stands at (2, 1, -3), they are at (0, 0, 0) and (5, 0, 5), so a camera
    // found there must have taken the place from the kill.
    Session().PresentKill(4, 7, static_cast<int64_t>(source), c.killKind, {2, 1, -3});
    // Two freeze times and four more steps, by which the session has gone over to the replay, as
    // the assertion below confirms.
    Run(2 * freeze + 0.4);
    ASSERT_EQ(Session().GetState(), BattleSession::kReplaying);
    KillerCamera& camera = *Killer();
    switch (c.shown) {
      case kOwnPose:
        ASSERT_EQ(Focus(), &camera);
        EXPECT_NE(views.GetView<ui::KillerCameraView>(), nullptr) << "opened with the camera";
        EXPECT_EQ(CameraAt(), (engine::Vector3{2, 1, -3})) << "not found yet: at the place the kill came from";
        break;
      case kDirector:
        EXPECT_EQ(Focus(), &Session().GetReplayDirector());
        EXPECT_EQ(camera.GetFocusObject(), &Session().GetReplayDirector()) << "its fallback, not the owner";
        EXPECT_EQ(views.GetView<ui::KillerCameraView>(), nullptr);
        break;
      case kClipShot: {
        ASSERT_EQ(Focus(), &camera);
        ASSERT_NE(camera.GetClipShot(), nullptr);
        EXPECT_EQ(Session().GetCameraTarget(), camera.GetClipShot());
        // The clip shot moves the battle camera by making it a child of its holder, so the parent
        // tells whether the shot still has hold of it.
        engine::Transform* held = battleCamera->transform().get();
        ASSERT_TRUE(held->parent());
        EXPECT_EQ(held->parent()->gameObject()->name(), CameraClipShot::kHolderName);
        EXPECT_EQ(held->position(), (engine::Vector3{2, 1, -3})) << "the holder at the kill's place";
        // Long enough for the clip to run out while the replay itself goes on.
        Run(3);
        EXPECT_TRUE(camera.GetClipShot()->IsDone());
        EXPECT_FALSE(held->parent()) << "the battle camera let go";
        EXPECT_EQ(Session().GetCameraTarget(), &Session().GetReplayDirector()) << "handed back to the fallback";
        break;
      }
    }
    // Ends the replay inside the loop, so the next case starts with the killer camera finished and
    // its view closed.
    Session().FinishReplay();
    EXPECT_EQ(views.GetView<ui::KillerCameraView>(), nullptr) << "closed as the replay ends";
    EXPECT_TRUE(camera.IsFinished());
    EXPECT_NE(Focus(), &camera);
  }
  // Made by this test and not by the fixture, so the fixture's destructor does not remove it.
  engine::Object::DestroyImmediate(battleCamera.get());
}

// A local agent the session can focus; counts the preparation calls.
struct FocusAgent final : battle::IBattleAgent, battle::IFocusTarget {
  explicit FocusAgent(battle::IBattleCharacter* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  battle::IBattleCharacter* GetCharacter() override { return character; }
  // Null, so focusing this agent gives the camera nothing to follow.
  battle::ICameraTarget* GetCameraTarget() override { return nullptr; }
  void PrepareFocus() override { ++prepared; }
  battle::IBattleCharacter* character;
  int prepared = 0;
};

TEST_F(SessionCamerasTest, TheKillerCamerasOwnerIsTheSessionsLocalAgentWhileItHasOne) {
  FocusAgent agent(&local);
  // Replaces the fixture's agent, which the session took in the constructor.
  Session().BeginLive(&local, &agent);
  EXPECT_EQ(Killer()->GetOwner(), &agent) << "handed over as the session takes its agent";
  // Tears the features down and makes them again while the session keeps its agent. Killer() is
  // asked anew afterwards, since a pointer kept from before would be to the old camera.
  BattleFeatures::End();
  BattleFeatures::Begin();
  EXPECT_EQ(Killer()->GetOwner(), &agent) << "features made after the agent take it at once";
  EXPECT_EQ(Killer()->GetFocusObject(), &agent) << "no kill set up: the owner's focus";
  // The agent is local to this test, so the killer camera must drop it before it goes out of
  // scope.
  Session().DetachLocalPlayer();
  EXPECT_EQ(Killer()->GetOwner(), nullptr) << "torn down: not reachable any more";
}

}  // namespace
}  // namespace kestrel::settings

namespace kestrel::settings {
namespace {


TEST_F(SessionCamerasTest, AnItemGoneUnderTheLocalViewHoldsASecondBeforeTheLocalCharacterIsPreparedAndFocused) {
  FocusAgent agent(&local);
  Context().SetLocalAgent(&agent);
  // Any focus other than the local agent will do: the wait is for a view that has to find its way
  // back to the local character.
  battle::DeathCamera watched;
  const ecs::PackedId gone(PackedIdUtil::Compose(16, 4, 0, 3));
  Session().SetFocus(&watched);
  // The first argument is the local player's id, 4; the call with 7 further down is the same event
  // for someone else.
  Session().OnSceneItemInteraction(4, gone, 4, true);
  battle::IFocusReturn* wait = battle::SessionCameras::GetFocusReturn();
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(Focus(), wait);
  EXPECT_EQ(Session().GetCameraTarget(), nullptr) << "the camera holds still";
  // Just short of the second; the next 0.3 s bring it to 1.2 s and past the end of the wait.
  Run(0.9);
  EXPECT_EQ(Focus(), wait);
  EXPECT_EQ(agent.prepared, 0);
  Run(0.3);
  EXPECT_EQ(Focus(), &agent) << "a second after the start";
  EXPECT_EQ(agent.prepared, 1);

  // Already watching its own character, or another player's release: no wait.
  Session().OnSceneItemInteraction(4, gone, 4, true);
  EXPECT_EQ(Focus(), &agent);
  Session().SetFocus(&watched);
  Context().GetPlayers()[7] = &killerAgent;
  Session().OnSceneItemInteraction(7, gone, 4, true);
  EXPECT_NE(Focus(), wait);
  // Longer than a full wait, so one started by mistake would have prepared the agent a second
  // time.
  Run(1.5);
  EXPECT_EQ(agent.prepared, 1) << "prepared only by the wait";
  // `watched` and `agent` end with this test, so the session and the context are turned away from
  // them before the fixture's teardown.
  Session().SetFocus(nullptr);
  Context().SetLocalAgent(&localAgent);
}

}  // namespace
}  // namespace kestrel::settings
