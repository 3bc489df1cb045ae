// A character going down: the fall computed from a ground probe, the agent
// moving it along on the battle clock and stepping the blocked state, revive,
// links, the standing-team count; the motion-state height rule; the scripted
// pose sequences (fixed gun, leap, rope throw, operating pose).

#include "CharacterFixture.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/BattleObjects.h"
#include "character/core/CharacterAgent.h"
#include "character/core/CharacterCommander.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/physics/Collider.h"
#include "net/lobby/ConnectionHolder.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {

using testing::CharacterWorld;
using testing::ViewOf;
using Kind = battle::CharacterHooks::AgentKind;
namespace ch = battle::channel;

// A bare scene item for the link tests. It owns nothing and reports a fixed id, so a test can
// compare its address for the current link and its id for the remembered one.
struct Item final : battle::ISceneItem {
  explicit Item(uint64_t id) : id_(id) {}
  ecs::PackedId GetId() const override { return ecs::PackedId(id_); }
  bool IsInteractable() const override { return true; }
  bool IsDestroyed() const override { return false; }
  uint64_t id_;
};

// Shared setup for the tests below: live session, clock at 0, local team 1 and a floor with its
// top at y = 0. Time moves only through At and agents act only when a test calls Tick, so each
// step happens at a chosen instant.
class Down : public CharacterWorld {
 protected:
  void SetUp() override {
    // Read before InstallCharacterHooks replaces them, because TearDown puts these back; swapping
    // the two lines would restore the test's own hooks.
    before_ = battle::BattleSession::GetCharacterHooks();
    InstallCharacterHooks();
    auto& holder = net::ConnectionHolder::GetInstance();
    // The holder is a singleton that can already carry session info from an earlier test, so Init
    // runs only when there is none. The team id is then set every time.
    if (!holder.GetSessionInfo()) holder.Init();
    holder.GetSessionInfo()->SetTeamId(1);
    ground_ = engine::GameObject::Create("Ground");
    // A box 1 high centred at -0.5 has its top at y = 0, so a character's y is also its distance
    // to the ground. The floor reaches 10 units each way in x and z.
    ground_->transform()->SetPosition({0, -0.5f, 0});
    ground_->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
    Session().SetState(battle::BattleSession::kLive);
    At(0);  // from 0, a time on the clock is exactly the time elapsed
  }
  void TearDown() override {
    // The agent is released first, while the character it works on still exists.
    for (auto& [c, agent] : made_) {
      agent->Release();
      c->Destroy();
    }
    battle::BattleSession::SetCharacterHooks(before_);
  }
  /// A started remote agent of a character at `position`.
  CharacterAgent* Make(uint8_t id, engine::Vector3 position, int team = 2) {
    // Held by pointer for the life of the fixture, so the spawn info handed to Create keeps its
    // address when the vector grows.
    spawns_.push_back(Spawn(id, 1001, 1002, {}, position, engine::Quaternion::identity(), 1, team));
    auto c = Character::Create(*spawns_.back(), false);
    auto* agent = dynamic_cast<CharacterAgent*>(
        battle::BattleSession::GetCharacterHooks().createAgent(Kind::kRemote, c.get(), {}, "Agent"));
    agent->Initialise();
    // Ownership moves into made_ only after the raw pointer has been used. Moving the unique_ptr
    // leaves the character at the same address, so the agent's pointer stays good.
    made_.emplace_back(std::move(c), agent);
    return agent;
  }
  // Sets the clock and brings the timeline to the same time. It does not tick agents, so a test
  // calls Tick itself after it.
  void At(float t) {
    Session().GetClock().SetTime(t);
    Session().GetTimeline().AdvanceTo(t);
  }
  // Read before and after a call; the difference shows whether the call sent anything to the
  // timeline.
  size_t Recorded() { return static_cast<size_t>(Session().GetTimeline().HistoryCount()); }

  battle::CharacterHooks before_;
  engine::Ref<engine::GameObject> ground_;
  std::vector<std::unique_ptr<battle::CharacterSpawnInfo>> spawns_;
  std::vector<std::pair<std::unique_ptr<Character>, CharacterAgent*>> made_;
};

