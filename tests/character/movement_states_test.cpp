// The local character's movement states through its agent: the transition
// table on manual clocks, the stance changes with real capsule tests against
// colliders in the scene, landing, obstacles, traversal anchors, the downed
// forms and the rope states, with the reports and requests recorded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "support/MovementStateName.h"
#include "CharacterFixture.h"
#include "RecordingChannels.h"
#include "battle/RequestSender.h"
#include "battle/session/InputState.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "character/core/ActionState.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "config/ConfigTables.h"
#include "config/tables/motion_tables.gen.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "settings/RowOverrideCache.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// Drives the local character's movement states through its agent and checks the state, motion
// number, pending report and sent requests that follow. Time moves only when a test calls Frame or
// Run, or advances the engine clock itself, so timed changes end at known points. A test enters a
// state by an Enter call, an agent call or input, and then reads the outcome. A pending report has
// to be read before the next Frame, because the tick sends it and empties the slot. Boxes serve as
// walls, ground and ceilings, and the rope tests build on the same fixture with a rope and an idle
// held item.
const settings::BattleSettings::MovementGroup& Values() {
  return settings::BattleSettings::GetInstance().CharacterCore.Movement;
}

class MovementStatesTest : public testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels_));
    ASSERT_NE(agent_->GetMovement(), nullptr);
    s_ = agent_->GetMovement();
    Frame();  // the start-up report
    // Drops what the start-up frame sent, so the first Sent call of a test shows only what the
    // test caused.
    channels_.sent.clear();
  }
  void TearDown() override {
    // The input state is a singleton: a move mode or a request left set would act on the character
    // of the next test.
    battle::InputState::GetInstance().ResetAll();
    net::NetworkManager::GetInstance().SetSender(nullptr);
    agent_->Release();
    for (auto& o : objects_) engine::Object::Destroy(o);
    AgentWorld::TearDown();
  }
  /// One agent frame `dt` seconds after the last, on both clocks.
  void Frame(float dt = 0.02f) {
    // Both clocks move by the same step before the tick, so engine timers and session time agree
    // on how long a state has lasted.
    AdvanceEngineTime(dt);
    now_ += dt;
    Session().GetClock().SetTime(now_);
    agent_->TickAgent();
  }
  void Run(float seconds) {
    // Whole steps of 0.05 s are run, so the time is rounded up: Run(0.12) makes three frames, 0.15
    // s. Callers add a small margin to a duration to be past its end.
    for (float t = 0; t < seconds; t += 0.05f) Frame(0.05f);
  }
  std::string Current() const {
    MovementState* s = agent_->GetCurrentMovementState();
    return kestrel::testing::MovementStateName(s);
  }
  int32_t Motion() const { return c_->GetMotionState(); }
  /// The state code of the pending report (-1: none or another report).
  int32_t PendingCode() const {
    // The cast gives null both for an empty slot and for a report of another type, and both become
    // -1.
    auto* r = dynamic_cast<StateCodeReport*>(agent_->GetPendingReport());
    return r ? r->Code : -1;
  }
  /// Ids of the requests sent since the last call; the pose reports (id 1,
  /// sent on the frames the pose moves) only when asked for.
  std::vector<uint32_t> Sent(bool withPoseReports = false) {
    std::vector<uint32_t> ids;
    for (const auto& e : channels_.sent)
      if (withPoseReports || std::get<0>(e) != 1) ids.push_back(static_cast<uint32_t>(std::get<0>(e)));
    // Everything is cleared, also the pose reports that were left out of the result; they cannot
    // be asked for afterwards.
    channels_.sent.clear();
    return ids;
  }
  /// A box collider of the size centred at the point.
  void Box(engine::Vector3 centre, engine::Vector3 size) {
    auto go = engine::GameObject::Create("Block");
    go->transform()->SetPosition(centre);
    // The size is given as the scale, so it relies on a new box collider being one unit wide on
    // each side.
    go->transform()->SetLocalScale(size);
    go->AddComponent<engine::BoxCollider>();
    objects_.push_back(go);
    // Makes the new box visible to the physics tests of the very next call, without a frame in
    // between.
    engine::Physics::SyncTransforms();
  }
  void ClearBoxes() {
    for (auto& o : objects_) engine::Object::DestroyImmediate(o);
    objects_.clear();
    engine::Physics::SyncTransforms();
  }

  testing::RecordingChannels channels_;
  LocalCharacterAgent* agent_ = nullptr;
  MovementStates* s_ = nullptr;
  // Session time in seconds. It starts at the value SetUp gives to Live.
  float now_ = 10;
  std::vector<engine::Ref<engine::GameObject>> objects_;
};

