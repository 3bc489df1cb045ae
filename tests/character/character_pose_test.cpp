// A character's pose setters, lean steps, motion state and rope window,
// on a character made from a spawn record with its second view bound.

#include <cmath>
#include <limits>

#include "CharacterFixture.h"
#include "battle/buffs/BuffTables.h"
#include "battle/buffs/BuffSet.h"
#include "config/ConfigTables.h"
#include "config/tables/motion_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;
using testing::CharacterWorld;
using testing::ViewOf;

// Each component is compared on its own with a tolerance of 1e-4, so a failure shows which axis is
// off as well as the label.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}
// A quaternion and its negation describe the same rotation, so the absolute dot product is
// compared with 1 instead of the four components.
void ExpectSame(const Quaternion& a, const Quaternion& b, const char* what) {
  EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, 1e-5f) << what;
}

// The view is a raw pointer taken from the character and is usable only while the character lives.
// TearDown tests for null because a failed assertion in SetUp can leave no character to destroy.
class CharacterPose : public CharacterWorld {
 protected:
  void SetUp() override {
    spawn_ = Spawn(4);
    character_ = Character::Create(*spawn_, false);
    ASSERT_NE(character_, nullptr);
    ASSERT_NE(ViewOf(*character_), nullptr);
    view_ = ViewOf(*character_);
  }
  void TearDown() override {
    if (character_) character_->Destroy();
  }
  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<Character> character_;
  presentation::CharacterViewBase* view_ = nullptr;
};

TEST_F(CharacterPose, KeepingOrMovingTheViewPoint) {
  Character& c = *character_;
  // Puts the body at {1, 0, 2} without rotation and the view point 1.6 above it. The view point is
  // set last because the two calls before it keep the old view point and therefore change the
  // offset.
  auto start = [&] {
    c.SetRotationKeepViewPoint(Quaternion::identity());
    c.SetPositionKeepViewPoint({1, 0, 2});
    c.SetViewPoint({1, 1.6f, 2});
  };
  start();
  c.SetPositionKeepViewPoint({3, 0, 2});
  ExpectNear(c.GetViewPoint(), {1, 1.6f, 2}, "the view point stays");
  // The state height is the offset from body to view point: {1, 1.6, 2} minus {3, 0, 2} gives {-2,
  // 1.6, 0}.
  ExpectNear(c.GetStateHeight(), {-2, 1.6f, 0}, "the body moves under it");
  start();
  c.SetPositionMoveViewPoint({3, 0, 2});
  ExpectNear(c.GetStateHeight(), {0, 1.6f, 0}, "the offset stays");
  ExpectNear(c.GetViewPoint(), {3, 1.6f, 2}, "the view point follows");

  // A turned body keeps its view point in the world and changes the offset.
  const Quaternion q = Quaternion::Euler(0, 90, 0);
  c.SetRotationKeepViewPoint(q);
  ExpectNear(c.GetViewPoint(), {3, 1.6f, 2}, "rotation keeps");
  // The offset is stored in the body's own space, so it has to be turned by the body's rotation
  // before it is added to the position. With the identity rotation set below, the plain sum is
  // enough.
  ExpectNear(c.GetPosition() + q * c.GetStateHeight(), c.GetViewPoint(), "relation kept");
  c.SetRotationMoveViewPoint(Quaternion::identity());
  ExpectNear(c.GetViewPoint(), c.GetPosition() + c.GetStateHeight(), "rotation moves");
}

TEST_F(CharacterPose, PositionChangedIsRaisedBeforeTheViewHears) {
  std::vector<std::string> order;
  // Calls made while the character was being created are cleared, so the list compared at the end
  // holds just those of the one position change.
  view_->recording = true;
  view_->ClearCalls();
  // The handler writes down how many view calls exist at the moment it runs; a count of 0 proves
  // that the event came first.
  character_->PositionChanged.Add([&] { order.push_back("event, view calls so far " + std::to_string(view_->Count("OnPositionSet"))); });
  character_->SetPositionMoveViewPoint({1, 2, 3});
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0], "event, view calls so far 0");
  EXPECT_EQ(view_->Calls(), (std::vector<std::string>{"OnPositionSet", "OnViewPointChanged"}));
}