TEST_F(Down, TheFallComesFromTheGroundBelowAndTheSpeedDownward) {
  // The acceleration a is 8. From rest at height 2 the time is sqrt(4 / 8) = 0.7071. With a
  // downward speed of 2 it solves 4t^2 + 2t = 2, which gives t = 0.5.
  struct Case {
    const char* what;
    float height;
    float vy;
    float fallTime;
  } cases[] = {
      {"from rest: sqrt(2d/a)", 2, 0, 0.70710677f},
      {"moving up starts at 0", 2, 3, 0.70710677f},
      {"moving down: (a/2)t^2 + ut = d", 2, -2, 0.5f},
  };
  uint8_t id = 1;
  for (const Case& k : cases) {
    Character& c = *Make(id++, {0, k.height, 0})->GetCharacter();
    c.SetVelocity(0, k.vy, 0);
    int raised = 0;
    c.BlockedStateChanged.Add([&] { ++raised; });
    // A non-empty pair, so that finding it Empty afterwards proves StartDown cleared it.
    c.SetDisplayPair({3, 4});
    c.StartDown(7, 0x12345, {1, 0, 0});
    const DownTrajectory& t = c.GetDownTrajectory();
    EXPECT_EQ(c.GetBlockedState(), 1) << k.what;
    EXPECT_EQ(raised, 1) << k.what;
    // The fall speed counts downward as positive: vy = -2 gives 2, while vy = 3 is cut to 0 and
    // the fall is timed as if from rest.
    EXPECT_EQ(t.InitialFallSpeed, std::max(0.0f, -k.vy)) << k.what;
    EXPECT_NEAR(t.FallTime, k.fallTime, 1e-4f) << k.what;
    EXPECT_NEAR(t.LandingPoint.y, 0, 1e-3f) << k.what;
    EXPECT_EQ(t.DownDuration, 1) << k.what;
    EXPECT_EQ(t.ExtraTime, 0) << k.what;
    EXPECT_EQ(c.GetDownStartTime(), 0) << k.what;
    EXPECT_EQ(c.GetDisplayPair(), IdPair::Empty) << k.what;
    EXPECT_EQ(c.GetDownParamB(), 0x2345) << "the low 16 bits";
    EXPECT_FALSE(c.GetFlagA()) << k.what;
    EXPECT_EQ(ViewOf(c)->Count("OnDownStarted"), 1) << k.what;
  }
}

TEST_F(Down, ARopeDropLastsAtLeastTheRopeTimeAndItsProgressEndsAfterTheExtraTime) {
  Character& c = *Make(1, {0, 0.3f, 0})->GetCharacter();
  // Set before StartDown, because the state held at that moment selects the rope times: duration
  // 0.5 and extra 0.5 in place of 1 and 0.
  c.SetMotionState({18, 0, 0});
  c.StartDown(0, 0, {});
  const DownTrajectory& t = c.GetDownTrajectory();
  EXPECT_NEAR(t.FallTime, std::sqrt(0.6f / 8), 1e-3f) << "the probe starts above the body, the landing below it";
  // The fall itself takes only about 0.27 s, so the duration is held up at 0.5.
  EXPECT_EQ(t.DownDuration, 0.5f);
  EXPECT_EQ(t.ExtraTime, 0.5f);
  // Progress here is the elapsed time over duration plus extra time, 0.5 + 0.5 = 1 s. So 0.25 s
  // gives 0.25, and 3 s is held at 1.
  struct Step {
    float e;
    float progress;
  } steps[] = {{0, 0}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1, 1}, {3, 1}};
  for (const Step& s : steps) {
    At(s.e);
    EXPECT_NEAR(c.GetDownProgress(), s.progress, 1e-5f) << s.e;
  }
  c.SetMotionState({1, 0, 0});
  At(0.5f);
  EXPECT_NEAR(c.GetDownProgress(), 0.5f, 1e-5f) << "off the rope: the share of the down duration";
}

