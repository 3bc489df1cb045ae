// A character's action, flags, fade, small values, listener and its
// per-frame pose sync in live and replayed frames.

#include <cmath>
#include <limits>

#include "CharacterFixture.h"
#include "battle/commands/CommandCenter.h"
#include "engine/GameObject.h"

namespace kestrel::character {
namespace {

using testing::CharacterWorld;
using testing::ViewOf;

// The view keeps count of the calls it gets, so the tests can compare what the view is told with
// the events raised to subscribers. Character and view live for one test, which is why the counts
// start afresh in each.
class CharacterState : public CharacterWorld {
 protected:
  void SetUp() override {
    spawn_ = Spawn(4);
    c_ = Character::Create(*spawn_, false);
    ASSERT_NE(c_, nullptr);
    view_ = ViewOf(*c_);
  }
  void TearDown() override {
    if (c_) c_->Destroy();
  }
  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<Character> c_;
  presentation::CharacterViewBase* view_ = nullptr;
};

TEST_F(CharacterState, AnIdenticalActionStillNotifiesAndRaises) {
  int raised = 0;
  c_->ActionChanged.Add([&] { ++raised; });
  Session().GetClock().SetTime(3);
  const battle::ActionRecord ground{7, 0, 3, {1, 2}};
  c_->SetAction(ground);
  const TimeWindow first = c_->GetRopeWindowRef();
  // The action starts at 3 and the hook time is 0.2 s, so the window starts at 3.2.
  EXPECT_FLOAT_EQ(first.Start, 3 + 0.2f) << "a ground throw opens the rope window at its hook time";
  // SetAction makes no change test: the same record again raises the event and calls the view a
  // second time.
  c_->SetAction(ground);
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(view_->Count("OnActionChanged"), 2);
  EXPECT_EQ(c_->GetActionId(), 7);
  // The pair {1, 2} in the record reads back as 1 / 2.
  EXPECT_FLOAT_EQ(c_->GetInverseScale(), 0.5f);

  // Through the facade the record carries the id it replaced and the session's Now.
  battle::CommandCenter::PlayActionWith(c_.get(), 9, 1, 4);
  // The caller passes neither the old id nor a time; the facade fills in 7 from the action being
  // replaced and 3 from the clock.
  EXPECT_EQ(c_->GetActionRef().PreviousActionId, 7);
  EXPECT_FLOAT_EQ(c_->GetActionRef().StartTime, 3);
}

TEST_F(CharacterState, FlagsAndActivity) {
  int flagA = 0;
  c_->FlagAChanged.Add([&] { ++flagA; });
  c_->SetFlagA(true);
  EXPECT_EQ(flagA, 0) << "unchanged";
  c_->SetBlockedState(2);
  // FlagB keeps the requested activity while FlagA holds the one in force. Under a block the
  // request is stored, FlagA goes false, and its event is raised once over both calls.
  c_->SetActive(true);
  EXPECT_TRUE(c_->GetFlagB());
  EXPECT_FALSE(c_->GetFlagA()) << "a blocked character stays inactive";
  EXPECT_EQ(flagA, 1);
  c_->SetFlagC(true);
  EXPECT_EQ(view_->Count("OnFlagCChanged"), 1);
  c_->SetBlockedState(0);
}

TEST_F(CharacterState, PlanarVectorExposureFadeAndValues) {
  int planar = 0;
  c_->PlanarVectorChanged.Add([&] { ++planar; });
  c_->SetPlanarVector({1, 2});
  c_->SetPlanarVector({1.00001f, 2});
  EXPECT_EQ(planar, 1) << "within the relative tolerance";
  kestrel::testing::LogCapture log;
  // A NaN is never within tolerance of the stored vector, so it counts as a change: the event is
  // raised as well as the error logged.
  c_->SetPlanarVector({std::numeric_limits<float>::quiet_NaN(), 0});
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(planar, 2) << "logged, not refused";

  c_->MarkExposed(true);
  EXPECT_TRUE(c_->GetExposedFlag());
  c_->MarkExposed(false);
  EXPECT_TRUE(c_->GetExposedFlag()) << "false leaves a running exposure";

  EXPECT_TRUE(c_->StartFade(true, 0.5f));
  // A fade already running in the same direction is not restarted: the call returns false and the
  // rate stays at 1 / 0.5 = 2 instead of becoming 10.
  EXPECT_FALSE(c_->StartFade(true, 0.1f));
  EXPECT_FLOAT_EQ(c_->GetFadeRate(), 2.0f) << "the old rate stays";
  // Each update adds 2 * 0.15 = 0.3. The fourth would reach 1.2 and is held at 1, and the fifth
  // must leave it there.
  for (int i = 0; i < 5; ++i) c_->UpdateFade(0.15f);
  EXPECT_EQ(c_->GetFadeValue(), 1.0f) << "stops at exactly 1";
  EXPECT_GT(view_->Count("OnFadeChanged"), 0);

  std::vector<float> valueF, weight;
  c_->ValueFChanged.Add([&](float v) { valueF.push_back(v); });
  c_->WeightChanged.Add([&](float v) { weight.push_back(v); });
  c_->SetValueF(3);
  c_->SetValueF(3);
  c_->SetWeight(0.25f);
  c_->SetWeight(0.25f);
  EXPECT_EQ(valueF, (std::vector<float>{0, 3})) << "the previous value, no change test";
  EXPECT_EQ(weight, (std::vector<float>{0.25f})) << "the new value, on a change";
}

// The class is both an engine component and a listener, because SetListener accepts any component
// and needs the listener interface from it.
struct Listener final : engine::Behaviour, ICharacterListener {
  void OnListenerAttached(Character* c) override { attachedTo = c; }
  void OnListenerDetached() override { ++detached; }
  void OnListenerTick() override { ++ticks; }
  std::unique_ptr<engine::Component> Clone() const override { return nullptr; }
  Character* attachedTo = nullptr;
  int detached = 0;
  int ticks = 0;
};

TEST_F(CharacterState, TheListenerIsTickedEveryFrame) {
  auto listener = engine::GameObject::Create("listener")->AddComponent<Listener>();
  c_->SetListener(listener);
  EXPECT_EQ(listener->attachedTo, c_.get());
  c_->Update();
  c_->Update();
  EXPECT_EQ(listener->ticks, 2);
  EXPECT_EQ(view_->Count("Tick"), 2);
  kestrel::testing::LogCapture log;
  // A transform does not implement the interface, so it is refused with an error. The old listener
  // stays attached and is not told of a detach, which is why the count below is 1.
  c_->SetListener(engine::GameObject::Create("plain")->transform());
  EXPECT_EQ(log.Errors(), 1u) << "a component that is no listener";
  EXPECT_TRUE(c_->GetListener() == listener);
  c_->SetListener(nullptr);
  EXPECT_EQ(listener->detached, 1);
}

TEST_F(CharacterState, LiveFramesRecordVelocitiesAndReplaysDriftWithThem) {
  Session().SetState(battle::BattleSession::kLive);
  Session().GetClock().SetTime(1);
  c_->SyncPose();  // the first live frame sets the last pose
  c_->SetPositionMoveViewPoint(c_->GetPosition() + engine::Vector3(0.5f, 0, 0));
  // The velocity is the distance since the last synced pose over the clock time between them, so
  // the first sync only provides the pose to measure from: 0.5 / 0.1 = 5.
  Session().GetClock().SetTime(1.1f);
  c_->SyncPose();
  EXPECT_NEAR(c_->GetVelocity().x, 5.0f, 1e-3f) << "0.5 m in 0.1 s, through the recorded command";
  EXPECT_EQ(view_->Count("OnPoseSynced"), 2);

  // A replayed frame: the character was not moved, so it drifts with the last velocity.
  Session().SetState(battle::BattleSession::kReplaying);
  const float x = c_->GetPosition().x;
  // The drift is the stored velocity times the clock step: 5 * 0.1 = 0.5 in each replayed frame,
  // so two frames give 1.0.
  Session().GetClock().SetTime(1.2f);
  c_->SyncPose();
  EXPECT_NEAR(c_->GetPosition().x, x + 0.5f, 1e-3f);
  Session().GetClock().SetTime(1.3f);
  c_->SyncPose();
  EXPECT_NEAR(c_->GetPosition().x, x + 1.0f, 1e-3f) << "and keeps drifting";

  // The block has to stop the movement although the velocity is still stored and the clock goes
  // on.
  c_->SetBlockedState(1);
  Session().GetClock().SetTime(1.4f);
  c_->SyncPose();
  EXPECT_NEAR(c_->GetPosition().x, x + 1.0f, 1e-3f) << "a blocked character does not drift";
  c_->SetBlockedState(0);
}

}  // namespace
}  // namespace kestrel::character