TEST_F(CharacterPose, LookAndAim) {
  Character& c = *character_;
  const Quaternion aimBefore = c.GetAimRotationValue();
  // The aim is the product look * A * input. Turning the look alone must leave that product
  // unchanged, so the other factors have to absorb the turn; the next check confirms that the
  // three still multiply to the aim.
  c.SetLookRotation(Quaternion::Euler(0, 40, 0));
  ExpectSame(c.GetAimRotationValue(), aimBefore, "a look turn keeps the aim");
  ExpectSame(c.GetLookRotation() * c.GetAimRotationA() * c.GetInputRotation(), c.GetAimRotationValue(), "relation");
  c.SetLookRotationKeepOffset(Quaternion::Euler(0, 80, 0));
  // No look input has been given yet, so the input factor is the identity and drops out of the
  // expected product.
  ExpectSame(c.GetAimRotationValue(), Quaternion::Euler(0, 80, 0) * c.GetAimRotationA(), "the aim turns with it");

  int aimEvents = 0;
  c.AimRotationChanged.Add([&] { ++aimEvents; });
  view_->ClearCalls();
  // The first argument is the yaw and the second the pitch with its sign turned: (30, 10) becomes
  // Euler(-10, 30, 0).
  c.SetLookInput(30, 10);
  ExpectSame(c.GetInputRotation(), Quaternion::Euler(-10, 30, 0), "input rotation");
  ExpectSame(c.GetAimRotationValue(), c.GetLookRotation() * c.GetAimRotationA() * Quaternion::Euler(-10, 30, 0),
             "aim from the input");
  EXPECT_NEAR(c.GetViewRotation().eulerAngles().y, c.GetAimAngles().y, 1e-3f);
  EXPECT_EQ(aimEvents, 1);
  EXPECT_EQ(view_->Count("OnAimChanged"), 1);

  // Without a view the aim setters skip the notification.
  c.SetViewObject(nullptr);
  // These three calls set each factor of the aim to the identity in turn, so the product is the
  // identity and the aim points along +z.
  c.SetAimOffset(Quaternion::identity());
  c.SetLookRotationKeepOffset(Quaternion::identity());
  c.SetLookInput(0, 0);
  ExpectSame(c.GetAimRotationValue(), Quaternion::identity(), "all identity");
  ExpectNear(c.GetAimDirection(), {0, 0, 1}, "aim direction");
}

TEST_F(CharacterPose, ANaNVelocityIsLoggedAndStored) {
  kestrel::testing::LogCapture log;
  // The NaN is reported once but not refused, and the components next to it are stored as given.
  character_->SetVelocity(std::numeric_limits<float>::quiet_NaN(), 1, 2);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(std::isnan(character_->GetVelocity().x));
  EXPECT_EQ(character_->GetVelocity().y, 1);
}

// UpdateLean collects frame time and spends it in fixed steps of 0.02 s, so the lean's speed does
// not depend on the frame rate. A frame of 1/60 s is shorter than a step and runs one at most,
// which is why frames with a changed value can be counted as steps.
TEST_F(CharacterPose, FiftyLeanStepsASecondAtSixtyFrames) {
  Character& c = *character_;
  c.SetRequestedLeanSide(3);
  int stepsSeen = 0;
  float last = c.GetLeanValue(2);
  // Channel C moves 0.1 a step until it reaches +1, so count its moves over ten frames first.
  for (int frame = 0; frame < 12; ++frame) {
    c.UpdateLean(1.0f / 60);
    if (c.GetLeanValue(2) != last) ++stepsSeen;
    last = c.GetLeanValue(2);
  }
  // 12 / 60 s is 0.2 s, and 0.2 / 0.02 is 10. The time left over after each frame has to be
  // carried to the next, or no step would ever run at this frame rate.
  EXPECT_EQ(stepsSeen, 10) << "twelve frames of 1/60 s hold ten 0.02 s steps";

  // A default-constructed character has no spawn record and no bound view, and its lean still has
  // to run.
  Character fresh;
  fresh.SetRequestedLeanSide(3);
  int steps = 0;
  float before = fresh.GetLeanValue(0);
  for (int frame = 0; frame < 60; ++frame) {
    fresh.UpdateLean(1.0f / 60);
    // Channel A gains 0.08 a step and passes 1 on the 13th (13 * 0.08 = 1.04), where it is clamped
    // and its rate becomes 0. From then on the second condition counts each frame.
    if (fresh.GetLeanValue(0) != before || fresh.GetLeanRate(0) == 0) ++steps;
    before = fresh.GetLeanValue(0);
  }
  EXPECT_GE(steps, 48) << "a second of frames runs 50 steps (channel A stops at +1 after 13)";
}