TEST_F(Down, NoGroundLeavesTheCharacterWhereItIsWithALog) {
  // x = 50 lies far beyond the floor's edge at 10, so the probe finds nothing.
  Character& c = *Make(1, {50, 2, 0})->GetCharacter();
  kestrel::testing::LogCapture log;
  c.StartDown(0, 0, {});
  EXPECT_TRUE(log.Contains("no ground"));
  EXPECT_EQ(c.GetDownTrajectory().LandingPoint.y, 2);
  // With no ground the time is a fixed 0.5, not one worked out from the height of 2.
  EXPECT_EQ(c.GetDownTrajectory().FallTime, 0.5f);
}

TEST_F(Down, TheAgentFallsAlongTheTrajectoryThenStepsTheState) {
  CharacterAgent* agent = Make(1, {0, 1, 0});
  Character& c = *agent->GetCharacter();
  agent->EnterDown(0, 0, {});
  const float d = c.GetDownTrajectory().FallTime;
  // From height 1 at rest: sqrt(2 / 8) = 0.5.
  ASSERT_NEAR(d, 0.5f, 1e-5f);
  At(d / 2);
  agent->Tick();
  EXPECT_NEAR(c.GetPosition().y, 0.75f, 1e-4f) << "a quarter of the path in half the time";
  // The view point uses the same quarter share as the body. It goes from 2.6 towards 0.25 above
  // the body's present height, so 2.6 + (1.0 - 2.6) * 0.25 = 2.2.
  EXPECT_NEAR(c.GetViewPoint().y, 2.6f + (0.75f + 0.25f - 2.6f) * 0.25f, 1e-4f) << "from the start view point";

  At(d);  // exactly the fall time: the landing branch
  agent->Tick();
  EXPECT_EQ(c.GetPosition().y, c.GetDownTrajectory().LandingPoint.y);
  EXPECT_NEAR(c.GetViewPoint().y, 0.25f, 1e-4f);
  const size_t sent = Recorded();
  agent->Tick();
  EXPECT_EQ(Recorded(), sent) << "landed: nothing is sent again";
  EXPECT_EQ(c.GetBlockedState(), 1);

  // The steps count from the start of the down, not from the landing: state 2 comes at the down
  // duration of 1 s, and state 3 at 3 s but not yet at 2.9.
  At(1);
  agent->Tick();
  EXPECT_EQ(c.GetBlockedState(), 2);
  EXPECT_TRUE(c.IsDead());
  At(2.9f);
  agent->Tick();
  EXPECT_EQ(c.GetBlockedState(), 2);
  At(3);
  agent->Tick();
  EXPECT_EQ(c.GetBlockedState(), 3);

  // Revive: up again, the start at +inf so the steps stay off.
  Item bench(99);
  agent->Revive({5, 6}, 2, &bench, {});
  EXPECT_EQ(c.GetBlockedState(), 0);
  EXPECT_TRUE(std::isinf(c.GetDownStartTime()));
  EXPECT_EQ(c.GetDownProgress(), 0);
  EXPECT_EQ(c.GetDisplayPair(), IdPair(5, 6));
  EXPECT_EQ(c.GetLifeStage(), 2);
  EXPECT_TRUE(c.GetFlagA());
  EXPECT_EQ(agent->GetLinkedObject(), &bench);
  EXPECT_EQ(ViewOf(c)->Count("OnRevived"), 1);
}

TEST_F(Down, ABlockedStateOutOfRangeIsRefused) {
  Character& c = *Make(1, {0, 1, 0})->GetCharacter();
  int raised = 0;
  c.BlockedStateChanged.Add([&] { ++raised; });
  c.SetBlockedState(2);
  c.SetBlockedState(2);
  EXPECT_EQ(raised, 2) << "every write raises, also an unchanged one";
  kestrel::testing::LogCapture log;
  // 4 and -1 lie just outside the two ends of the valid range 0 to 3. A refused write logs, keeps
  // the old state and raises nothing.
  c.SetBlockedState(4);
  c.SetBlockedState(-1);
  EXPECT_EQ(log.Count("out of range"), 2u);
  EXPECT_EQ(c.GetBlockedState(), 2);
  EXPECT_EQ(raised, 2);
}