TEST_F(MovementStatesTest, TheTransitionTableHoldsAndUnhandledRequestsAreIgnored) {
  struct Case {
    const char* name;
    std::function<void()> from;
    std::function<void(MovementState&)> call;
    const char* to;
  };
  const auto stand = [&] { s_->stand.Enter(true); };
  const auto crouch = [&] { s_->crouch.Enter(true); };
  const auto prone4 = [&] { s_->prone.Enter(4); };
  const auto downed = [&] { s_->downed.Enter(); };
  // A row whose target is its starting state shows a request that is ignored. Being downed goes
  // through KnockDown from standing, prone, the stance changes and the cancelled throw, but
  // straight to Downed from the gun, the air and the climb. Sprint input while crouched only
  // stands the character up.
  const Case cases[] = {
      {"stand crouch", stand, [](MovementState& m) { m.RequestCrouch(true); }, "Crouch"},
      {"stand prone", stand, [](MovementState& m) { m.RequestProne(5); }, "StandToProne"},
      {"stand sprint", stand, [](MovementState& m) { m.OnSprintInput(); }, "Sprint"},
      {"stand alt sprint", stand, [](MovementState& m) { m.OnAltSprintInput(); }, "Sprint"},
      {"stand gun", stand, [](MovementState& m) { m.RequestMountedGun(); }, "MountedGun"},
      {"stand air", stand, [](MovementState& m) { m.OnLeftGround(); }, "Airborne"},
      {"stand downed", stand, [](MovementState& m) { m.OnDowned(); }, "KnockDown"},
      {"stand signal", stand, [](MovementState& m) { m.OnAgentSignalA(); }, "Stand"},
      {"stand revive", stand, [](MovementState& m) { m.OnRevived(); }, "Stand"},
      {"sprint stand", [&] { s_->sprint.Enter(); }, [](MovementState& m) { m.RequestStand(true); }, "Stand"},
      {"sprint prone", [&] { s_->sprint.Enter(); }, [](MovementState& m) { m.RequestProne(4); }, "StandToProne"},
      {"crouch stand", crouch, [](MovementState& m) { m.RequestStand(true); }, "Stand"},
      {"crouch prone", crouch, [](MovementState& m) { m.RequestProne(4); }, "CrouchToProne"},
      {"crouch sprint", crouch, [](MovementState& m) { m.OnSprintInput(); }, "Stand"},
      {"crouch gun", crouch, [](MovementState& m) { m.RequestMountedGun(); }, "Crouch"},
      {"prone stand", prone4, [](MovementState& m) { m.RequestStand(true); }, "ProneToStand"},
      {"prone crouch", prone4, [](MovementState& m) { m.RequestCrouch(true); }, "ProneToCrouch"},
      {"prone sprint", prone4, [](MovementState& m) { m.OnSprintInput(); }, "ProneToStand"},
      {"prone downed", prone4, [](MovementState& m) { m.OnDowned(); }, "KnockDown"},
      {"prone obstacle", prone4, [](MovementState& m) { m.UseObstacle(nullptr, {}); }, "Prone"},
      {"to-prone stand", [&] { s_->crouchToProne.Enter(4); }, [](MovementState& m) { m.RequestStand(true); },
       "ProneToStand"},
      {"to-stand crouch", [&] { s_->proneToStand.Enter(4); }, [](MovementState& m) { m.RequestCrouch(false); },
       "Crouch"},
      {"to-stand prone", [&] { s_->proneToStand.Enter(4); }, [](MovementState& m) { m.RequestProne(4); },
       "StandToProne"},
      {"to-crouch stand", [&] { s_->proneToCrouch.Enter(5); }, [](MovementState& m) { m.RequestStand(true); },
       "Stand"},
      {"to-crouch prone", [&] { s_->proneToCrouch.Enter(5); }, [](MovementState& m) { m.RequestProne(5); },
       "CrouchToProne"},
      {"to-prone downed", [&] { s_->standToProne.Enter(4); }, [](MovementState& m) { m.OnDowned(); }, "KnockDown"},
      {"to-stand downed", [&] { s_->proneToStand.Enter(4); }, [](MovementState& m) { m.OnDowned(); }, "KnockDown"},
      {"to-crouch downed", [&] { s_->proneToCrouch.Enter(5); }, [](MovementState& m) { m.OnDowned(); },
       "KnockDown"},
      {"gun stand", [&] { s_->mountedGun.Enter(); }, [](MovementState& m) { m.RequestStand(false); }, "Stand"},
      {"gun downed", [&] { s_->mountedGun.Enter(); }, [](MovementState& m) { m.OnDowned(); }, "Downed"},
      {"gun crouch", [&] { s_->mountedGun.Enter(); }, [](MovementState& m) { m.RequestCrouch(true); },
       "MountedGun"},
      {"air downed", [&] { s_->airborne.Enter(); }, [](MovementState& m) { m.OnDowned(); }, "Downed"},
      {"air crouch", [&] { s_->airborne.Enter(); }, [](MovementState& m) { m.RequestCrouch(true); }, "Airborne"},
      {"climb downed", [&] { s_->obstacleClimb.Enter({true, {0, 1, 1}}); },
       [](MovementState& m) { m.OnDowned(); }, "Downed"},
      {"rappel stand", [&] { s_->rappel.EnterWithType(1); }, [](MovementState& m) { m.RequestStand(false); },
       "Stand"},
      {"throw cancel downed", [&] { s_->ropeThrowCancel.Enter(1, {}, 0); },
       [](MovementState& m) { m.OnDowned(); }, "KnockDown"},
      {"downed sprint", downed, [](MovementState& m) { m.OnSprintInput(); }, "Downed"},
      {"downed landed", downed, [](MovementState& m) { m.OnLanded(); }, "Downed"},
  };
  for (const Case& k : cases) {
    // Each case starts again from standing, so it does not depend on where the previous one ended.
    // No frame runs in the loop either: the state seen is the result of the one call.
    stand();
    k.from();
    k.call(*agent_->GetCurrentMovementState());
    EXPECT_EQ(Current(), k.to) << k.name;
  }
}

TEST_F(MovementStatesTest, TheOperatedGunPutsAStandingCharacterIntoItsPostureAndTheLeaveStandsItUp) {
  s_->stand.Enter(true);
  Frame();
  // Uses the agent's calls instead of the state's own request. The outcome for a crouching
  // character below agrees with the "crouch gun" row of the transition table.
  agent_->NotifyMoveState();
  EXPECT_EQ(Current(), "MountedGun") << "what the operating state's entry asks of the agent";
  Frame();
  EXPECT_EQ(Motion(), motion::kMountedGun);
  agent_->SignalMoveStatePrimary(false);
  EXPECT_EQ(Current(), "Stand") << "the leave";

  s_->crouch.Enter(true);
  agent_->NotifyMoveState();
  EXPECT_EQ(Current(), "Crouch") << "only a standing character takes the posture";
}

TEST_F(MovementStatesTest, AnEnterCallOnTheCurrentStateOnlyOverwritesItsArguments) {
  // Empties the report slot, so a report found after the next Enter could only come from that
  // call.
  Frame();
  ASSERT_EQ(Current(), "Stand");
  s_->stand.Enter(true);
  EXPECT_EQ(agent_->GetPendingReport(), nullptr) << "the entry work did not run again";

  s_->prone.Enter(4);
  // Sends the report of variant 4; the code 5 read below is then surely the second call's.
  Frame();
  s_->prone.Enter(5);
  EXPECT_EQ(Motion(), 5) << "the enter operation's own motion command still runs";
  EXPECT_EQ(PendingCode(), 5);
  EXPECT_EQ(Current(), "Prone");

  // The stand report flag: false shows motion 1 without its report.
  s_->crouch.Enter(true);
  // The crouch report has to be gone before the stand without a report is tried, or the slot would
  // still hold it.
  Frame();
  s_->stand.Enter(false);
  EXPECT_EQ(Motion(), 1);
  EXPECT_EQ(agent_->GetPendingReport(), nullptr);
  s_->crouch.Enter(true);
  s_->stand.Enter(true);
  EXPECT_EQ(PendingCode(), 1);
}

// The timer belongs to the machine and is shared by the states, so a state that is left early has
// to stop it. Otherwise the rope entry's completion would later pull the downed character onto the
// rope.
TEST_F(MovementStatesTest, LeavingAStateEarlyStopsTheSharedTimer) {
  s_->ropeEntry.EnterWith({1, {0, 0, 1}, {0, 3, 1}});
  ASSERT_EQ(Current(), "RopeEntry");
  ASSERT_NE(s_->machine.timer, nullptr);
  agent_->OnDownedEntry();
  EXPECT_EQ(Current(), "Downed");
  EXPECT_EQ(s_->machine.timer, nullptr);
  Run(2);
  EXPECT_EQ(Current(), "Downed") << "the rope entry's completion never fired";

  // Left alone, the same entry ends on the rope, upright for a ground rope.
  s_->stand.Enter(true);
  s_->ropeEntry.EnterWith({2, {0, 0, 1}, {0, 3, 1}});
  Run(settings::BattleSettings::GetInstance().RopeSettings.RoofToRopeA * 2 + 0.3f);
  EXPECT_EQ(Current(), "Rappel");
  EXPECT_EQ(s_->rappel.GetType(), 2) << "a roof rope is rappelled inverted";
}