TEST_F(CharacterPose, LeaningRightFromTheCentre) {
  Character& c = *character_;
  int sideEvents = 0;
  c.LeanSideChanged.Add([&] { ++sideEvents; });
  c.SetRequestedLeanSide(3);
  c.SetRequestedLeanSide(3);
  EXPECT_EQ(sideEvents, 1) << "the same side twice raises once";
  float amount = 0;
  for (int i = 1; i <= 10; ++i) {
    c.UpdateLean(0.02f);
    EXPECT_NEAR(c.GetLeanValue(2), 0.1f * i, 1e-5f) << i;
    // The amount follows channel C by a fifth of the remaining distance in each step, after C has
    // moved. Step 1 gives 0.1 * 0.2 = 0.02; step 2 gives 0.02 + (0.2 - 0.02) * 0.2 = 0.056.
    amount += (c.GetLeanValue(2) - amount) * 0.2f;
    EXPECT_NEAR(c.GetLeanAmount(), amount, 1e-5f) << i;
  }
  EXPECT_EQ(c.GetLeanSide(), 3);
  EXPECT_NE(c.GetLeanRate(2), 0) << "exactly +1 is not above the target: the rate stays";
  c.UpdateLean(0.02f);
  EXPECT_EQ(c.GetLeanValue(2), 1.0f);
  EXPECT_EQ(c.GetLeanRate(2), 0) << "the 11th step overshoots, is clamped and clears the rate";
  EXPECT_GT(view_->Count("OnLeanChanged"), 0);

  // Side to side uses the doubled switch rate and crosses 0 without stopping.
  c.SetRequestedLeanSide(2);
  c.UpdateLean(0.02f);
  // The rate is -6.67 a second, or about -0.133 a step. Eight steps from +1 therefore end near
  // -0.067: past 0, with the rate still running towards the other side.
  EXPECT_NEAR(c.GetLeanRate(2), -2 / 0.3f, 1e-3f);
  for (int i = 0; i < 7; ++i) c.UpdateLean(0.02f);
  EXPECT_LT(c.GetLeanValue(2), 0);
  EXPECT_NE(c.GetLeanRate(2), 0);

  // Reset jumps the outputs to the requested side and leaves the values.
  const float valueC = c.GetLeanValue(2);
  c.SetRequestedLeanSide(3);
  // Requesting side 3 alone would let the outputs ease over in steps; the reset sets them to their
  // end values at once. Channel C keeps its slightly negative value but loses its rate.
  c.ResetLean();
  EXPECT_EQ(c.GetLeanAmount(), 1);
  EXPECT_EQ(c.GetLeanBlendA(), 1);
  EXPECT_EQ(c.GetLeanBlendB(), 1);
  EXPECT_EQ(c.GetLeanValue(2), valueC);
  EXPECT_EQ(c.GetLeanRate(2), 0);
  // At a full lean to side 3 the view point is shifted by 0.5 along the aim's own right axis, not
  // the world's.
  ExpectNear(c.GetLeanedViewPoint(), c.GetViewPoint() + c.GetAimRotationValue() * Vector3(0.5f, 0, 0), "leaned");
}

