// Timed pose changes of a character through its commander: recorded commands
// on a live session, per-frame interpolation, finishing, the weight rules.

#include "CharacterFixture.h"
#include "character/core/CharacterCommander.h"

namespace kestrel::character {
namespace {

using testing::CharacterWorld;
namespace ch = battle::channel;

// Runs a character's timed pose changes through its commander on a live session. A blend call
// records a start, and UpdateBlends then applies the value for the current clock time or records a
// finish once the duration has passed. The tests set the clock by hand and compare the character's
// values and the growth of the timeline's history.
class Commander : public CharacterWorld {
 protected:
  void SetUp() override {
    spawn_ = Spawn(4);
    c_ = Character::Create(*spawn_, false);
    ASSERT_NE(c_, nullptr);
    commander_ = std::make_unique<CharacterCommander>(*c_);
    Session().SetState(battle::BattleSession::kLive);
    At(10);
  }
  void TearDown() override {
    if (c_) c_->Destroy();
  }
  // Moves the clock and the timeline together. Setting the clock alone, as one test does, leaves
  // the timeline where it was.
  void At(float t) {
    Session().GetClock().SetTime(t);
    Session().GetTimeline().AdvanceTo(t);
  }
  // Counts the commands in the history. Tests compare differences, so earlier records do not
  // matter.
  size_t Recorded() { return static_cast<size_t>(Session().GetTimeline().HistoryCount()); }
  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<Character> c_;
  std::unique_ptr<CharacterCommander> commander_;
};

TEST_F(Commander, BlendsRunOnTheSessionClockAndFinishOnTime) {
  commander_->BlendPositionToB({4, 0, 0}, 2);
  EXPECT_TRUE(c_->IsBlending(ch::PositionB{}));
  // The blend runs from x 0 at time 10 to x 4 at time 12, so time 11 is halfway and gives 2.
  At(11);
  commander_->UpdateBlends();
  EXPECT_NEAR(c_->GetPosition().x, 2, 1e-4f);
  EXPECT_NEAR(c_->GetViewPoint().x, 2, 1e-4f) << "the B record moves the view point along";
  // Time 12.5 lies past the end at 12, and the value has to stop at 4 instead of running on to 5.
  At(12.5f);
  commander_->UpdateBlends();
  EXPECT_FALSE(c_->IsBlending(ch::PositionB{}));
  EXPECT_NEAR(c_->GetPosition().x, 4, 1e-4f) << "the finish lands on the target once its time has passed";

  // A new blend of a running channel finishes the running one first, where it stands.
  commander_->BlendRotationTo(engine::Quaternion::Euler(0, 90, 0), 1);
  At(13);
  const size_t before = Recorded();
  commander_->BlendRotationToB(engine::Quaternion::Euler(0, 180, 0), 1);
  EXPECT_EQ(Recorded(), before + 2) << "one finish, then the start";
  EXPECT_FALSE(c_->IsBlending(ch::Rotation{}));
  EXPECT_TRUE(c_->IsBlending(ch::RotationB{}));

  // Duration 0 finishes on the first update, without an interpolated apply.
  commander_->BlendStateHeightToY(0, 1.2f);
  commander_->UpdateBlends();
  EXPECT_FALSE(c_->IsBlending(ch::HeightOffsetB{}));
  EXPECT_NEAR(c_->GetStateHeight().y, 1.2f, 1e-5f);
}

TEST_F(Commander, ABlendAheadOfTheClockAppliesNothing) {
  commander_->BlendPositionTo({4, 0, 0}, 1);
  Session().GetClock().SetTime(9);  // set back, as a replay does
  const float x = c_->GetPosition().x;
  commander_->UpdateBlends();
  EXPECT_EQ(c_->GetPosition().x, x);
  EXPECT_TRUE(c_->IsBlending(ch::Position{}));
}

TEST_F(Commander, WeightRules) {
  c_->SetWeight(0.5f);
  // The duration is scaled by the current weight: 0.5 of 0.4 seconds is 0.2.
  commander_->FadeWeightOut(0.4f);
  EXPECT_TRUE(c_->IsBlending(ch::Weight{}));
  EXPECT_FLOAT_EQ(c_->GetBlendDuration(ch::Weight{}), 0.2f) << "the share the weight holds";
  EXPECT_EQ(c_->GetBlendTo(ch::Weight{}), 0);

  const size_t before = Recorded();
  // The clock has not moved, so 0.2 seconds remain. A request for 0.3 would end later and is
  // dropped, while 0.1 ends sooner and records a finish and a new start.
  commander_->BlendWeightTo(0.3f, 0);
  EXPECT_EQ(Recorded(), before) << "the same target within its time: kept";
  commander_->BlendWeightTo(0.1f, 0);
  EXPECT_EQ(Recorded(), before + 2) << "a shorter time restarts it";

  commander_->FinishBlends();
  EXPECT_TRUE(c_->IsBlending(ch::Weight{})) << "finishing the pose leaves the weight alone";
  commander_->CancelWeightBlend();
  c_->SetWeight(0);
  const size_t idle = Recorded();
  commander_->FadeWeightOut(1);
  EXPECT_EQ(Recorded(), idle) << "no weight: only a cancel, and none runs";
}

TEST_F(Commander, PoseDeltasBlendThePreferredValue) {
  net::NetPoseDelta d;
  d.Field1 = 0.5f;
  d.Field7 = net::NetVector3{1, 0, 0};
  d.Field2 = net::NetVector3{9, 0, 0};
  d.Field5 = net::NetVector3{0, 2, 0};
  // Field7 is preferred to Field2, so the Position channel heads for x 1 and not 9, and PositionB
  // stays idle.
  commander_->ApplyPoseDelta(d);
  EXPECT_TRUE(c_->IsBlending(ch::Position{}));
  EXPECT_FALSE(c_->IsBlending(ch::PositionB{}));
  EXPECT_EQ(c_->GetBlendTo(ch::Position{}).x, 1);
  EXPECT_TRUE(c_->IsBlending(ch::HeightOffset{})) << "the view point without a state height";
}

}  // namespace
}  // namespace kestrel::character