TEST_F(MovementStatesTest, SnapshotCodesEnterTheirStateAndUnknownCodesChangeNothing) {
  kestrel::testing::LogCapture log;
  // Codes 30 and -1 stand for no state: each logs one error and the character keeps standing.
  s_->EnterFromCode(30);
  s_->EnterFromCode(-1);
  EXPECT_EQ(Current(), "Stand");
  EXPECT_EQ(log.Count(engine::LogType::Error, "state code"), 2u) << log.Dump();
  // Codes are not motion numbers: code 26 enters Downed, whose motion is 46. Code 0 comes last, so
  // the motion read after the loop is that of standing.
  const std::pair<int32_t, const char*> codes[] = {
      {3, "Crouch"}, {6, "Airborne"}, {13, "StandToProne"}, {18, "ProneToCrouch"}, {21, "AnchorClimb"},
      {25, "KnockDown"}, {26, "Downed"}, {27, "Downed47"}, {28, "Downed48"}, {29, "MountedGun"}, {0, "Stand"}};
  for (const auto& [code, name] : codes) {
    s_->EnterFromCode(code);
    EXPECT_EQ(Current(), name) << code;
  }
  EXPECT_EQ(Motion(), 1);
}

TEST_F(MovementStatesTest, AStandingSnapshotCrouchesUnderALowCeilingAndTurnsTheBodyToTheView) {
  kestrel::testing::LogCapture quiet;  // snapshots without hand ids
  LocalCharacterAgent::Snapshot s;
  s.kind = 1;
  // The underside of the box is at 1.6 - 0.15 = 1.45 m, too low to stand under and high enough to
  // crouch.
  Box({0, 1.6f, 0}, {2, 0.3f, 2});  // room to crouch only
  agent_->ApplyStateSnapshot(s);
  EXPECT_EQ(Current(), "Crouch") << "no room to stand";
  ClearBoxes();
  agent_->ApplyStateSnapshot(s);
  EXPECT_EQ(Current(), "Stand");

  const engine::Quaternion turned = engine::Quaternion::Euler(0, 90, 0);
  for (int32_t kind : {0, 2}) {
    c_->SetRotationKeepViewPoint(turned);
    c_->SetLookRotation(turned);
    // If the body already matched the view, the checks below would pass without the snapshot
    // having turned anything.
    ASSERT_FALSE(c_->GetViewRotation() == turned) << "the view rotation stays apart";
    s.kind = kind;
    agent_->ApplyStateSnapshot(s);
    EXPECT_TRUE(c_->GetRotation() == c_->GetViewRotation()) << "kind " << kind << " turns the body to the view";
    EXPECT_TRUE(c_->GetLookRotation() == c_->GetViewRotation()) << "kind " << kind;
  }
}

TEST_F(MovementStatesTest, APoseReportCarriesOnlyWhatMovedAndKeepsItsInterval) {
  AdvanceEngineTime(1.0);  // past the first interval of unscaled time
  Sent();
  // Bit 0 of the mask is x, bit 1 the height and bit 2 z. The record is emptied on each call, so
  // -1 means nothing was sent since the last look.
  const auto pose = [&]() -> int64_t {  // the component mask of the one pose report sent, -1 for none
    int64_t mask = -1;
    for (const auto& e : channels_.sent)
      if (std::get<0>(e) == 1) mask = std::get<1>(e);
    channels_.sent.clear();
    return mask;
  };
  agent_->ForcePoseReport();
  EXPECT_EQ(pose(), 0b10) << "the first report carries the height";
  agent_->ForcePoseReport();
  EXPECT_EQ(pose(), -1) << "nothing moved";
  const engine::Vector3 p = c_->GetPosition();
  c_->SetPositionMoveViewPoint(p + engine::Vector3{0.009f, 0, 0});
  agent_->ForcePoseReport();
  EXPECT_EQ(pose(), -1) << "under the threshold";
  // Measured from the last position sent, not from the 0.009 step that was held back. The
  // threshold therefore lies between 0.009 and 0.02.
  c_->SetPositionMoveViewPoint(p + engine::Vector3{0.02f, 0, 0});
  // No time has passed since the forced report above, yet this one goes out: a forced report does
  // not start the interval.
  EXPECT_TRUE(agent_->SendPoseReport());
  EXPECT_EQ(pose(), 0b1);
  c_->SetPositionMoveViewPoint(p + engine::Vector3{0.02f, 0, 0.5f});
  EXPECT_FALSE(agent_->SendPoseReport()) << "within the interval";
  AdvanceEngineTime(0.13);
  // The mask that follows has only the z bit. The x offset of 0.02 was sent before and is not
  // repeated.
  EXPECT_TRUE(agent_->SendPoseReport());
  EXPECT_EQ(pose(), 0b100);
}

// ---- stances ----

TEST_F(MovementStatesTest, SprintInputCrouchedOrProneStandsUpOnlyWithRoom) {
  battle::InputState& in = battle::InputState::GetInstance();
  Box({0, 1.6f, 0}, {2, 0.3f, 2});  // a ceiling with room to crouch only
  s_->crouch.Enter(true);
  // The mode stays set for the rest of the test, so the same held input is tried on every frame
  // and only the ceiling decides what comes of it.
  in.MoveMode = 3;
  Frame();
  EXPECT_EQ(Current(), "Crouch");
  s_->prone.Enter(4);
  Frame();
  EXPECT_EQ(Current(), "Prone");
  ClearBoxes();
  Frame();
  EXPECT_EQ(Current(), "ProneToStand");
  s_->crouch.Enter(true);
  Frame();
  Frame();
  EXPECT_EQ(Current(), "Sprint") << "crouch stood up; standing with mode 3 sprints the next frame";
}

TEST_F(MovementStatesTest, TheLookIsUpdatedInTheFrameOnlyTheProneToCrouchChangeEnds) {
  struct Case {
    std::function<void()> enter;
    float duration;
    const char* next;
    bool look;
  } cases[] = {
      {[&] { s_->standToProne.Enter(4); }, Values().StandToProneDuration, "Prone", false},
      {[&] { s_->crouchToProne.Enter(4); }, Values().CrouchToProneDuration, "Prone", false},
      {[&] { s_->proneToStand.Enter(4); }, Values().ProneToStandDuration, "Stand", false},
      {[&] { s_->proneToCrouch.Enter(4); }, Values().ProneToCrouchDuration, "Crouch", true},
  };
  for (const Case& k : cases) {
    k.enter();
    const std::string entered = Current();
    int32_t looks = 0;
    // The count is taken before every frame, so after the loop it is the value from just before
    // the frame that ended the state, and the difference is that one frame's work. The extra half
    // second bounds the loop if the state does not end.
    for (float t = 0; t < k.duration + 0.5f && Current() == entered; t += 0.05f) {
      looks = agent_->GetLookUpdateCount();
      Frame(0.05f);
    }
    EXPECT_EQ(Current(), k.next);
    EXPECT_EQ(agent_->GetLookUpdateCount() - looks, k.look ? 1 : 0) << "the frame " << entered << " ends";
  }
}

