// The battle's sound service group and its round countdowns, over the sound
// engine stand-in and a manual real-time clock.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/audio/AudioServices.h"
#include "battle/audio/EmitterFloorTracker.h"
#include "battle/audio/BattleAudio.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/battle_audio/BattleAudioSystems.h"
#include "character/battle_audio/DualEventSoundPlayer.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/TimerService.h"
#include "platform/SoundEngine.h"
#include "platform/SoundIds.h"
#include "platform/SoundStandIn.h"
#include "support/FrameDriver.h"

namespace kestrel::character {
namespace {

using battle::ActiveBattle;
using battle::BattleSession;

uint32_t Entry(int entry) { return platform::SoundEventIds::Get(entry); }

class BattleAudioSystemsTest : public ::testing::Test {
 protected:
  // The session is built on the context, so the context comes first, and the group is set up last,
  // when the session is live and known to the manager.
  BattleAudioSystemsTest() {
    driver.NewPlayer();
    battle::BattleManager::Begin();
    ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    ActiveBattle::SetSession(std::make_unique<BattleSession>(ActiveBattle::GetContext()));
    ActiveBattle::GetSession()->SetState(BattleSession::kLive);
    battle::BattleManager::GetInstance()->SetSession(ActiveBattle::GetSession());
    group.Init();
  }
  ~BattleAudioSystemsTest() override {
    group.Release();
    // ActiveBattle owns the session, so the manager has to let go of it before Clear; otherwise it
    // would keep a pointer to a destroyed object.
    battle::BattleManager::GetInstance()->SetSession(nullptr);
    battle::DefaultEmitterHolder::GetInstance().Release();
    ActiveBattle::Clear();
    battle::BattleManager::End();
  }
  /// The phase event with `remaining` seconds left on the round.
  void Phase(int phase, float remaining) {
    // As the round messages do: the context stores the phase, then the event
    // carries the round's result and a time.
    ActiveBattle::GetContext()->SetPhaseValue(phase);
    // Both values are stored before the broadcast because listeners may read the context while
    // they handle the event. The end and the event's time carry the same number.
    ActiveBattle::GetContext()->SetPhaseEnd(remaining);
    EventMessenger::Broadcast<std::optional<int32_t>, float>(EventIds::At(41), std::nullopt, remaining);
  }
  /// Real time runs on by `seconds` in frames of a tenth of a second.
  void Run(double seconds) {
    // The small slack absorbs rounding. Ten additions of 0.1 give slightly less than 1, so without
    // it Run(1) would take an eleventh frame.
    for (double t = 0; t < seconds - 1e-9; t += 0.1) {
      driver.Frame(0.1);
      group.Update();
    }
  }
  std::vector<uint32_t> Played() const {
    std::vector<uint32_t> out;
    for (const auto& p : engine.posted()) out.push_back(p.eventId);
    return out;
  }
  size_t Count(uint32_t id) const {
    size_t n = 0;
    for (uint32_t e : Played()) n += e == id;
    return n;
  }

