// The bonus roll page of the match result on a manual clock: where the
// needle comes to rest, the states and their timing, the ticks, the second
// show and the bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "net/lobby/lobby.gen.h"
#include "platform/SoundEngine.h"
#include "platform/SoundStandIn.h"
#include "session/AppHooks.h"
#include "support/FrameDriver.h"
#include "ui/result/ChanceRollGauge.h"

namespace kestrel::ui {
namespace {

using Go = engine::Ref<engine::GameObject>;
using G = ChanceRollGauge;

Go Child(const Go& parent, const char* name) {
  auto go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  engine::RectTransform::Of(go);
  return go;
}

// The three numbers are the reward won, with 0 for a miss, the bonus and the base chance. Chances
// count in thousandths: a base of 200 reads "20.0%", a bonus of 25 reads "+2.5%" and 1000 is
// certain.
std::shared_ptr<net::LobbyRecord107> Roll(int64_t result, int64_t bonus, int64_t base) {
  auto r = std::make_shared<net::LobbyRecord107>();
  r->SetField0(result);
  r->SetField1(bonus);
  r->SetField2(base);
  return r;
}

class ChanceRollTest : public ::testing::Test {
 protected:
  ChanceRollTest() {
    frames.NewPlayer();
    root = engine::GameObject::Create("Gauge");
    Go roll = Child(root, "Roll");
    Child(root, "Win");
    Child(roll, "Chance")->AddComponent<engine::Text>();
    // The flag already has its initial value when this body runs, and a derived fixture cannot
    // change it earlier. That is why NoBaseBarTest destroys the finished bar instead.
    if (withBaseBar) engine::RectTransform::Of(Child(roll, "BaseBar"))->SetSizeDelta({1000, 20});
    Child(roll, "TotalBar");
    Child(roll, "Needle")->AddComponent<engine::Slider>();
    Child(Child(roll, "Bonus"), "Label")->AddComponent<engine::Text>();
    root->SetActive(false);
    // The hook reads the emitter through this fixture, so the destructor clears the hooks before
    // it destroys the objects.
    session::AppHooks::SetMusicEmitterSource([this] { return emitter; });
  }
  ~ChanceRollTest() override {
    session::AppHooks::Clear();
    engine::Object::DestroyImmediate(root.get());
    engine::Object::DestroyImmediate(emitter.get());
  }
  /// One frame of `dt` seconds, then the gauge's step.
  void Step(float dt) {
    // The clock moves first, so the gauge's step sees the time of the new frame.
    frames.Frame(dt);
    gauge.Update();
  }
  /// Quarter-second frames (the engine caps longer ones) covering `seconds`.
  void Run(float seconds) {
    // The last step takes just what is left, so 0.75 s is three full frames and a remainder below
    // the tolerance is dropped.
    for (; seconds > 1e-4f; seconds -= 0.25f) Step(std::min(seconds, 0.25f));
  }
  size_t Ticks() const {
    size_t n = 0;
    for (const auto& e : sound.standIn->posted()) n += e.eventId == platform::SoundIdFromName(G::kTickSound);
    return n;
  }
  float NeedleValue() { return gauge.needle->value(); }