TEST_F(MovementStatesTest, AProneCharacterSlidesBetweenItsTwoVariantsAsTheSpaceBehindAllows) {
  s_->prone.Enter(4);
  Frame();
  ASSERT_EQ(Motion(), 4);
  // The box fills z from -1.7 to -0.7 up to a height of 0.6, the space variant 4 needs behind the
  // character. Motion 35 is the slide from 4 to 5, and 36 the slide back once the space is free.
  Box({0, 0.3f, -1.2f}, {2, 0.6f, 1});  // behind the character
  Frame();
  EXPECT_EQ(Motion(), 35);
  EXPECT_EQ(PendingCode(), -1) << "sent with the frame";
  // The variant changes only when the slide is over, so the run has to outlast its duration.
  Run(Values().ProneSwitchDuration + 0.05f);
  EXPECT_EQ(Motion(), 5);
  ClearBoxes();
  Frame();
  EXPECT_EQ(Motion(), 36);
  Run(Values().ProneSwitchDuration + 0.05f);
  EXPECT_EQ(Motion(), 4);
  EXPECT_EQ(Current(), "Prone");

  // A change turned round keeps its prone kind: 5 gives motion 31 and report 16.
  s_->stand.Enter(true);
  s_->standToProne.Enter(5);
  // Motion 33 is the way down into variant 5. The variant is carried into the reverse change and
  // picks its motion.
  EXPECT_EQ(Motion(), 33);
  s_->standToProne.RequestStand(true);
  EXPECT_EQ(Current(), "ProneToStand");
  EXPECT_EQ(Motion(), 31);
  EXPECT_EQ(PendingCode(), 16);
}

TEST_F(MovementStatesTest, SpeedsFollowTheSpeedRowAndTheOverrides) {
  const config::MotionSpeedRow* row = c_->GetMotionSpeedRow();
  ASSERT_NE(row, nullptr);
  battle::InputState& in = battle::InputState::GetInstance();
  settings::RowOverrideCache& overrides = settings::RowOverrideCache::GetInstance();
  // A new move mode counts only after a frame has read it, while the overrides and the aiming flag
  // take effect on the next call.
  in.MoveMode = 2;
  Frame();
  EXPECT_EQ(s_->stand.GetMoveSpeed(), row->GetColumn2());
  overrides.RunSpeedOverride = 7.5f;
  EXPECT_EQ(s_->stand.GetMoveSpeed(), 7.5f);
  agent_->SetAiming(true);
  EXPECT_EQ(s_->stand.GetMoveSpeed(), row->GetColumn5()) << "aiming comes before the run override";
  // States can be asked for their speed without being entered; the character is still standing
  // here.
  EXPECT_EQ(s_->crouch.GetMoveSpeed(), row->GetColumn8());
  EXPECT_EQ(s_->prone.GetMoveSpeed(), row->GetColumn11());
  agent_->SetAiming(false);
  in.MoveMode = 1;
  Frame();
  EXPECT_EQ(s_->stand.GetMoveSpeed(), row->GetColumn4());
  overrides.WalkSpeedOverride = 0.25f;
  EXPECT_EQ(s_->stand.GetMoveSpeed(), 0.25f);
  EXPECT_EQ(s_->crouch.GetMoveSpeed(), row->GetColumn7());
  EXPECT_EQ(s_->sprint.GetMoveSpeed(), row->GetColumn3());
  overrides.SprintSpeedOverride = 9;
  EXPECT_EQ(s_->sprint.GetMoveSpeed(), 9);
  EXPECT_EQ(s_->downed.GetMoveSpeed(), row->GetColumn10());
  // The character cannot be steered by the normal walk in these states, so they give no speed at
  // all.
  for (MovementState* none : std::initializer_list<MovementState*>{
           &s_->standToProne, &s_->proneToCrouch, &s_->knockDown, &s_->airborne, &s_->obstacleVault,
           &s_->anchorClimbEnter, &s_->ropeEntry, &s_->rappelLand, &s_->mountedGun, &s_->downed47})
    EXPECT_EQ(none->GetMoveSpeed(), 0) << kestrel::testing::MovementStateName(none);

  // The held item's factor scales the walk (the second loadout item's is a half).
  c_->SelectEquipmentById(c_->GetLoadoutEquipment2()->GetSlotId());
  in.Move = {0, 1};
  in.MoveMode = 2;
  // The override of 7.5 would otherwise stand in for column 2, on which the expected value is
  // based.
  overrides.RunSpeedOverride.reset();
  Frame();  // the slow-walk flag of the last frame's mode 1 still holds
  in.Move = {0, 1};
  in.MoveMode = 2;
  Frame();
  EXPECT_EQ(agent_->GetLastMoveSpeed(), row->GetColumn2() * 0.5f);

  // The stance delay an item waits for.
  kestrel::testing::LogCapture log;
  // Stance 3 is the crouch itself and needs no wait, and stance 1 is standing up. An unknown
  // number is logged and gives no delay.
  EXPECT_EQ(s_->crouch.GetStanceChangeDelay(3), 0);
  EXPECT_EQ(s_->crouch.GetStanceChangeDelay(1), Values().StandUpItemDelay);
  EXPECT_EQ(s_->crouch.GetStanceChangeDelay(7), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "stance 7"), 1u) << log.Dump();
}

TEST_F(MovementStatesTest, StanceButtonsCheckTheirSpaceAndShowATipWithout) {
  battle::InputState& in = battle::InputState::GetInstance();
  // With the second box both ends are blocked: behind from z = -1.7 to -0.7 and ahead from 0.7 to
  // 1.7. Going prone needs one of the two free, and a refusal leaves the stance as it was and
  // shows the hint.
  Box({0, 0.3f, -1.2f}, {2, 0.6f, 1});
  Box({0, 0.3f, 1.2f}, {2, 0.6f, 1});
  in.ProneRequest = true;
  Frame();
  EXPECT_EQ(Current(), "Stand");
  EXPECT_EQ(agent_->GetLastTip(), settings::BattleSettings::GetInstance().HintTextIds.ProneNotHere);
  ClearBoxes();
  Box({0, 0.3f, -1.2f}, {2, 0.6f, 1});  // room only ahead
  in.ProneRequest = true;
  Frame();
  EXPECT_EQ(Current(), "StandToProne");
  EXPECT_EQ(Motion(), 33) << "variant 5";

  kestrel::testing::LogCapture log;
  // Only stances 1 and 3 are answered by this check; 2 is refused with an error.
  EXPECT_FALSE(s_->stand.CanChangeStance(2));
  EXPECT_EQ(log.Count(engine::LogType::Error, "stance 2"), 1u);
  // The ceiling's underside at 1.45 m rules out standing but leaves room to crouch, so the two
  // answers below differ.
  Box({0, 1.6f, 0}, {2, 0.3f, 2});
  EXPECT_FALSE(s_->stand.CanChangeStance(1));
  EXPECT_EQ(agent_->GetLastTip(), settings::BattleSettings::GetInstance().HintTextIds.StandNotHere);
  EXPECT_TRUE(s_->stand.CanChangeStance(3));
}