TEST_F(CharacterPose, BackToTheCentreKeepsARateAtZero) {
  Character c;
  c.SetRequestedLeanSide(3);
  c.UpdateLean(0.02f);  // A at 0.08 with a running rate
  c.SetRequestedLeanSide(1);
  c.UpdateLean(0.02f);
  // Side 1 is the centre, with target 0. The return runs at 2.5 a second, 0.05 a step, so A goes
  // from 0.08 to 0.03 and has not arrived; that is why the rate is still set.
  EXPECT_NEAR(c.GetLeanRate(0), -1 / 0.4f, 1e-4f) << "a value above 0 turns back";
  EXPECT_EQ(c.GetLeanTarget(), 0);
}

TEST_F(CharacterPose, MotionStateChangesTakeTheirGroupsSpeeds) {
  Character& c = *character_;
  const auto* row = config::ConfigTables::GetMotionSpeedTable()->GetRow(3);
  ASSERT_NE(row, nullptr);
  EXPECT_FLOAT_EQ(c.GetMoveSpeed(), row->GetColumn2());
  EXPECT_FLOAT_EQ(c.GetReferenceSpeed(), 3.0f);

  std::vector<std::string> order;
  // The handler notes the previous id and how often the view has been told. For motion states the
  // view comes first and the event second, the reverse of a position change.
  c.MotionStateChanged.Add([&](int32_t previous) {
    order.push_back("event " + std::to_string(previous) + " after view " +
                    std::to_string(view_->Count("OnMotionStateChanged")));
  });
  // Only the id decides whether there is a change: the other two fields differ here, yet the whole
  // record is ignored and the previous group stays 0.
  c.SetMotionState({1, 7, 9.0f});
  EXPECT_TRUE(order.empty()) << "the same id changes nothing";
  EXPECT_EQ(c.GetPreviousMotionGroup(), 0);

  c.SetMotionState({3, 1, 2.0f});
  EXPECT_FLOAT_EQ(c.GetMoveSpeed(), row->GetColumn6());
  EXPECT_FLOAT_EQ(c.GetReferenceSpeed(), 2.0f);
  EXPECT_EQ(view_->lastPreviousMotionState, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"event 1 after view 1"}));

  c.SetMotionState({22, 0, 0});
  EXPECT_FLOAT_EQ(c.GetMoveSpeed(), row->GetColumn2()) << "22 maps to 3 but takes the default speeds";
  EXPECT_FLOAT_EQ(c.GetReferenceSpeed(), 3.0f);
  // State 36 maps to group 4 and, unlike 22, takes the speeds of its group. The record's last
  // field is 0 in both cases, so the reference speeds of 3 and 1 do not come from it.
  c.SetMotionState({36, 0, 0});
  EXPECT_FLOAT_EQ(c.GetMoveSpeed(), row->GetColumn9());
  EXPECT_FLOAT_EQ(c.GetReferenceSpeed(), 1.0f);

  // A buff's speed row waits for the next change.
  battle::testing::ScopedBuffTables buffs({{9, {0.0f, [](config::BuffEffectRow& e) { e.SetColumn17(4); }}}});
  // Buff 9 names speed row 4. GetMotionSpeedRow answers with that row at once, but the move speed
  // was copied at the last state change, so it stays at row 3's value until state 2 is set.
  c.GetBuffSetRef().AddOrUpdate(1, battle::BuffData{9, 0, 100, 0}, &c);
  const auto* hasted = config::ConfigTables::GetMotionSpeedTable()->GetRow(4);
  ASSERT_EQ(c.GetMotionSpeedRow(), hasted) << "the buff's speed row";
  EXPECT_FLOAT_EQ(c.GetMoveSpeed(), row->GetColumn9());
  c.SetMotionState({2, 0, 0});
  EXPECT_FLOAT_EQ(c.GetMoveSpeed(), hasted->GetColumn3());
}

