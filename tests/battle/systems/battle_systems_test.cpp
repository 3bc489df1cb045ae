// The battle's system group, the hints, the text colour pulse and the
// objective counter, over the sample hint table and a manual frame clock.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/audio/AudioServices.h"
#include "battle/audio/SoundEmitterPool.h"
#include "battle/modes/ObjectiveEventCounter.h"
#include "battle/systems/BattleHints.h"
#include "battle/systems/BattleSystems.h"
#include "battle/systems/TextColourPulse.h"
#include "config/SampleTables.h"
#include "core/DelayedAction.h"
#include "core/TimerService.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "platform/SoundStandIn.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::battle {
namespace {

/// Records what the hint center asks of its handlers.
class HintLog final : public ui::HintHandler {
 public:
  void Show(const ui::HintRequest& r, bool) override { calls.push_back(r.Id); }
  // Stored as the negated id, so a single list shows shows and hides in the order they came: 401,
  // -401 means shown, then hidden.
  void Hide(int id) override { calls.push_back(-id); }
  std::vector<int> calls;
};

class BattleSystemsTest : public ::testing::Test {
 protected:
  BattleSystemsTest() {
    driver.NewPlayer();
    for (int type : {0, 1, 7}) ui::HintCenter::RegisterHandler(hints, type, false);
    BattleSystems::GetInstance().Init();
  }
  // Release can still hide the current hint through its handler, so the handlers are cleared after
  // it.
  ~BattleSystemsTest() override {
    BattleSystems::GetInstance().Release();
    ui::HintCenter::ClearHandlers();
  }
  // Time moves first and the systems update second, so timers see the new time within the same
  // call.
  void Frame(double seconds) {
    driver.Frame(seconds);
    BattleSystems::GetInstance().Update();
  }
  config::testing::ScopedSampleTables tables;
  platform::testing::ScopedSoundStandIn sound;
  kestrel::testing::FrameDriver driver;
  std::shared_ptr<HintLog> hints = std::make_shared<HintLog>();
  // A reference to a shared instance: pending id, lock and current hint would carry over between
  // tests without the Release and Init around each one.
  BattleHints& h = BattleHints::GetInstance();
};

TEST_F(BattleSystemsTest, TwelveMembersInOrderAndASecondInitAddsNone) {
  auto& group = BattleSystems::GetInstance();
  // The position in the group is the order of updating, so moving a member changes which systems
  // have already run in a frame when it gets its turn.
  std::vector<ISystem*> order = {&TimerService::GetInstance(),           &IntTimerService::GetInstance(),
                                 &ObjectTimerService::GetInstance(),     &PlayStopService::GetInstance(),
                                 &ValuedPlayService::GetInstance(),      &VolumeRegistry::GetInstance(),
                                 &TimedEmitters::GetInstance(),          &SoundEmitterPool::GetInstance(),
                                 &TextColourPulseSystem::GetInstance(),  &DefaultEmitterHolder::GetInstance(),
                                 &BattleHints::GetInstance(),            &ObjectiveEventCounter::GetInstance()};
  ASSERT_EQ(group.Count(), BattleSystems::kMemberCount);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(group.IndexOf(order[i]), static_cast<int>(i)) << "runs in this order";
  EXPECT_EQ(SoundEmitterPool::GetInstance().IdleCount(), 60);
  // Init on a running group must change nothing: still 12 members and 60 idle emitters, not 24 and
  // 120.
  group.Init();
  EXPECT_EQ(group.Count(), 12);
  EXPECT_EQ(SoundEmitterPool::GetInstance().IdleCount(), 60) << "a second start makes no more emitters";
  group.Release();
  EXPECT_EQ(group.Count(), 0);
  EXPECT_FALSE(SoundEmitterPool::GetInstance().GetRoot());
  // Set while the group is released, so the return to 0 has to come from the Init that follows.
  ObjectiveEventCounter::GetInstance().SetCount(4);
  group.Init();
  EXPECT_EQ(group.Count(), 12);
  EXPECT_EQ(ObjectiveEventCounter::GetInstance().GetCount(), 0) << "every battle counts from 0";
}

TEST_F(BattleSystemsTest, HintsReplaceHideAndSkipTheCurrentOne) {
  h.SetPendingHint(5);
  // Setting the same id again keeps it pending; it does not switch it off.
  h.SetPendingHint(5);
  EXPECT_EQ(h.GetPendingHint(), 5);
  // An id of 0 means that nothing is pending.
  h.SetPendingHint(0);
  h.ConfirmHint();
  EXPECT_FALSE(h.IsLocked()) << "nothing pending, nothing locks";

  // The flag picks between two ids: true shows the first, false the second. Here 401 is shown, the
  // repeat does nothing, false hides 401 and shows 405, and false with 0 hides 405 and shows
  // nothing.
  h.ShowHint(true, 401, 405);
  h.ShowHint(true, 401, 405);  // current already: not hidden or shown again
  h.ShowHint(false, 401, 405);
  h.ShowHint(false, 401, 0);
  EXPECT_EQ(hints->calls, (std::vector<int>{401, -401, 405, -405}));
  EXPECT_EQ(h.GetCurrentHint(), 0);
}

TEST_F(BattleSystemsTest, AConfirmedHintLocksTheSlotForItsDuration) {
  h.ShowHint(true, 1, 0);
  h.SetPendingHint(401);  // a 3.0 s hint
  h.ConfirmHint();
  EXPECT_TRUE(h.IsLocked());
  EXPECT_EQ(h.GetCurrentHint(), 401);
  EXPECT_EQ(hints->calls, (std::vector<int>{1, 401})) << "the shown hint is not hidden by the confirmation";
  for (int i = 0; i < 11; ++i) Frame(0.25);  // 2.75 s
  // At 2.75 s of 3.0 s the slot is still locked, so neither this request nor the hide after it
  // replaces 401.
  h.ShowHint(true, 405, 0);
  h.HideHint();
  h.HideLater();
  EXPECT_EQ(h.GetCurrentHint(), 401);
  Frame(0.25);
  Frame(0.25);  // past 3.0 s
  EXPECT_FALSE(h.IsLocked());
  // Unlocking does not hide the hint by itself; the same call that had no effect during the lock
  // now works.
  h.HideHint();
  EXPECT_EQ(h.GetCurrentHint(), 0);
  EXPECT_EQ(h.GetPendingHint(), 0) << "the hide after the unlock clears the pending id";

  // A pending hint without a row skips the confirmation without locking.
  kestrel::testing::LogCapture log;
  h.SetPendingHint(777);
  h.ConfirmHint();
  EXPECT_FALSE(h.IsLocked());
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(BattleSystemsTest, HideLaterAndReleaseWhileLocked) {
  h.ShowHint(true, 405, 0);
  h.HideLater();
  // Five frames make 1.25 s, short of the 1.5 s delay; the two after the check bring it to 1.75 s.
  for (int i = 0; i < 5; ++i) Frame(0.25);
  EXPECT_EQ(h.GetCurrentHint(), 405);
  Frame(0.25);
  Frame(0.25);
  EXPECT_EQ(h.GetCurrentHint(), 0) << "hidden 1.5 s later";

  h.SetPendingHint(421);
  h.ConfirmHint();
  ASSERT_TRUE(h.IsLocked());
  // Drops the earlier shows and hides, so the comparison covers the release alone.
  hints->calls.clear();
  BattleSystems::GetInstance().Release();
  EXPECT_EQ(hints->calls, std::vector<int>{-421}) << "the release hides even while locked";
  // Starts the group again to show that the lock did not survive the release.
  BattleSystems::GetInstance().Init();
  EXPECT_FALSE(h.IsLocked());
}

TEST_F(BattleSystemsTest, PulsingTextsShareOnePhaseFromTheCurve) {
  auto& pulse = TextColourPulseSystem::GetInstance();
  // An empty curve would make the colour comparisons below say nothing about the pulse.
  ASSERT_GT(pulse.GetCurve().length(), 0);
  auto make = [](const char* text) {
    auto go = engine::GameObject::Create("text");
    // Inactive while it is set up, so the text and both colours are in place before the component
    // becomes active.
    go->SetActive(false);
    go->AddComponent<engine::Text>()->SetText(text);
    auto p = go->AddComponent<TextColourPulse>();
    p->ColourA = {0, 0, 0, 1};
    p->ColourB = {1, 0.5f, 0, 1};
    return go;
  };
  auto a = make("A"), b = make("B"), empty = make("");
  empty->GetComponent<engine::Text>()->SetColor({0.2f, 0.2f, 0.2f, 1});
  a->SetActive(true);
  empty->SetActive(true);
  Frame(0.1);
  // Activated 0.1 s after the first text. A phase counted from each text's own start would give
  // the two different colours.
  b->SetActive(true);
  Frame(0.15);
  const float t = pulse.GetCurve().Evaluate(engine::Time::time());
  const engine::Color ca = a->GetComponent<engine::Text>()->color();
  // Colour A is black, so each channel is colour B's channel times t: 1 * t for red and 0.5 * t
  // for green.
  EXPECT_FLOAT_EQ(ca.r, t);
  EXPECT_FLOAT_EQ(ca.g, 0.5f * t);
  EXPECT_EQ(ca, b->GetComponent<engine::Text>()->color()) << "one phase for all texts";
  // A text without characters is passed over and keeps the grey set above.
  EXPECT_EQ(empty->GetComponent<engine::Text>()->color(), (engine::Color{0.2f, 0.2f, 0.2f, 1}));

  // A curve value of 1.5 lies beyond colour B in the same direction.
  TextPulseEntry entry{a->GetComponent<engine::Text>(), {0, 0, 0, 1}, {1, 0.5f, 0, 1}};
  pulse.Release();
  pulse.Init();
  // With a single key the curve is 1.5 at any time. The blend is not limited to 0..1, so red
  // becomes 1.5 * 1 = 1.5 and green 1.5 * 0.5 = 0.75.
  pulse.SetCurve(engine::AnimationCurve({{0, 1.5f, 0, 0}}));
  pulse.UpdateEntry(entry);
  EXPECT_FLOAT_EQ(a->GetComponent<engine::Text>()->color().r, 1.5f);
  EXPECT_FLOAT_EQ(a->GetComponent<engine::Text>()->color().g, 0.75f);

  b->SetActive(false);
  // Entries are looked up by the instance id of the text component, not of the game object or the
  // pulse component.
  EXPECT_FALSE(pulse.Contains(b->GetComponent<engine::Text>()->GetInstanceID()));
  for (auto& go : {a, b, empty}) engine::Object::DestroyImmediate(go.get());
}

}  // namespace
}  // namespace kestrel::battle