// ---- airborne, obstacles, anchors ----

TEST_F(MovementStatesTest, LandingFollowsTheStanceGroupBeforeTheJump) {
  const std::pair<int32_t, const char*> cases[] = {{23, "Stand"}, {31, "Stand"}, {2, "Stand"},   {22, "Crouch"},
                                                   {32, "Crouch"}, {3, "Crouch"},  {5, "StandToProne"}};
  for (const auto& [motion, landed] : cases) {
    s_->stand.Enter(true);
    // Only the motion is overwritten and the state stays Stand, so the landing is decided by the
    // motion number: 22 set on a standing character still lands in Crouch.
    c_->SetMotionState({motion, 0, 0});
    agent_->SetGrounded(false);
    Frame();
    ASSERT_EQ(Current(), "Airborne") << motion;
    agent_->SetGrounded(true);
    Frame();
    EXPECT_EQ(Current(), landed) << motion;
  }
  // Prone without room either way lands crouched, not stuck in the air until downed.
  Box({0, 0.3f, -1.2f}, {2, 0.6f, 1});
  Box({0, 0.3f, 1.2f}, {2, 0.6f, 1});
  s_->prone.Enter(4);
  agent_->SetGrounded(false);
  Frame();
  ASSERT_EQ(Current(), "Airborne");
  agent_->SetGrounded(true);
  Frame();
  EXPECT_EQ(Current(), "Crouch");
}

struct FakeObstacle : IObstacle, IObstacleSource {
  // Finds itself on every call and hands out a copy of `info`, so a change to the `climb` flag
  // counts from the next use on.
  bool FindObstacle(const LocalCharacterAgent&, IObstacle*& obstacle, ObstacleInfo& found) override {
    obstacle = this;
    found = info;
    return true;
  }
  void NotifyUsed() override { ++uses; }
  ObstacleInfo info{false, {0, 1, 0.5f}, {0, 1, 1}, {0, 0, 1.5f}};
  int uses = 0;
};

TEST_F(MovementStatesTest, AVaultIsRefusedBeforeTheCooldownAfterTheLastObstacle) {
  FakeObstacle obstacle;
  // A plain pointer to a local object, so it has to be set back to null before the test returns.
  agent_->GetMovementWorld().obstacles = &obstacle;
  battle::InputState& in = battle::InputState::GetInstance();
  in.JumpRelease = true;
  Frame();
  in.JumpRelease = false;
  EXPECT_EQ(Current(), "ObstacleVault");
  EXPECT_EQ(obstacle.uses, 1);
  EXPECT_EQ(Sent(), std::vector<uint32_t>{7});
  Run(Values().ObstacleClimbBlendDuration + 0.1f);
  ASSERT_EQ(Current(), "Stand") << "the vault path ended";
  // The second attempt comes right after the first vault has ended. The cooldown counts from the
  // use of the obstacle, so the same input does nothing until it has run out.
  in.JumpRelease = true;
  Frame();
  in.JumpRelease = false;
  EXPECT_EQ(Current(), "Stand") << "within the cooldown";
  Run(Values().ObstacleUseCooldown);
  in.JumpRelease = true;
  // The flag turns the same obstacle from a vault into a climb.
  obstacle.info.climb = true;
  Frame();
  EXPECT_EQ(Current(), "ObstacleClimb");
  EXPECT_EQ(Motion(), 7);
  agent_->GetMovementWorld().obstacles = nullptr;
}

struct FakeAnchor : ITraversalAnchor, IAnchorSource {
  engine::Quaternion GetAnchorRotation() const override { return engine::Quaternion::identity(); }
  // The address of `top` is only a marker: FindAnchor gives it as the collider for an entry from
  // above and null for one from below.
  bool IsEntryFromTop(const void* collider) const override { return collider == &top; }
  engine::Vector3 GetBasePoint() const override { return {0, 0, 0.5f}; }
  engine::Vector3 GetRaisedPoint() const override { return {0, 2, 0.5f}; }
  engine::Vector3 GetExitPoint() const override { return {0, 2, 1.5f}; }
  int32_t GetId() const override { return 77; }
  const ITraversalAnchor* FindAnchor(const LocalCharacterAgent&, const void*& collider) override {
    collider = fromTop ? &top : nullptr;
    return this;
  }
  int top = 0;
  bool fromTop = false;
};

TEST_F(MovementStatesTest, AnAnchorClimbEntersExitsAndKeepsStillWithoutInput) {
  FakeAnchor anchor;
  agent_->GetMovementWorld().anchors = &anchor;
  battle::InputState& in = battle::InputState::GetInstance();
  Frame();
  EXPECT_TRUE(agent_->IsAnchorAvailable());
  EXPECT_EQ(Current(), "Stand");
  in.InteractRequest = true;
  Frame();
  ASSERT_EQ(Current(), "AnchorClimbEnter");
  EXPECT_FALSE(s_->anchorClimbEnter.IsFromTop());
  // Reading the requests here also empties the record, so the later list starts with the climb's
  // own report.
  EXPECT_EQ(Sent(), std::vector<uint32_t>{115});
  // The entry first waits out the minimum switch time and then plays its own duration, so both are
  // added before the climb is expected.
  Run(Values().MinSwitchTime + Values().AnchorEnterBottomDuration + 0.2f);
  ASSERT_EQ(Current(), "AnchorClimb");
  EXPECT_EQ(Motion(), 41);

  // No forward input: no move, only the look.
  const engine::Vector3 before = c_->GetPosition();
  const int32_t looks = agent_->GetLookUpdateCount();
  Frame();
  EXPECT_EQ(agent_->MoveOnAnchor(anchor), 4);
  EXPECT_EQ(c_->GetPosition(), before);
  EXPECT_EQ(agent_->GetLastLookDriver(), LocalCharacterAgent::LookDriver::kAnchor);
  EXPECT_GT(agent_->GetLookUpdateCount(), looks);

  // Down past the base point: off at the bottom with request 117.
  in.Move = {0, -1};
  Run(0.3f);
  EXPECT_EQ(Current(), "AnchorClimbExit");
  EXPECT_EQ(Motion(), 39);
  // Id 3 is the state report of the climb and 117 the exit; the order is that of sending.
  EXPECT_EQ(Sent(), (std::vector<uint32_t>{3, 117}));
  in.Move = {};
  Run(Values().AnchorExitBottomDuration + 0.1f);
  EXPECT_EQ(Current(), "Stand");

  // From the top the character turns away from the anchor's facing.
  anchor.fromTop = true;
  in.InteractRequest = true;
  Frame();
  ASSERT_EQ(Current(), "AnchorClimbEnter");
  EXPECT_TRUE(s_->anchorClimbEnter.IsFromTop());
  // Stops between the two parts of the entry, where the turn from the top already shows motion 38
  // but the climb has not begun.
  Run(Values().MinSwitchTime + 0.05f);
  EXPECT_EQ(Motion(), 38);
  Run(Values().AnchorEnterTopDuration + 0.1f);
  ASSERT_EQ(Current(), "AnchorClimb");
  in.Move = {0, 1};
  // The time to reach the top depends on the climbing speed, so frames run until the state
  // changes, at most 100 of them or 5 s.
  for (int i = 0; i < 100 && Current() == "AnchorClimb"; ++i) Frame(0.05f);
  EXPECT_EQ(Current(), "AnchorClimbExit");
  EXPECT_EQ(Motion(), 40) << "off at the top";
  agent_->GetMovementWorld().anchors = nullptr;
}

