// The threat warning loop: sources in range of the listener, the parameter
// by squared distance and the views the battle camera follows.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/audio/SoundListenerHolder.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/Focus.h"
#include "character/battle_audio/ThreatSound.h"
#include "engine/GameObject.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"
#include "platform/SoundStandIn.h"
#include "support/FrameDriver.h"

namespace kestrel::character {
namespace {

using battle::ActiveBattle;
using battle::ICameraTarget;

// Camera target for the tests, with a kind that can be changed while the session holds it. It
// starts as the prop view, the kind under which the loop plays with its parameter.
struct View final : ICameraTarget {
  int kind = kPropView;
  int GetViewKind() const override { return kind; }
};

// Runs the ThreatSoundSystem singleton against a recording sound engine. A test places sources,
// calls system.Update() itself and reads what was posted, stopped or set as a parameter.
class ThreatSoundTest : public ::testing::Test {
 protected:
  // The session is built from the active context, so the context must be set first. The camera
  // target needs the session in turn, which puts Look after both.
  ThreatSoundTest() {
    driver.NewPlayer();
    ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(ActiveBattle::GetContext()));
    listener = engine::GameObject::Create("listener");
    listener->AddComponent<battle::SoundListenerHolder>();
    Look(ICameraTarget::kPropView);
    system.Init();
  }
  // The system is a singleton and outlives the fixture, so it has to be released here or its state
  // would reach the next test. The session's pointer to view is taken back before that member
  // dies.
  ~ThreatSoundTest() override {
    system.Release();
    for (auto& s : sources) engine::Object::DestroyImmediate(s->gameObject().get());
    ActiveBattle::GetSession()->SetCameraTarget(nullptr);
    engine::Object::DestroyImmediate(listener.get());
    ActiveBattle::Clear();
  }
  // The target has the same address on every call, so going through nullptr makes it a change of
  // target each time. Clearing the records lets the checks after a Look count from zero.
  void Look(int kind) {
    view.kind = kind;
    ActiveBattle::GetSession()->SetCameraTarget(nullptr);
    ActiveBattle::GetSession()->SetCameraTarget(&view);
    engine.Clear();
  }
  // The range is given squared: 100 reaches 10 units.
  ThreatSoundSource* Source(engine::Vector3 at, float squaredRange, int id = 1) {
    auto go = engine::GameObject::Create("threat");
    go->transform()->SetPosition(at);
    engine::Ref<ThreatSoundSource> s = go->AddComponent<ThreatSoundSource>();
    s->squaredRange = squaredRange;
    s->sourceId = id;
    sources.push_back(s);
    return s.get();
  }
  // Values sent for the system's parameter, in sending order, so back() is the latest.
  std::vector<float> Parameter18() const {
    std::vector<float> out;
    for (const auto& p : engine.parameters())
      if (p.parameterId == platform::SoundParameterIds::Get(ThreatSoundSystem::kParameterEntry)) out.push_back(p.value);
    return out;
  }

  platform::testing::ScopedSoundStandIn sound;
  platform::SoundEngineStandIn& engine = *sound.standIn;
  kestrel::testing::FrameDriver driver;
  engine::Ref<engine::GameObject> listener;
  View view;
  std::vector<engine::Ref<ThreatSoundSource>> sources;
  ThreatSoundSystem& system = ThreatSoundSystem::GetInstance();
};

TEST_F(ThreatSoundTest, NoSourceInRangeNeverStarts) {
  // Squared distance 400 against 100.
  Source({20, 0, 0}, 100);  // range 10
  Source({10, 0, 0}, 100);  // exactly at the range: out
  for (int i = 0; i < 3; ++i) system.Update();
  EXPECT_TRUE(engine.posted().empty());
  EXPECT_FALSE(system.playing);
  EXPECT_EQ(system.nearestId, -1);
}

TEST_F(ThreatSoundTest, TheParameterFallsWithTheSquaredDistanceAndLeavingStopsIt) {
  ThreatSoundSource* near = Source({3, 0, 0}, 100, 7);
  // Squared distances are 9 and 64, so id 7 is the nearest.
  Source({8, 0, 0}, 100, 8);
  system.Update();
  ASSERT_TRUE(system.playing);
  EXPECT_EQ(system.nearestId, 7);
  ASSERT_EQ(engine.posted().size(), 1u);
  EXPECT_EQ(engine.posted()[0].eventId, platform::SoundEventIds::Get(ThreatSoundSystem::kViewLoopEntry));
  EXPECT_EQ(engine.posted()[0].emitterId, listener->GetInstanceID());
  // The values fit 25 minus the squared distance: 25 - 9 = 16 at x = 3. At x = 5 the result is 0
  // although the source is still in range, since 25 is below 100.
  for (auto [x, value] : std::vector<std::pair<float, float>>{{5, 0}, {3, 16}, {0, 25}}) {
    near->position = {x, 0, 0};
    system.Update();
    EXPECT_FLOAT_EQ(Parameter18().back(), value) << x;
  }
  // Kept before the update that stops the loop, to compare with the id the engine was told to
  // stop.
  const uint32_t playing = system.playingId;
  // The sources are now at 0 and 8, so the squared distances become 10000 and 8464, both past 100.
  listener->transform()->SetPosition({100, 0, 0});
  system.Update();
  EXPECT_FALSE(system.playing);
  EXPECT_EQ(engine.stopped(), std::vector<uint32_t>{playing});
  EXPECT_FLOAT_EQ(Parameter18().back(), 0);
  listener->transform()->SetPosition({0, 0, 0});
  system.Update();
  EXPECT_TRUE(system.playing);  // back in range, it starts again
  EXPECT_EQ(engine.posted().size(), 2u);
}

TEST_F(ThreatSoundTest, TheViewChoosesTheLoopAndSuppressesIt) {
  Source({1, 0, 0}, 100);
  system.Update();
  ASSERT_TRUE(system.playing);
  EXPECT_EQ(system.lastMode, 2);

  // A character view (not team 2): the loop restarts as the character's, without the parameter.
  Look(ICameraTarget::kCharacterView);
  // Changing loops takes two updates: the first stops the old one, the second posts the new one.
  system.Update();
  EXPECT_FALSE(system.playing);
  EXPECT_EQ(engine.stopped().size(), 1u);
  system.Update();
  ASSERT_TRUE(system.playing);
  EXPECT_EQ(engine.posted().back().eventId, platform::SoundEventIds::Get(ThreatSoundSystem::kCharacterLoopEntry));
  EXPECT_EQ(Parameter18(), std::vector<float>{0});  // only the stop's reset

  // The device view and a view without a kind suppress it.
  for (int kind : {ICameraTarget::kDeviceView, ICameraTarget::kOtherView}) {
    Look(kind);
    // For the device view the first update stops the character loop and the second would be the
    // one to start another, so both are needed to show that nothing is posted.
    system.Update();
    system.Update();
    EXPECT_FALSE(system.playing) << kind;
    EXPECT_TRUE(engine.posted().empty()) << kind;
  }
}

}  // namespace
}  // namespace kestrel::character