  platform::testing::ScopedSoundStandIn sound;
  platform::SoundEngineStandIn& engine = *sound.standIn;
  kestrel::testing::FrameDriver driver;
  BattleAudioSystems& group = BattleAudioSystems::GetInstance();
};

TEST_F(BattleAudioSystemsTest, SetUpResetsParametersAndHangsThePoolOnThePersistentRoot) {
  ASSERT_TRUE(group.GetRoot());
  EXPECT_TRUE(group.GetRoot()->persistent());
  const auto& pool = battle::BattleEmitterPool::GetInstance();
  ASSERT_TRUE(pool.GetRoot());
  EXPECT_EQ(pool.GetRoot()->transform()->parent().get(), group.GetRoot()->transform().get());
  std::vector<platform::ParameterSetting> expected;
  // Each parameter is expected at 0 with no game object, which means globally, and in this order,
  // because the lists are compared element by element.
  for (int entry : {3, 4, 5, 20}) expected.push_back({platform::SoundParameterIds::Get(entry), 0, std::nullopt});
  EXPECT_EQ(engine.parameters(), expected);
  EXPECT_TRUE(group.Contains(&RoundCountdownC::GetInstance()));
  EXPECT_TRUE(group.Contains(&battle::AnnouncementQueue::GetInstance()));

  {
    engine::Ref<engine::GameObject> root = group.GetRoot();
    group.Release();
    EXPECT_FALSE(root);
    EXPECT_FALSE(pool.GetRoot());
    EXPECT_EQ(group.Count(), 0);
    // The group comes up again so that the destructor releases one that is set up.
    group.Init();
  }
}

TEST_F(BattleAudioSystemsTest, CountdownAWarnsAtTenAndFiveAndANegativeStartStaysIdle) {
  Phase(2, -3.0f);  // the context answers no less than 0: idle either way
  EXPECT_TRUE(RoundCountdownA::GetInstance().IsIdle());
  Run(2);
  EXPECT_TRUE(engine.posted().empty());

  Phase(2, 12.0f);
  // If this event restarted the countdown at 30, the run below would end with 17.5 s left and no
  // warning would sound.
  Phase(5, 30.0f);  // another phase changes nothing
  Run(12.5);
  EXPECT_EQ(Played(), (std::vector<uint32_t>{Entry(341), Entry(342)}));
  EXPECT_TRUE(RoundCountdownA::GetInstance().played10);
  EXPECT_TRUE(RoundCountdownA::GetInstance().played5);
}

TEST_F(BattleAudioSystemsTest, ARewindingSessionIgnoresThePhaseAndAReplayPausesWithoutCatchingUp) {
  ActiveBattle::GetSession()->SetState(BattleSession::kRewinding);
  Phase(2, 12.0f);
  EXPECT_TRUE(RoundCountdownA::GetInstance().IsIdle());

  ActiveBattle::GetSession()->SetState(BattleSession::kLive);
  Phase(2, 12.0f);
  Run(1.5);  // at 11 s left
  ActiveBattle::GetSession()->SetState(BattleSession::kReplaying);
  Run(5);  // the 10 s warning passes during the replay
  EXPECT_TRUE(engine.posted().empty());
  ActiveBattle::GetSession()->SetState(BattleSession::kLive);
  Run(0.2);
  EXPECT_TRUE(engine.posted().empty()) << "the skipped warning is not played afterwards";
  // 12 - 1.5 - 5 - 0.2 leaves 5.3 s, which counts as 6 when rounded up. The countdown therefore
  // kept following real time during the replay and only its sounds were held back.
  EXPECT_EQ(RoundCountdownA::GetInstance().lastWhole, 6.0f);
  // This goes from 5.3 s to 3.8 s left and so crosses five, the one warning still ahead.
  Run(1.5);
  EXPECT_EQ(Played(), std::vector<uint32_t>{Entry(342)});
}

TEST_F(BattleAudioSystemsTest, CountdownBStopsAAndSkipsWarningsAHasSoundedUntilSetUp) {
  Phase(2, 6.0f);
  Run(1.5);  // A sounds 5
  // A's flag for five seconds is set by now. B starts at 11, sounds ten because A never did, and
  // passes five in silence.
  Phase(6, 11.0f);
  EXPECT_TRUE(RoundCountdownA::GetInstance().IsIdle()) << "B stops A";
  Run(11);
  EXPECT_EQ(Played(), (std::vector<uint32_t>{Entry(342), Entry(341)})) << "B's 5 s is skipped";

  // Both running from one start: each warning once.
  group.Release();
  group.Init();
  engine.Clear();
  // Phase 6 has to come first, since its start stops A; in the other order only B would be
  // running.
  Phase(6, 12.0f);
  Phase(2, 12.0f);
  Run(12.5);
  EXPECT_EQ(Count(Entry(341)), 1u);
  EXPECT_EQ(Count(Entry(342)), 1u);
}

TEST_F(BattleAudioSystemsTest, CountdownCAnnouncesTicksAndEnds) {
  const RoundCountdownC& c = RoundCountdownC::GetInstance();
  EXPECT_EQ(c.tickSoundFirst, static_cast<int32_t>(Entry(274)));
  EXPECT_EQ(c.endSound, static_cast<int32_t>(Entry(273)));
  EXPECT_EQ(c.tickSound, static_cast<int32_t>(Entry(272)));
  Phase(1, 5.0f);
  Run(0.1);
  EXPECT_EQ(Played(), (std::vector<uint32_t>{Entry(342), Entry(274), Entry(272)}));
  Run(5.5);
  std::vector<uint32_t> expected{Entry(342), Entry(274), Entry(272)};
  // One tick sounded with the start, and these four bring the total to five for a countdown of
  // five seconds. The end sound follows the last tick.
  for (int i = 0; i < 4; ++i) expected.push_back(Entry(272));
  expected.push_back(Entry(273));
  EXPECT_EQ(Played(), expected);
  EXPECT_TRUE(c.IsIdle());
  Run(2);
  EXPECT_EQ(Played().size(), expected.size());

  engine.Clear();
  // The run ends with 14 s left, so a long countdown sounds its early announcement and none of the
  // ticks.
  Phase(1, 16.0f);
  Run(2);
  EXPECT_EQ(Played(), std::vector<uint32_t>{Entry(340)});
}

TEST_F(BattleAudioSystemsTest, TheDualPlayerSwitchesBetweenItsEventsAndPlaysEachOnce) {
  auto go = engine::GameObject::Create("door");
  auto player = go->AddComponent<DualEventSoundPlayer>();
  player->eventNameA = "door_open";
  player->eventNameB = "door_close";
  // Names are set before this frame because Start turns them into ids; a name given later would
  // miss that step.
  driver.Frame(0.1);  // Start
  ASSERT_EQ(player->eventIdA, static_cast<int32_t>(platform::SoundIdFromName("door_open")));
  EXPECT_TRUE(battle::EmitterFloorTracker::GetInstance().Contains(go->GetInstanceID()));
  player->OnStateChanged(3);
  EXPECT_TRUE(engine.posted().empty());
  player->OnStateChanged(4);
  player->Play();  // A again: already playing
  EXPECT_EQ(Played(), std::vector<uint32_t>{platform::SoundIdFromName("door_open")});
  // The handle is kept now because the check further down needs to tell A's sound from B's.
  const uint32_t first = engine.posted()[0].playingId;
  player->UseSecondEvent();
  player->Play();
  EXPECT_EQ(player->state, 2);
  EXPECT_EQ(Played().back(), platform::SoundIdFromName("door_close"));
  EXPECT_EQ(engine.stopped(), std::vector<uint32_t>{first}) << "starting B stops A";
  // The tracker is a singleton that holds the door's instance id, so it is emptied to keep the
  // entry from reaching other tests.
  battle::EmitterFloorTracker::GetInstance().Clear();
  engine::Object::DestroyImmediate(go.get());
}

}  // namespace
}  // namespace kestrel::character