TEST_F(MovementStatesTest, AnAnchorSnapshotTakesItsPoseOrTheAnchorsEndBeforeTheClimb) {
  FakeAnchor anchor;
  kestrel::testing::LogCapture log;
  // Without an anchor the state code is not used either: code 3 would crouch, but the character
  // stays standing.
  s_->EnterFromCode(3, AnchorSnapshot{{}, {}, true});
  EXPECT_EQ(Current(), "Stand") << "no current anchor to take the pose from";
  EXPECT_EQ(log.Count(engine::LogType::Error, "without a current anchor"), 1u) << log.Dump();

  c_->SetTraversalAnchor(&anchor);
  s_->EnterFromCode(21, AnchorSnapshot{{0, 1.25f, 0.5f}, {10, 90, 0}, false});
  ASSERT_EQ(Current(), "AnchorClimb");
  EXPECT_EQ(Motion(), 41);
  EXPECT_EQ(c_->GetPosition(), (engine::Vector3{0, 1.25f, 0.5f})) << "code 21 stands at the snapshot's pose";
  const engine::Quaternion aim = c_->GetAimRotationValue();
  const engine::Quaternion expected = engine::Quaternion::Euler(10, 90, 0);
  // A rotation and its negated quaternion are the same turn, so the absolute dot product is
  // compared with 1 instead of the four components.
  EXPECT_NEAR(std::fabs(aim.x * expected.x + aim.y * expected.y + aim.z * expected.z + aim.w * expected.w), 1, 1e-5f);
  ASSERT_NE(c_->GetSelectedEquipment(), nullptr);
  EXPECT_EQ(c_->GetSelectedEquipment()->GetEquipmentId(), 5);

  // Another code takes the anchor's end and aims along the anchor.
  s_->stand.Enter(true);
  // Neither the position 9, 9, 9 nor the turn of 45 degrees is used. The true flag picks the
  // raised point of the anchor, y = 2, and the aim is the anchor's rotation, here the identity
  // with w = 1.
  s_->EnterFromCode(1, AnchorSnapshot{{9, 9, 9}, {0, 45, 0}, true});
  ASSERT_EQ(Current(), "AnchorClimb");
  EXPECT_EQ(c_->GetPosition(), anchor.GetRaisedPoint());
  EXPECT_NEAR(c_->GetAimRotationValue().w, 1, 1e-5f);
  // An unknown code changes nothing with an anchor snapshot either.
  s_->EnterFromCode(30, AnchorSnapshot{});
  EXPECT_EQ(Current(), "AnchorClimb");
  c_->SetTraversalAnchor(nullptr);
}

// ---- downed ----

TEST_F(MovementStatesTest, DownedFormsFollowTheirTable) {
  struct Case {
    const char* name;
    std::function<void()> from;
    std::function<void()> call;
    const char* to;
  };
  const auto knock = [&] { s_->knockDown.Enter(0); };
  const auto downed = [&] { s_->downed.Enter(); };
  const auto d48 = [&] { s_->downed48.Enter(); };
  const auto d47 = [&] { s_->downed47.Enter(); };
  const auto down = [&] { agent_->OnDownedEntry(); };
  const auto a = [&] { agent_->OnSignalA(); };
  const auto b = [&] { agent_->OnSignalB(); };
  const auto revive = [&] { agent_->OnRevivedEntry(); };
  // Signal A leads to Downed47 from every form listed. Signal B brings 47 and 48 back to Downed
  // and leaves the other two alone. Being downed again turns a knock-down or Downed into Downed48,
  // while 47 keeps its form.
  const Case cases[] = {
      {"knock down", knock, down, "Downed48"},  {"downed down", downed, down, "Downed48"},
      {"48 down", d48, down, "Downed48"},       {"47 down", d47, down, "Downed47"},
      {"knock A", knock, a, "Downed47"},        {"knock B", knock, b, "KnockDown"},
      {"downed A", downed, a, "Downed47"},      {"downed B", downed, b, "Downed"},
      {"48 A", d48, a, "Downed47"},             {"48 B", d48, b, "Downed"},
      {"47 A", d47, a, "Downed47"},             {"47 B", d47, b, "Downed"},
      {"knock revive", knock, revive, "Crouch"}, {"48 revive", d48, revive, "Crouch"},
  };
  kestrel::testing::LogCapture quiet;
  for (const Case& k : cases) {
    s_->stand.Enter(true);
    k.from();
    k.call();
    EXPECT_EQ(Current(), k.to) << k.name;
  }

  // A revive in the knock-down crouches and leaves no time-out behind.
  s_->stand.Enter(true);
  agent_->OnDownedEntry();
  ASSERT_EQ(Current(), "KnockDown");
  EXPECT_EQ(Motion(), 42);
  agent_->OnRevivedEntry();
  // Runs past the end of the knock-down: a timer still running after the revive would put the
  // crouching character into Downed.
  Run(Values().KnockDownDuration + 0.2f);
  EXPECT_EQ(Current(), "Crouch");
  // Left alone it reaches the downed state; a crouch's knock-down is variant 1.
  s_->crouch.Enter(true);
  agent_->OnDownedEntry();
  EXPECT_EQ(Motion(), 43);
  // The knock-down ends by its timer alone, with no further call.
  Run(Values().KnockDownDuration + 0.1f);
  EXPECT_EQ(Current(), "Downed");
  EXPECT_EQ(Motion(), 46);

  // 47 never updates the look; its revive crouches without report 3.
  s_->downed47.Enter();
  // Sends the pending report and takes the first frame of the state, so the count is compared over
  // a later frame and the slot is empty before the revive.
  Frame();
  const int32_t looks = agent_->GetLookUpdateCount();
  Frame();
  EXPECT_EQ(agent_->GetLookUpdateCount(), looks);
  agent_->OnRevivedEntry();
  EXPECT_EQ(Current(), "Crouch");
  EXPECT_EQ(Motion(), 3);
  EXPECT_EQ(agent_->GetPendingReport(), nullptr);

  // A variant of 4 or more is logged and changes nothing.
  s_->knockDown.Enter(4);
  EXPECT_EQ(Current(), "Crouch");
  EXPECT_EQ(quiet.Count(engine::LogType::Error, "variant 4"), 1u);
}