TEST_F(Down, LinksKeepTheIdOfWhatTheyLastHeld) {
  CharacterAgent* agent = Make(1, {0, 1, 0});
  Character& c = *agent->GetCharacter();
  Item a(11), b(12);
  // The remembered id changes when a link is replaced or dropped, not when it is made. Linking a
  // to an empty slot leaves 0, and replacing a with b stores a's 11.
  c.SetLinkedObject(&a);
  EXPECT_EQ(c.GetSpecialModeData().value, 0u);
  c.SetLinkedObject(&a);
  EXPECT_EQ(c.GetSpecialModeData().value, 0u) << "the same item twice changes nothing";
  c.SetLinkedObject(&b);
  EXPECT_EQ(c.GetSpecialModeData().value, 11u);
  EXPECT_EQ(agent->SetLinkedObject(&a, 0), &b) << "mode 0 clears only the current one";
  // Mode 3 with the current item b drops the link, so b's id 12 is now the remembered one.
  EXPECT_EQ(agent->SetLinkedObject(&b, 3), nullptr);
  EXPECT_EQ(c.GetSpecialModeData().value, 12u);
  EXPECT_EQ(agent->SetLinkedObject(&a, 2), &a);
  c.StartDown(0, 0, {});
  EXPECT_EQ(c.GetLinkedObject(), nullptr) << "going down unlinks";
}

TEST_F(Down, TheStandingCountOfAnotherTeamIsBroadcast) {
  std::vector<int> counts;
  const Callback<int> listener([&](int n) { counts.push_back(n); });
  EventMessenger::AddListener<int>(EventIds::At(39), listener);
  CharacterAgent* a = Make(1, {0, 1, 0});
  CharacterAgent* b = Make(2, {1, 1, 0});
  CharacterAgent* c = Make(3, {2, 1, 0});
  CharacterAgent* friendly = Make(4, {3, 1, 0}, 1);
  // Make does not register agents with the battle context, so the players are entered by hand
  // before anyone goes down.
  for (CharacterAgent* agent : {a, b, c, friendly}) Context().GetPlayers()[agent->GetCharacterId()] = agent;
  // The listener is already on, so the single entry in counts also shows that writing the state
  // directly broadcasts nothing. Of team 2, b is out and a falls next, which leaves 1.
  b->GetCharacter()->SetBlockedState(2);
  a->EnterDown(0, 0, {});
  friendly->EnterDown(0, 0, {});
  // Listener and players are removed before the test ends: the callback refers to the local
  // counts, and the player entries point at agents that TearDown releases.
  EventMessenger::RemoveListener<int>(EventIds::At(39), listener);
  Context().GetPlayers().clear();
  EXPECT_EQ(counts, std::vector<int>{1}) << "c still stands; the local team's are not counted";
}

// ---- the height of the motion state ----

class Height : public Down {
 protected:
  void SetUp() override {
    // The base setup must come first, since Make creates its agent through the hooks installed
    // there.
    Down::SetUp();
    agent_ = Make(1, {0, 0, 0});
    c_ = agent_->GetCharacter();
  }
  void State(int32_t id) { battle::CommandCenter::SetMotionState(c_, id); }
  float Duration() { return c_->GetBlendDuration(ch::HeightOffsetB{}); }
  CharacterAgent* agent_ = nullptr;
  Character* c_ = nullptr;
};