TEST_F(CharacterPose, MotionStateMapAndGroups) {
  const std::pair<int, int> map[] = {{21, 21}, {37, 37}, {31, 1}, {22, 3}, {36, 4}, {26, 26}, {33, 5}, {1, 1}};
  // Several ids can share a group, as 22 with 3 or 36 with 4, while others such as 21, 26 and 37
  // stand for themselves.
  for (auto [id, group] : map) EXPECT_EQ(Character::MapMotionState(id), group) << id;
  Character& c = *character_;
  struct Case {
    int id;
    bool a, b, s47;
  } cases[] = {{18, true, false, false}, {30, true, false, false}, {22, false, false, false}, {26, false, false, false},
               {31, false, false, false}, {42, false, true, false}, {48, false, true, false}, {47, false, false, true}};
  // One character passes through all the states in turn, so each predicate must also become false
  // again: 30 is in group A and 22, right after it, is in none.
  for (const Case& k : cases) {
    c.SetMotionState({k.id, 0, 0});
    EXPECT_EQ(c.IsInStateGroupA(), k.a) << k.id;
    EXPECT_EQ(c.IsInStateGroupB(), k.b) << k.id;
    EXPECT_EQ(c.IsInState47(), k.s47) << k.id;
  }
}

// The server's relay of the player's aim blend: a change stores the flag and its rate, the same flag again
// changes nothing, and seconds that make no rate are refused.
TEST_F(CharacterPose, ABlendFlagChangeStoresItsRate) {
  Character& c = *character_;
  // The change counter is static and shared by all characters, so only its difference over this
  // test can be checked.
  const int before = Character::BlendFlagChanges();
  struct Case {
    bool flag;
    float seconds;
    bool changed;
    float rate;
  } cases[] = {{true, 0.25f, true, 4.0f},
               {true, 0.5f, false, 4.0f},
               {false, 0.5f, true, -2.0f},
               {true, 0.0f, true, std::numeric_limits<float>::infinity()},
               {false, -1.0f, false, std::numeric_limits<float>::infinity()},
               {false, std::nanf(""), false, std::numeric_limits<float>::infinity()}};
  int changes = 0;
  bool flag = c.GetBlendFlag();
  ASSERT_FALSE(flag);
  // The rate is 1 / seconds, positive towards true and negative towards false: 0.25 s gives 4 and
  // 0.5 s back to false gives -2. Zero seconds is accepted and gives infinity. Negative and NaN
  // seconds are refused, and both flag and rate keep the values of the last accepted case.
  for (const Case& k : cases) {
    // A new capture for each case keeps an error logged by one from being counted in the next.
    kestrel::testing::LogCapture log;
    EXPECT_EQ(c.SetBlendFlag(k.flag, k.seconds), k.changed) << k.flag << " " << k.seconds;
    changes += k.changed;
    if (k.changed) flag = k.flag;
    EXPECT_EQ(c.GetBlendFlag(), flag) << k.seconds;
    EXPECT_EQ(c.GetBlendRate(), k.rate) << k.seconds;
    // Repeating the current flag also returns false, but it is no error; only the refused seconds
    // are logged.
    EXPECT_EQ(log.Errors(), k.seconds < 0 || std::isnan(k.seconds) ? 1u : 0u) << k.seconds;
  }
  EXPECT_EQ(Character::BlendFlagChanges() - before, changes);
}