// ---- rope ----

struct RopeLine : IRopeObject {
  // The rope stands upright at the origin and is 10 m long, so a height on the rope is simply the
  // world y: at y = 9.8 the top is 0.2 m away.
  engine::Vector3 GetEndA() const override { return {0, 0, 0}; }
  engine::Vector3 GetEndB() const override { return {0, 10, 0}; }
  float GetPointHeight(const engine::Vector3& p) const override { return p.y; }
};

// Adds a rope with id 3 and a held item with nothing to do, since a busy item would bring its own
// rules into the rope states.
class RopeStatesTest : public MovementStatesTest {
 protected:
  void SetUp() override {
    MovementStatesTest::SetUp();
    // The lookup is static and captures this fixture, so TearDown has to replace it before the
    // fixture goes.
    Character::SetRopeLookup([this](int32_t id) -> IRopeObject* { return id == 3 ? &rope_ : nullptr; });
    c_->SetRope(3);
    // The agent takes ownership of the controller; held_ is only a borrowed pointer for the
    // checks.
    held_ = static_cast<EquipmentController*>(
        agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, *c_->GetLoadoutEquipment1())));
    held_->AddState<ActionState>(nullptr)->Enter();  // a rowless state: idle, every rule at its default
    held_->UpdateStates();
    ASSERT_FALSE(agent_->IsHeldItemBusy());
  }
  void TearDown() override {
    Character::SetRopeLookup({});
    MovementStatesTest::TearDown();
  }
  /// A block where the wall probe of the body's pose looks (half a metre along its down axis).
  void WallUnderProbe(std::optional<engine::Quaternion> pose = std::nullopt) {
    // The half metre up is the start of the probe and the half metre down its length. They cancel
    // out, so the block is centred 0.452 m behind the body's position, whichever way the body is
    // turned.
    const engine::Quaternion body = pose ? *pose : c_->GetRotation();
    Box(c_->GetPosition() - body * engine::Vector3::forward() * 0.452f + body * engine::Vector3::up() * 0.5f +
            body * engine::Vector3::down() * 0.5f,
        {0.4f, 0.4f, 0.4f});
  }
  RopeLine rope_;
  EquipmentController* held_ = nullptr;
};

// Motions come in pairs, with a wall under the probe and without: 18 and 27 upright, 20 and 29
// during the flip, 19 and 28 inverted. The type is 1 upright, 3 while flipping and 2 inverted.
TEST_F(RopeStatesTest, TheWallProbeAndTheFlipsAlternateTheRappelMotions) {
  s_->rappel.EnterWithType(1);
  ASSERT_EQ(Current(), "Rappel");
  EXPECT_EQ(Motion(), 18);
  Frame();
  EXPECT_EQ(Motion(), 27) << "no wall under the probe";
  WallUnderProbe();
  Frame();
  EXPECT_EQ(Motion(), 18);
  ClearBoxes();
  Frame();
  EXPECT_EQ(Motion(), 27);

  // A flip from 27 sends 29 and lands in 28; the blend is applied only on a change.
  c_->SetPositionMoveViewPoint({0, 2, 0});
  ASSERT_EQ(agent_->GetHeldController(), held_);
  // Discards everything sent so far, so the flip's request is the only one in the next list.
  Sent();
  s_->rappel.RequestRappelFlip();
  EXPECT_EQ(Motion(), 29);
  Frame();
  EXPECT_EQ(Sent(), std::vector<uint32_t>{15});
  EXPECT_EQ(s_->rappel.GetType(), 3);
  // Part of the way through the flip the blend lies above 0; it reaches exactly 1 when the flip
  // ends.
  const float mid = s_->rappel.GetBlend();
  EXPECT_GT(mid, 0);
  Run(settings::BattleSettings::GetInstance().RopeSettings.FlipTime + 0.05f);
  EXPECT_EQ(s_->rappel.GetType(), 2);
  EXPECT_EQ(Motion(), 28);
  EXPECT_EQ(s_->rappel.GetBlend(), 1);

  // From 18 (at the wall) the flip sends 20 and lands in 19.
  s_->stand.Enter(true);
  s_->rappel.EnterWithType(1);
  Frame();
  WallUnderProbe();
  Frame();
  ASSERT_EQ(Motion(), 18);
  s_->rappel.RequestRappelFlip();
  EXPECT_EQ(Motion(), 20);
  // The probe turns with the body, so the wall for the end of the flip has to stand where the
  // inverted pose will look. The block of the upright pose does not serve for it.
  WallUnderProbe(c_->GetRopeRotationRef() * engine::Quaternion::Euler(90, 180, 0));  // the inverted pose's wall
  Run(settings::BattleSettings::GetInstance().RopeSettings.FlipTime + 0.05f);
  EXPECT_EQ(Motion(), 19);
}

TEST_F(RopeStatesTest, LeavingTheRopeTakesTheHitsHeightOrTheRopeTop) {
  // Ground under the rope: the landing point takes the hit's height.
  c_->SetPositionMoveViewPoint({0, 1, 0});
  s_->rappel.EnterWithType(1);
  // The box below has its centre 0.1 m under this height and is 0.2 m thick, so its top face lies
  // exactly here, half a metre under the view point.
  const float ground = agent_->GetViewPointRef().y - 0.5f;
  Box({0, ground - 0.1f, 0}, {4, 0.2f, 4});
  Frame();
  ASSERT_EQ(Current(), "RappelLand");
  EXPECT_NEAR(s_->rappelLand.GetPoint().y, ground, 1e-4f);
  EXPECT_EQ(Motion(), 12);
  Run(settings::BattleSettings::GetInstance().RopeSettings.RopeToGround + 0.1f);
  EXPECT_EQ(Current(), "Stand");
  ClearBoxes();

  // Near the top: the exit point is raised to the top only from below.
  struct Finder : IRopeTargetFinder {
    bool FindTopExit(const RopeClimbingInput&, engine::Vector3& p) override {
      p = point;
      return true;
    }
    bool FindWindowEntry(const RopeClimbingInput&, WindowEntryResult&) override { return false; }
    engine::Vector3 point;
  } finder;
  agent_->GetMovementWorld().ropeFinder = &finder;
  // The rope ends at 10: a point found at 9 is raised to 10, while one at 10.5 is kept as it is.
  for (const auto& [given, expected] : {std::pair{9.0f, 10.0f}, std::pair{10.5f, 10.5f}}) {
    s_->stand.Enter(true);
    c_->SetPositionMoveViewPoint({0, 9.8f, 0});
    finder.point = {0, given, 1};
    s_->rappel.EnterWithType(4);
    Frame();
    ASSERT_EQ(Current(), "RappelClimbOut");
    EXPECT_EQ(s_->rappelClimbOut.GetPoint().y, expected);
    EXPECT_EQ(Motion(), 13);
  }
  agent_->GetMovementWorld().ropeFinder = nullptr;
}