TEST_F(Height, EachStateBlendsToItsHeightOverATimeThatDependsOnTheStateLeft) {
  State(3);
  // The clock stands still in this test, so a blend would stay at its start. The snap puts the
  // height at 1.0 at once and gives the next blend a known starting point.
  agent_->SnapStateHeight();
  ASSERT_NEAR(c_->GetStateHeight().y, 1.0f, 1e-6f);
  State(1);  // from crouching: |1.6 - 1.0| at the stand-crouch speed of 2
  EXPECT_TRUE(c_->IsBlending(ch::HeightOffsetB{}));
  EXPECT_NEAR(Duration(), 0.3f, 1e-5f);
  EXPECT_EQ(c_->GetBlendTo(ch::HeightOffsetB{}).y, 1.6f);

  const size_t sent = Recorded();
  agent_->RefreshStateHeight();
  EXPECT_EQ(Recorded(), sent) << "no resend of the running target";

  State(4);
  EXPECT_NEAR(Duration(), 0.2f, 1e-6f);
  State(2);  // from 4: the fixed time
  EXPECT_NEAR(Duration(), 0.2f, 1e-6f);
  State(18);
  EXPECT_NEAR(Duration(), 0.15f, 1e-6f);
  EXPECT_EQ(c_->GetBlendTo(ch::HeightOffsetB{}).y, settings::BattleSettings::GetInstance().CharacterCore.RopeBodyOffset);

  for (int32_t untouched : {41, 49}) {
    // Ends the blend left by the previous state; otherwise IsBlending would report that one and
    // not what the new state does.
    agent_->StopPoseWork();
    State(untouched);
    EXPECT_FALSE(c_->IsBlending(ch::HeightOffsetB{})) << untouched << " leaves the height alone";
  }
}

TEST_F(Height, LowStatesBindTheFieldOfViewAndTheSnapAlwaysSends) {
  const size_t timers = agent_->GetPresenter().RunningCount();
  State(44);
  EXPECT_EQ(agent_->GetPresenter().RunningCount(), timers + 1);
  EXPECT_EQ(c_->GetBlendTo(ch::HeightOffsetB{}).y, settings::BattleSettings::GetInstance().ProneHeight);
  const size_t sent = Recorded();
  agent_->SnapStateHeight();
  // The second snap finds the height already right and still sends, unlike RefreshStateHeight,
  // which skips a target already running.
  agent_->SnapStateHeight();
  EXPECT_GE(Recorded(), sent + 2);
  EXPECT_FALSE(agent_->NeedsStateHeight(c_->GetStateHeight().y));
}

}  // namespace
}  // namespace kestrel::character

// ---- scripted pose sequences ----