TEST_F(CharacterPose, TheFacadeKeepsTheGroupStartAndTellsTheAgent) {
  struct Agent : ICharacterAgent {
    battle::ICameraTarget* GetCameraTarget() override { return nullptr; }
    void OnMotionStateLeft(int32_t p) override { left.push_back(p); }
    std::vector<int32_t> left;
  } agent;
  Character& c = *character_;
  c.SetAgent(&agent);
  Session().GetClock().SetTime(5);
  c.RequestMotionState(3);
  // The facade stamps the record with the battle clock. Going from 1 to 3 enters another group, so
  // the start time becomes 5.
  EXPECT_EQ(c.GetMotionState(), 3);
  EXPECT_EQ(c.GetPreviousMotionGroup(), 1);
  EXPECT_FLOAT_EQ(c.GetMotionStateRef().StartTime, 5);
  Session().GetClock().SetTime(7);
  c.RequestMotionState(32);  // the same group as 3
  // State 32 is entered at time 7 but belongs to the group of 3, so the start time stays at 5: it
  // marks when the group began, not the state. The agent still hears that 3 was left.
  EXPECT_FLOAT_EQ(c.GetMotionStateRef().StartTime, 5);
  c.RequestMotionState(32);
  EXPECT_EQ(agent.left, (std::vector<int32_t>{1, 3})) << "no agent call without a change";
  // The agent lives on this test's stack and the character lives until TearDown, so the pointer
  // has to be cleared before the test returns.
  c.SetAgent(nullptr);
}

TEST_F(CharacterPose, RopeWindows) {
  Character& c = *character_;
  constexpr float inf = std::numeric_limits<float>::infinity();
  int changes = 0;
  c.RopeWindowChanged.Add([&] { ++changes; });
  Session().GetClock().SetTime(10);
  c.CloseRopeWindow(0);
  // A window is the span from its first value to its second. Infinity down to minus infinity
  // contains no time, which is the closed form.
  EXPECT_EQ(c.GetRopeWindowRef(), (TimeWindow{inf, -inf}));
  EXPECT_FALSE(c.IsInRopeWindow());
  c.CloseRopeWindow(1.8f);
  // Closing with a delay moves only the end, to 10 + 1.8. The start remains at infinity, so the
  // delay does not open the window for those 1.8 s.
  EXPECT_EQ(c.GetRopeWindowRef(), (TimeWindow{inf, 11.8f})) << "a closed window stays closed";
  EXPECT_FALSE(c.IsInRopeWindow());
  c.OpenRopeWindow(0);
  EXPECT_EQ(c.GetRopeWindowRef(), (TimeWindow{-inf, inf}));
  const int before = changes;
  c.OpenRopeWindow(0);
  EXPECT_EQ(changes, before) << "an unchanged window submits nothing";

  // Entering state 14 with an open window leaves it open for 1.8 s of battle time.
  c.SetMotionState({14, 0, 0});
  c.OnMotionStateSubmitted(1);
  // The start stays at minus infinity and the end becomes 10 + 1.8 = 11.8, so the checks at 11.7
  // and 11.9 fall on either side of it.
  EXPECT_EQ(c.GetRopeWindowRef(), (TimeWindow{-inf, 11.8f}));
  Session().GetClock().SetTime(11.7f);
  EXPECT_TRUE(c.IsInRopeWindow());
  Session().GetClock().SetTime(11.9f);
  EXPECT_FALSE(c.IsInRopeWindow());
  c.OpenRopeWindow(0.5f);
  // The start becomes 11.9 + 0.5 = 12.4. The end, left at 11.8 by state 14, must go back to
  // infinity, or the window would end before it starts.
  EXPECT_EQ(c.GetRopeWindowRef(), (TimeWindow{12.4f, inf})) << "a closed window opens later";

  // States 1 and 49 close at once; 9 opens at once; 12 closes after the rope-to-ground time.
  c.SetMotionState({9, 0, 0});
  // The rule is taken from the current motion state, so the state has to be set before each call.
  c.ApplyMotionStateRopeWindow();
  EXPECT_EQ(c.GetRopeWindowRef(), (TimeWindow{-inf, inf}));
  c.SetMotionState({12, 0, 0});
  c.ApplyMotionStateRopeWindow();
  // The window opened by state 9 is the starting point here: closing later keeps its start at
  // minus infinity and sets just the end.
  EXPECT_EQ(c.GetRopeWindowRef(), (TimeWindow{-inf, 11.9f + 0.4f}));
  c.SetMotionState({1, 0, 0});
  c.ApplyMotionStateRopeWindow();
  EXPECT_EQ(c.GetRopeWindowRef(), (TimeWindow{inf, -inf}));
}

}  // namespace
}  // namespace kestrel::character