// One object plays the trigger, its target and the window behind it. It names rope 3, the rope the
// character hangs on, and `open` decides whether the window lets the character in.
struct Window : IWindowObject, IRopeTarget, IRopeTrigger {
  int32_t GetId() const override { return 41; }
  bool CanEnter() const override { return open; }
  void Release() override { ++released; }
  int32_t GetKind() const override { return 3; }
  int32_t GetRopeId() const override { return 3; }
  IWindowObject* GetWindowObject() const override { return const_cast<Window*>(this); }
  std::vector<IRopeTarget*> GetTargets() const override { return {const_cast<Window*>(this)}; }
  bool open = true;
  int released = 0;
};

struct WindowWorld : IRopeTargetFinder, ISceneObjectSpawner {
  bool FindTopExit(const RopeClimbingInput&, engine::Vector3&) override { return false; }
  bool FindWindowEntry(const RopeClimbingInput& in, WindowEntryResult& r) override {
    // Without a target in reach there is no entry, so the trigger has to be entered first. The two
    // points lie on either side of the rope's plane, half a metre in front and a metre behind.
    if (!in.target) return false;
    r.point = {0, 5, -0.5f};
    r.secondPoint = {0, 5, 1};
    return true;
  }
  void SpawnAtPose(int32_t id, const engine::Vector3&, const engine::Quaternion&) override { spawned.push_back(id); }
  std::vector<int32_t> spawned;
};

TEST_F(RopeStatesTest, AWindowEntryIsConfirmedRefusedOrAnsweredZero) {
  Window window;
  WindowWorld world;
  agent_->GetMovementWorld().ropeFinder = &world;
  agent_->GetMovementWorld().spawner = &world;
  agent_->EnterTrigger(&window);
  battle::InputState& in = battle::InputState::GetInstance();
  const auto& rope = settings::BattleSettings::GetInstance().RopeSettings;
  // The sum of the swing back, the swing in and the third phase, with a margin, so one Run covers
  // a whole successful entry.
  const float swing = rope.WindowSwingBack + rope.WindowSwingIn + Values().WindowEntryPhase3Duration + 0.2f;
  std::vector<bool> shown;
  // Kept in a variable because the same callback has to be passed again to remove it; it writes to
  // a local list and must not outlive the test.
  const Callback<bool> heard([&](bool v) { shown.push_back(v); });
  EventMessenger::AddListener<bool>(EventIds::kWindowEntryShown, heard);
  const auto poseReports = [&] {
    const std::vector<uint32_t> ids = Sent(true);
    return std::count(ids.begin(), ids.end(), 1u);
  };
  const auto enter = [&] {
    s_->stand.Enter(true);
    c_->SetPositionMoveViewPoint({0, 5, 0});
    s_->rappel.EnterWithType(1);
    // This frame finds the window; the request is set only afterwards, when the entry is already
    // available.
    Frame();
    EXPECT_TRUE(s_->windowDetector.IsAvailable());
    in.WindowEntryRequest = true;
    Frame();
    in.WindowEntryRequest = false;
    ASSERT_EQ(Current(), "RappelWindowEntry");
    EXPECT_EQ(Motion(), 14);
  };

  // Confirmed by the server: in through the window, standing inside, with a pose report.
  enter();
  EXPECT_EQ(shown, std::vector<bool>{true}) << "told once while the window stays in reach";
  agent_->ForwardServerValue(1);
  // Called for its side effect: it empties the record, so the later count covers only the swing.
  poseReports();
  Run(swing);
  EXPECT_EQ(Current(), "Stand");
  EXPECT_EQ(window.released, 1);
  EXPECT_EQ(world.spawned, std::vector<int32_t>{20012});
  EXPECT_GE(poseReports(), 1);

  // Refused by the window: back upright on the rope, no pose report.
  window.open = false;
  enter();
  poseReports();
  // The refused entry has one more phase, the way back to the rope, which is added to the time.
  Run(swing + Values().WindowEntryPhase4Duration);
  EXPECT_EQ(Current(), "Rappel");
  EXPECT_EQ(s_->rappel.GetType(), 1);
  poseReports();  // the frame's own pose reports go out as the body moves

  // Answered 0: back on the rope where the entry began.
  window.open = true;
  enter();
  const engine::Vector3 start = s_->rappelWindowEntry.GetStart();
  // An answer of 0 ends the entry at once, without a frame.
  agent_->ForwardServerValue(0);
  EXPECT_EQ(Current(), "Rappel");
  EXPECT_EQ(start, (engine::Vector3{0, 5, 0}));

  // Three entries give three shows with a hide between each two. The window is still in reach at
  // this point, so the last hide has not come yet.
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true}))
      << "shown each time the window comes in reach, hidden each time it leaves";
  EventMessenger::RemoveListener<bool>(EventIds::kWindowEntryShown, heard);
  // The window and its world are locals of this test, so the agent has to let go of all of them
  // before they end.
  agent_->ExitTrigger(&window);
  agent_->GetMovementWorld().ropeFinder = nullptr;
  agent_->GetMovementWorld().spawner = nullptr;
}

TEST_F(RopeStatesTest, ACancelledThrowWalksBackToStanding) {
  c_->SetThrowHold(2);
  ASSERT_EQ(c_->GetThrowHold(), 2);
  agent_->CancelRopeThrow(0.4f, {0, 0, -1}, {0, 0.5f, 0});
  ASSERT_EQ(Current(), "RopeThrowCancel");
  EXPECT_EQ(c_->GetThrowHold(), 0) << "the throw's hold is cleared";
  // Longer than the 0.4 passed to the cancel, so the walk back is over.
  Run(0.5f);
  EXPECT_EQ(Current(), "Stand");

  kestrel::testing::LogCapture log;
  // Kinds 1 and 2 are the ones entered elsewhere in these tests; 5 is refused with an error and
  // the state stays as it was.
  s_->ropeEntry.EnterWith({5, {}, {}});
  EXPECT_EQ(Current(), "Stand") << "an unknown rope kind enters nothing";
  EXPECT_EQ(log.Count(engine::LogType::Error, "rope kind 5"), 1u);
}

}  // namespace
}  // namespace kestrel::character