namespace kestrel::character {
namespace {

// Adds nothing to Height; it only gives the pose sequences a suite name of their own.
class Sequence : public Height {};

TEST_F(Sequence, LateLeapStepsAreShortenedNeverBelowZeroAndTheLandingKeepsAnotherState) {
  // Leap speed 3 over 3 units: a move of 1 s; the first step 0.4 - 0.1 s.
  auto leap = [&](float t0) {
    At(t0);
    // The crossing runs from z = 1 to z = 4, the 3 units that take 1 s.
    agent_->BeginLeap({0, 0, 1}, {}, {0, 0, 4}, {0, 0, 5});
    EXPECT_NEAR(c_->GetBlendDuration(ch::Position{}), 0.3f, 1e-6f);
    At(t0 + 0.5f);  // 0.2 s late: the 0.1 s pause is consumed
    agent_->Tick();
    agent_->Tick();  // the pause of 0 s ends at once, late by 0
    EXPECT_NEAR(c_->GetBlendDuration(ch::Position{}), 1, 1e-5f) << "across, in full";
    EXPECT_NEAR(c_->GetBlendDuration(ch::HeightOffset{}), 0.8f, 1e-5f) << "the view across, 0.2 s shorter";
    At(t0 + 3);  // the move ends 1.5 s late: landing time 0.3 - 1.5 gives 0
    agent_->Tick();
    EXPECT_EQ(c_->GetMotionState(), 26);
    EXPECT_EQ(c_->GetBlendDuration(ch::Position{}), 0);
  };
  leap(0);
  // The landing of 0 s still needs one more Tick to finish, and that Tick turns state 26 into 1.
  agent_->Tick();
  EXPECT_EQ(c_->GetMotionState(), 1) << "landed";
  leap(10);
  // Changed between the start of the landing and its last Tick. The reset to 1 applies only while
  // the state is still the leap's own 26.
  State(3);
  agent_->Tick();
  EXPECT_EQ(c_->GetMotionState(), 3) << "another state took over: not reset";
}

TEST_F(Sequence, RopeThrowsMoveToTheirTargetAndHoldIt) {
  const auto& rope = settings::BattleSettings::GetInstance().RopeSettings;
  // Indoors the forced move is shorter than the throw: moved within it, then held.
  RopeThrow indoors{RopeThrow::kIndoors, {2, 0, 0}, engine::Quaternion::identity()};
  agent_->BeginRopeThrow(indoors);
  // The premise of the check below: the hold lasts the total minus the displacement time, which
  // must be above zero for there to be a hold.
  ASSERT_LT(rope.IndoorDisplacement, rope.IndoorThrow.Total);
  EXPECT_NEAR(c_->GetBlendDuration(ch::Position{}), rope.IndoorDisplacement, 1e-6f);
  At(rope.IndoorDisplacement);
  agent_->Tick();
  EXPECT_NEAR(c_->GetBlendDuration(ch::Position{}), rope.IndoorThrow.Total - rope.IndoorDisplacement, 1e-5f);
  EXPECT_EQ(c_->GetBlendTo(ch::Position{}).x, 2);

  // From a railing: the throw distance in front along the throw rotation, at the current height.
  agent_->StopPoseWork();
  // A turn of 90 degrees about y points forward along +x, so the distance is added to x and z
  // stays 2. The y of 5 differs from the character's height to show that it is ignored.
  RopeThrow railing{RopeThrow::kRailing, {1, 5, 2}, engine::Quaternion::Euler(0, 90, 0)};
  agent_->BeginRopeThrow(railing);
  const engine::Vector3 to = c_->GetBlendTo(ch::Position{});
  EXPECT_NEAR(to.x, 1 + rope.RailingThrowDistance, 1e-5f);
  EXPECT_NEAR(to.y, c_->GetPosition().y, 1e-5f);
  EXPECT_NEAR(to.z, 2, 1e-5f);

  // Out of range: logged, nothing blended.
  kestrel::testing::LogCapture log;
  // Counted after the valid throws, so an equal count means that neither bad call reached the
  // timeline.
  const size_t sent = Recorded();
  agent_->BeginRopeThrow(RopeThrow{7, {}, engine::Quaternion::identity()});
  agent_->BeginOperatePose({}, engine::Quaternion::identity(), {0.2f, 1, 0.5f}, 3);
  EXPECT_EQ(Recorded(), sent);
  EXPECT_TRUE(log.Contains("origin 7"));
  EXPECT_TRUE(log.Contains("mode 3"));
}

TEST_F(Sequence, GunApproachAndOperatePose) {
  const auto& gun = settings::BattleSettings::GetInstance().MountedGunSettings;
  const engine::Quaternion r = engine::Quaternion::Euler(0, 90, 0);
  agent_->BlendToGunApproach({3, 0, 0}, r, 0.5f);
  // The mount offsets are in the gun's own space: rotated by the gun's rotation first, then added
  // to its position. The eye position below is treated the same way.
  const engine::Vector3 standOff = engine::Vector3(3, 0, 0) + r * gun.MountPosition;
  EXPECT_NEAR((c_->GetBlendTo(ch::Position{}) - standOff).magnitude(), 0, 1e-5f);
  EXPECT_NEAR((c_->GetBlendTo(ch::HeightOffset{}) - (engine::Vector3(3, 0, 0) + r * gun.MountEyePosition)).magnitude(),
              0, 1e-5f);
  EXPECT_NEAR(c_->GetBlendDuration(ch::Position{}), 0.5f, 1e-6f);

  // Mode 2: the fixed operating height, back to standing after the hold.
  agent_->BeginOperatePose({1, 0, 1}, r, {0.2f, 1.0f, 0.4f}, 2);
  EXPECT_NEAR(c_->GetBlendTo(ch::HeightOffsetB{}).z, 0.207204f, 1e-6f);
  // The hold ends at the third timing, 0.4 s. The way back to standing then takes 1.0 - 0.4 = 0.6
  // s, so the whole pose ends at the second timing, 1.0 s.
  At(0.4f);
  agent_->Tick();
  EXPECT_EQ(c_->GetBlendTo(ch::HeightOffsetB{}).y, settings::BattleSettings::GetInstance().StandHeight);
  EXPECT_NEAR(Duration(), 0.6f, 1e-5f);
}

}  // namespace
}  // namespace kestrel::character