  bool withBaseBar = true;
  platform::testing::ScopedSoundStandIn sound;
  kestrel::testing::FrameDriver frames;
  Go root;
  Go emitter = engine::GameObject::Create("music");
  G gauge;
};

TEST(ChanceRollGaugeMath, PingPongMirrorsOddSpans) {
  // Values bounce between 0 and 1: 1.3 comes back to 0.7, and 2.25 has turned twice and reads
  // 0.25. The value -1 gives 0, where plain mirroring would give 1.
  const std::pair<float, float> cases[] = {{-1, 0}, {0, 0}, {0.5f, 0.5f}, {1.3f, 0.7f}, {2, 0}, {2.25f, 0.25f}};
  for (auto [x, y] : cases) EXPECT_NEAR(G::PingPong(x), y, 1e-5f) << x;
  EXPECT_EQ(G::FormatChance(12.5f), "12.5%");
}

TEST_F(ChanceRollTest, WinsLandInsideTheZoneAndMissesOutside) {
  gauge.Bind(root->transform());
  // The resting place is random, so many seeds are tried and the limits checked, not one exact
  // value. A base of 300 makes a zone 0.3 wide around the middle, from 0.35 to 0.65. A win must
  // stop inside it and a miss on either side.
  for (int i = 0; i < 200; ++i) {
    frames.Frame(1.0);  // a new game second seeds another roll
    gauge.SetData(Roll(7, 0, 300), true);
    EXPECT_GE(gauge.landing(), 0.35f - 1e-4f);
    EXPECT_LE(gauge.landing(), 0.649f + 1e-4f);
    gauge.SetData(Roll(0, 0, 300), true);
    EXPECT_TRUE(gauge.landing() >= 0.65f - 1e-4f || gauge.landing() <= 0.349f + 1e-4f) << gauge.landing();
    // At 1000 the zone covers the whole gauge, so a win may rest anywhere up to 0.999. A miss has
    // no room left outside and comes to rest at 0.
    gauge.SetData(Roll(7, 0, 1000), true);
    EXPECT_GE(gauge.landing(), 0.0f);
    EXPECT_LE(gauge.landing(), 0.999f + 1e-4f);
    gauge.SetData(Roll(0, 0, 1000), true);
    EXPECT_EQ(gauge.landing(), 0.0f);
  }
  // After hundreds of SetData calls there are still nine tick times, so each call replaces the
  // schedule instead of adding to it.
  EXPECT_EQ(gauge.tickTimes().size(), 9u);
  EXPECT_EQ(gauge.swingCurve().keys().back().time, 4.0f);
}

TEST_F(ChanceRollTest, WithoutARollTheSwingIsSkipped) {
  gauge.Bind(root->transform());
  // A base of 0 leaves nothing to roll, so the needle is hidden and the state goes from waiting
  // directly to the pause. The bonus is still shown.
  gauge.SetData(Roll(0, 25, 0), true);
  gauge.SetShown(true);
  EXPECT_FALSE(gauge.needle->gameObject()->activeSelf());
  Run(0.75f);
  EXPECT_EQ(gauge.state(), G::kWaiting);
  Run(0.25f);
  EXPECT_EQ(gauge.state(), G::kPause) << "straight to the pause";
  EXPECT_TRUE(gauge.bonusGroup->activeSelf());
  EXPECT_EQ(gauge.bonusLabel->text(), "+2.5%");

  // The second gauge has a result and a base of 500, so nothing but the false flag can make it
  // skip the swing. The shared root is hidden first, so that its SetShown is a real switch from
  // hidden to shown.
  G off;
  off.Bind(root->transform());
  off.SetData(Roll(3, 0, 500), false);
  root->SetActive(false);
  off.SetShown(true);
  // Step drives the fixture's own gauge, so this one gets its frames by hand: four quarters cover
  // the one-second wait.
  for (int i = 0; i < 4; ++i) {
    frames.Frame(0.25);
    off.Update();
  }
  EXPECT_EQ(off.state(), G::kPause) << "rolls switched off";
}

TEST_F(ChanceRollTest, AMissSwingsTicksAndGrowsTheChance) {
  gauge.Bind(root->transform());
  EXPECT_EQ(gauge.barWidth(), 1000.0f);
  // With the base bar 1000 wide, a chance of 200 gives a total bar of 200. The miss adds the bonus
  // of 100, which ends at 300 and "30.0%".
  gauge.SetData(Roll(0, 100, 200), true);
  gauge.SetShown(true);
  EXPECT_EQ(gauge.chanceLabel->text(), "20.0%");
  EXPECT_EQ(engine::RectTransform::Of(gauge.totalBar.get())->sizeDelta().x, 200.0f);
  Run(1.0f);
  ASSERT_EQ(gauge.state(), G::kSwinging);
  EXPECT_EQ(NeedleValue(), 0.5f);
  Step(0.3f);  // passes 0.05 and 0.167: one tick
  EXPECT_EQ(Ticks(), 1u);
  Step(0.1f);  // 0.308
  EXPECT_EQ(Ticks(), 2u);
  EXPECT_EQ(gauge.tickTimes().front(), 0.167f) << "the skipped tick stays silent";
  while (gauge.state() == G::kSwinging) Step(0.1f);
  // Of the nine tick times, the first two fell in one frame and shared a sound, and the ninth lies
  // past the end of the swing: 9 - 1 - 1 = 7.
  EXPECT_EQ(Ticks(), 7u) << "every later turn once; the swing ends at 4 s before its last tick";
  EXPECT_NEAR(NeedleValue(), gauge.landing(), 1e-5f);
  EXPECT_EQ(gauge.state(), G::kPause);
  Run(0.5f);
  ASSERT_EQ(gauge.state(), G::kResult);
  Run(0.5f);
  // Half a second into the result the bar is halfway from 200 to 300. The tolerance of 1 allows
  // for time that spilled over from the frame that changed the state.
  EXPECT_NEAR(engine::RectTransform::Of(gauge.totalBar.get())->sizeDelta().x, 250.0f, 1.0f);
  Run(0.75f);
  EXPECT_EQ(gauge.state(), G::kDone);
  EXPECT_EQ(gauge.chanceLabel->text(), "30.0%");
  EXPECT_EQ(engine::RectTransform::Of(gauge.totalBar.get())->sizeDelta().x, 300.0f);

  gauge.SetShown(false);
  // The count is taken while hidden, so a sound posted by the second show would raise it.
  const size_t posted = sound.standIn->posted().size();
  gauge.SetShown(true);
  Run(1.0f);
  EXPECT_EQ(gauge.state(), G::kDone) << "a second show is the end state";
  EXPECT_EQ(sound.standIn->posted().size(), posted);
  EXPECT_EQ(gauge.bonusLabel->text(), "+10.0%");
}

TEST_F(ChanceRollTest, AWinRevealsTheReward) {
  gauge.Bind(root->transform());
  gauge.SetData(Roll(9, 0, 1000), true);
  gauge.SetShown(true);
  // The bound of 80 steps, 8 s, turns a gauge that never finishes into a failed check instead of
  // an endless loop.
  for (int i = 0; i < 80 && gauge.state() != G::kDone; ++i) Step(0.1f);
  EXPECT_EQ(gauge.state(), G::kDone);
  EXPECT_TRUE(gauge.winContent->activeSelf());
  size_t wins = 0;
  for (const auto& e : sound.standIn->posted()) wins += e.eventId == platform::SoundIdFromName(G::kWinSound);
  EXPECT_EQ(wins, 1u);
}

class NoBaseBarTest : public ChanceRollTest {
 protected:
  NoBaseBarTest() {
    // The base constructor has built the whole tree by now and no test has bound the gauge yet, so
    // Bind meets a tree without the bar.
    engine::Object::DestroyImmediate(root->transform()->Find("Roll/BaseBar")->gameObject().get());
  }
};

TEST_F(NoBaseBarTest, BarsUseTheDefaultWidth) {
  gauge.Bind(root->transform());
  EXPECT_EQ(gauge.barWidth(), G::kDefaultBarWidth);
  EXPECT_EQ(gauge.baseBar, nullptr);
  gauge.SetData(Roll(0, 0, 500), true);
  gauge.SetShown(true);
  // Half of the default width: 757.975 is 0.5 of 1515.95. The total bar is scaled from the default
  // when there is no base bar to measure.
  EXPECT_NEAR(engine::RectTransform::Of(gauge.totalBar.get())->sizeDelta().x, 757.975f, 0.01f);
  // Null data on a shown gauge, and a step after Unbind, must both be harmless. Nothing is
  // compared; the test passes by getting to its end.
  gauge.SetData(nullptr, true);  // nothing
  gauge.Unbind();
  gauge.Update();
}

}  // namespace
}  // namespace kestrel::ui
