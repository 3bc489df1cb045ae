/*
 * Drives a battle session through a player's death, the final kill, the round result and the close
 * of a battle, and checks what the session focuses, replays and reports. The fixture plugs fake
 * agents, app hooks and a fake portrait capture into the session, and its view listeners write
 * what they hear to one shared log. The kill tests put the session in the live state with LiveFor,
 * report a kill and then step time with Run, because the portrait, the views and the replay come
 * from later frames. Agents are compared by address, and their counters show which lifecycle calls
 * reached them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/BattleManager.h"
#include "battle/ports/BattleNoticePanel.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/ReplayFocus.h"
#include "battle/session/SpectatorRoster.h"
#include "config/tables/battle_tables.gen.h"
#include "core/EventMessenger.h"
#include "render/RendererVisibility.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using testing::BattleFixture;

// The id doubles as the x coordinate, so a position in the view log tells whose it is: "at 4" is
// the local character.
struct Character final : IBattleCharacter {
  explicit Character(int id) : id(id) {}
  uint64_t GetPackedId() const override { return static_cast<uint64_t>(id); }
  int GetTeamId() const override { return 1; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
  engine::Vector3 GetPosition() const override { return {static_cast<float>(id), 0, 0}; }
  std::pair<float, float> GetDyingDurations() const override { return dying; }
  int id;
  // The two durations add up to the 1.5 seconds that the first test subtracts when it works out
  // where the replay starts.
  std::pair<float, float> dying{1.0f, 0.5f};
};

// Counts the lifecycle calls instead of acting on them, so a test can tell one call from two.
// Clearing live makes the agent count as absent although it stays in the player map.
struct Agent final : IBattleAgent {
  explicit Agent(Character* c) : character(c) {}
  void Initialise() override { ++initialised; }
  void OnBattleStart() override { ++started; }
  void Tick() override {}
  void Teardown() override { ++teardowns; }
  IBattleCharacter* GetCharacter() override { return character; }
  bool IsLive() const override { return live; }
  void SignalMoveStateIfIdle() override { ++signalled; }
  Character* character;
  bool live = true;
  int initialised = 0, started = 0, teardowns = 0, signalled = 0;
};

/// What the context's three view events and the app hooks saw.
struct Seen {
  // One list serves all three events, so a comparison also checks their order among each other,
  // such as the killer view closing before the prompt opens.
  std::vector<std::string> views;
  std::vector<int> music;
  std::shared_ptr<void> result, resultObject;
  int notices = 0;
};

class KillReplayTest : public BattleFixture {
 protected:
  // localAgent and proxy wrap the same character, so only the agent's address tells which of the
  // two is in use.
  KillReplayTest() : local(4), killer(7), other(9), localAgent(&local), proxy(&local), killerAgent(&killer),
                     otherAgent(&other) {
    DelayedCall::Init();
    Context().SetLocalAgent(&localAgent);
    Context().SetLocalProxy(&proxy);
    // Slot 4 is left empty on purpose: the session is expected to enter the proxy there when the
    // local player dies.
    Context().GetPlayers()[7] = &killerAgent;
    Context().GetPlayers()[9] = &otherAgent;
    Session().SetLocalPlayerId(4);
    Context().KillerViewToggled.Add([this](bool show, int32_t id, const BattleContext::ObjectRef& target) {
      seen.views.push_back("killer " + std::to_string(show) + " " + std::to_string(id) + (target ? " portrait" : ""));
    });
    Context().ReplayPromptToggled.Add(
        [this](bool show, int32_t id, const std::function<engine::Vector3()>& position, float seconds) {
          // The seconds are cut to a whole number, and the position callback is called on the
          // spot, so its x is the one at the time of the event.
          seen.views.push_back("prompt " + std::to_string(show) + " " + std::to_string(id) + " " +
                               std::to_string(static_cast<int>(seconds)) +
                               (position ? " at " + std::to_string(static_cast<int>(position().x)) : ""));
        });
    Context().ReplayViewToggled.Add([this](const bool& show, const int32_t& id, const int32_t& kind) {
      seen.views.push_back("replay " + std::to_string(show) + " " + std::to_string(id) + " " + std::to_string(kind));
    });
    // The hooks are given by position; the nulls keep the places of the two that are not observed
    // here.
    BattleSession::SetAppHooks({nullptr, [this](int state) { seen.music.push_back(state); }, nullptr,
                                [this](const std::shared_ptr<void>& r) { seen.result = r; },
                                [this](const std::shared_ptr<void>& r) { seen.resultObject = r; },
                                [this] { ++seen.notices; }});
    BattleSession::SetPortraitCapture([this](int id) {
      captured.push_back(id);
      return std::make_shared<int>(id);
    });
    // Starting from 0 makes both halves of the change visible: 1 while the portrait is being
    // taken, and 0 once the old values are put back.
    render::RendererVisibilitySwitches::First = 0;
    render::RendererVisibilitySwitches::Second = 0;
  }
  // The hooks and the capture function hold this fixture's address but are stored through static
  // functions, so they must be dropped here, before the members they write to are destroyed.
  ~KillReplayTest() override {
    BattleSession::SetAppHooks({});
    BattleSession::SetPortraitCapture(nullptr);
    render::RendererVisibilitySwitches::First = 1;
    render::RendererVisibilitySwitches::Second = 1;
    battle::BattleNoticePanel::Reset();
    EventMessenger::Cleanup();
    Session().GetTimeline().Clear();
    DelayedCall::Clear();
  }
  // Starts the live state at zero and crosses the whole time in a single frame. Delayed calls and
  // Session().Update() are not run here; they get their first turn in Run.
  void LiveFor(double seconds) {
    At(BattleSession::kLive, 0);
    driver.Frame(seconds);
    Session().TickClock();
  }
  /// The main loop for `seconds`, in tenths.
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest number of tenths, since the product may land just below a
    // whole number: Run(0.3) makes 3 frames and Run(4.9) makes 49.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
      driver.Frame(0.1);
      // The clock moves before the delayed calls and the update, so both see the time of the
      // current frame.
      Session().TickClock();
      DelayedCall::Tick();
      Session().Update();
    }
  }
  static float F() { return BattleSession::FreezeFrameTime(); }
  static const settings::BattleSettings::InterfaceGroup& Replay() {
    return settings::BattleSettings::GetInstance().InterfaceSettings;
  }
  IFocusTarget* Focus() { return Session().GetFocusTarget(); }
  DeathCamera* Camera() { return &BattleManager::GetInstance()->GetDeathCamera(); }

  Character local, killer, other;
  Agent localAgent, proxy, killerAgent, otherAgent;
  Seen seen;
  std::vector<int> captured;
};

TEST_F(KillReplayTest, TheLocalPlayersDeathShowsTheKillerReplaysTheLastSecondsAndMovesToSpectating) {
  LiveFor(40);
  // 4 is the victim and 7 the killer; 99 comes back as the kill data's value and 1 as the
  // director's mode. The last argument starts with 1, yet the prompt later reports x = 4, which is
  // the victim character's own position.
  Session().PresentKill(4, 7, 99, 1, {1, 2, 3});
  EXPECT_EQ(Session().GetLocalPlayerId(), 0) << "the local character is shown through its proxy";
  EXPECT_EQ(localAgent.teardowns, 1);
  EXPECT_EQ(Context().GetLocalAgent(), nullptr) << "its teardown destroys its object";
  EXPECT_EQ(Context().GetPlayers()[4], &proxy);
  EXPECT_EQ(proxy.initialised + proxy.started, 2);
  EXPECT_EQ(Focus(), Camera());
  EXPECT_EQ(Camera()->GetCharacter(), &local);
  EXPECT_EQ(render::RendererVisibilitySwitches::First, 1) << "on while the killer is photographed";
  ASSERT_TRUE(BattleManager::GetInstance()->GetSpectatorRoster());
  EXPECT_EQ(BattleManager::GetInstance()->GetSpectatorRoster()->GetPlayers().at(4), &proxy);

  // The portrait is due within the next three frames rather than inside PresentKill, and by then
  // the switches must have their old values again.
  Run(0.3);
  EXPECT_EQ(captured, (std::vector<int>{7}));
  EXPECT_EQ(render::RendererVisibilitySwitches::First + render::RendererVisibilitySwitches::Second, 0) << "restored";

  Run(F());  // the death camera's zoom and hold
  EXPECT_EQ(seen.views, (std::vector<std::string>{"killer 1 7 portrait"}));
  EXPECT_FALSE(Session().GetKillerPortrait()) << "handed to the view";
  EXPECT_EQ(Session().GetState(), BattleSession::kLive);

  // This is the time at which the replay decision falls. With t as the clock here, the replay
  // should start at t + F() - (1.5 + F() + ReplayBefore), so the freeze frame cancels out and t -
  // 1.5 - ReplayBefore remains.
  const float before = Session().GetNow() + F();
  Run(F());  // the freeze frame, then the decision
  ASSERT_EQ(Session().GetState(), BattleSession::kReplaying);
  const float start = before - (1.5f + F() + Replay().ReplayBefore);
  // The tolerance is one and a half frames of 0.1, since the switch can only happen on a frame.
  EXPECT_NEAR(Session().GetNow(), start, 0.15f) << "the dying time, the freeze frame and the seconds before";
  ReplayDirector& director = Session().GetReplayDirector();
  EXPECT_EQ(Focus(), &director);
  EXPECT_EQ(director.GetTarget(), &killerAgent);
  EXPECT_EQ(director.GetMode(), 1);
  EXPECT_EQ(director.GetKillData().value, 99);
  EXPECT_EQ(director.GetKillData().agent, &proxy);
  EXPECT_EQ(Context().GetReplayViewState(), 1);
  // Cut to an int in the same way as the seconds in the prompt log, so that the two texts match.
  const int shown = static_cast<int>(Replay().ReplayBefore + Replay().ReplayAfter);
  EXPECT_EQ(seen.views, (std::vector<std::string>{"killer 1 7 portrait", "killer 0 0",
                                                  "prompt 1 7 " + std::to_string(shown) + " at 4"}));

  Run(shown + 0.2);  // the replay's own length ends it
  EXPECT_EQ(Session().GetState(), BattleSession::kLive);
  // After the replay the clock equals the elapsed time again; the jump into the past leaves no
  // offset behind.
  EXPECT_FLOAT_EQ(Session().GetNow(), Session().GetElapsed());
  EXPECT_EQ(Context().GetReplayViewState(), 0);
  EXPECT_EQ(seen.views.back(), "prompt 0 7 0");
  EXPECT_EQ(Focus(), BattleManager::GetInstance()->GetSpectatorRoster().get());
  EXPECT_NE(Session().GetPreviousFocus(), &director) << "through a transition focus";
}

// Here the agent is its own focus target, and without a battle manager no death camera takes the
// focus from it. PresentKill therefore has to drop the focus itself before it calls Teardown.
TEST_F(KillReplayTest, AFocusedLocalAgentIsLetGoBeforeItsTeardownWhenNoDeathCameraTakesOver) {
  struct FocusedAgent final : IBattleAgent, IFocusTarget {
    explicit FocusedAgent(Character* c) : character(c) {}
    void Tick() override {}
    void Teardown() override { torn = true; }
    IBattleCharacter* GetCharacter() override { return character; }
    ICameraTarget* GetCameraTarget() override { return nullptr; }
    void OnFocusUpdate() override { EXPECT_FALSE(torn) << "followed after its teardown"; }
    Character* character;
    bool torn = false;
  } focused(&local);
  Context().SetLocalAgent(&focused);
  Context().SetLocalProxy(nullptr);
  Session().SetFocus(&focused);
  BattleManager::End();
  LiveFor(40);
  Session().PresentKill(4, 7, 99, 1, {1, 2, 3});
  EXPECT_TRUE(focused.torn);
  EXPECT_EQ(Focus(), nullptr);
  EXPECT_NE(Session().GetPreviousFocus(), &focused);
  // One more update would make a leftover focus call OnFocusUpdate on the torn-down agent and trip
  // the check inside it.
  Session().Update();
}

TEST_F(KillReplayTest, TheKillerToShowIsTheProxyForOwnKillsAndTwoKinds) {
  struct Case {
    uint8_t killerId;
    int32_t kind;
    IBattleAgent* shown;
  };
  // In the first case victim and killer are both 4. The other three share killer 7, so the kind
  // alone decides: 255 and 8 show the proxy, 1 shows the killer.
  for (const Case& c : {Case{4, 1, &proxy}, Case{7, 255, &proxy}, Case{7, 8, &proxy}, Case{7, 1, &killerAgent}}) {
    SCOPED_TRACE(std::to_string(c.killerId) + " kind " + std::to_string(c.kind));
    // PresentKill resets the local id and the local agent, so each round sets them again;
    // otherwise the next kill would not count as the local player's.
    Session().SetLocalPlayerId(4);  // alive again, watching itself
    Context().SetLocalAgent(&localAgent);
    Session().SetFocus(nullptr);
    LiveFor(40);
    Session().PresentKill(4, c.killerId, 0, c.kind, {});
    // One F() covers the death camera and one the freeze frame; the 0.4 adds four frames for the
    // portrait and the switch to the replay.
    Run(2 * F() + 0.4);
    EXPECT_EQ(Session().GetReplayDirector().GetTarget(), c.shown);
    Session().FinishReplay();
    EXPECT_EQ(Session().GetState(), BattleSession::kLive);
  }
}

TEST_F(KillReplayTest, ABattleNoLongerThanTheWindowAndThreeSecondsEndsTheKillWithoutAReplay) {
  const float window = Session().GetTimeline().GetWindow();
  // The length is judged when the replay would begin, about 2 * F() after the kill. The two values
  // put that moment near window + 2 and window + 4 seconds, one on each side of the limit, and the
  // one-second margin is larger than the 0.4 that Run adds.
  for (float lasted : {window + 3.0f - 2 * F() - 1.0f, window + 3.0f - 2 * F() + 1.0f}) {
    SCOPED_TRACE(lasted);
    Session().SetLocalPlayerId(4);
    Context().SetLocalAgent(&localAgent);
    Session().SetFocus(nullptr);
    LiveFor(lasted);
    Session().SetBattleStartElapsed(0);
    Session().PresentKill(4, 7, 0, 1, {});
    Run(2 * F() + 0.4);
    const bool replays = lasted > window + 3.0f - 2 * F();
    EXPECT_EQ(Session().GetState(), replays ? BattleSession::kReplaying : BattleSession::kLive);
    if (!replays) EXPECT_EQ(Focus(), BattleManager::GetInstance()->GetSpectatorRoster().get());
    Session().FinishReplay();
  }
}

TEST_F(KillReplayTest, AMissingKillerIsLoggedAndRestoresTheSwitches) {
  LiveFor(40);
  // The agent stays in the player map; IsLive() turning false is enough for the killer to count as
  // missing.
  killerAgent.live = false;
  kestrel::testing::LogCapture log;
  Session().PresentKill(4, 7, 0, 1, {});
  EXPECT_EQ(log.Count(engine::LogType::Error, "no killer 7"), 1u) << log.Dump();
  EXPECT_EQ(render::RendererVisibilitySwitches::First, 0);
  EXPECT_NE(Focus(), Camera());
  // Waits past the point where the killer view and the prompt would have come, so an empty log
  // means they were dropped and not just late.
  Run(2 * F() + 0.4);
  EXPECT_TRUE(seen.views.empty());
}

TEST_F(KillReplayTest, KillsOfOthersFollowTheSpectatedPlayerOrTheReplayedKiller) {
  LiveFor(40);
  Session().PresentKill(9, 7, 0, 1, {});  // not the local player: nothing
  EXPECT_EQ(Focus(), nullptr);

  // A replay whose director follows player 9: its kill gets a death camera.
  Session().StartReplay(nullptr, nullptr, 5);
  // The local id is still 4, so a kill of player 9 matters here only because the director targets
  // that player.
  Session().GetReplayDirector().SetTarget(&otherAgent);
  Session().GetReplayDirector().SetMode(1);
  Session().PresentKill(9, 7, 0, 1, {});
  EXPECT_EQ(Focus(), Camera());
  EXPECT_EQ(Camera()->GetCharacter(), &other);
  Session().FinishReplay();
  Session().EndReplay();

  // Spectating player 7: its kill moves the roster on to the next player.
  Session().SetLocalPlayerId(0);
  // The map is ordered by id and the second argument picks who is watched first, so the step
  // onward from 7 leads to 9.
  auto roster = std::make_shared<SpectatorRoster>(std::map<int, IBattleAgent*>{{7, &killerAgent}, {9, &otherAgent}},
                                                  &killerAgent);
  BattleManager::GetInstance()->SetSpectatorRoster(roster);
  Session().SetFocus(roster.get());
  ASSERT_EQ(roster->GetWatchedId(), 7);
  Session().PresentKill(7, 9, 0, 1, {});
  EXPECT_EQ(roster->GetWatchedId(), 9);
  EXPECT_EQ(Focus(), roster.get());
}

TEST_F(KillReplayTest, TheFinalKillReplaysFreezeTimePlusSevenSecondsAndStaysReplaying) {
  config::BattleModeRow row;
  // With 1 in this column the final kill is replayed. The same column at 0, set near the end of
  // the test, leaves the state live and only moves the focus.
  row.SetColumn10(1);
  Session().SetBattleModeRow(&row);
  std::vector<std::string> events;
  EventMessenger::AddListener(BattleSession::kBattleEndEvent,
                              Callback<bool>([&](bool on) { events.push_back("end " + std::to_string(on)); }));
  EventMessenger::AddListener(BattleSession::kBattleEndValueEvent,
                              Callback<float>([&](float v) { events.push_back("value " + std::to_string(v)); }));
  LiveFor(40);
  FinalKillRecord message;
  message.result = 1;
  message.value = 2.5f;
  message.killerId = 7;
  message.kind = 3;
  message.secondPlayerId = 9;
  message.secondValue = 5;
  message.secondPosition = engine::Vector3(1, 1, 1);
  Session().OnBattleFinished(message);
  EXPECT_EQ(events, (std::vector<std::string>{"end 1", "value 2.500000"}));
  EXPECT_EQ(seen.music, (std::vector<int>{BattleSession::kWonMusicState}));
  EXPECT_EQ(Session().GetState(), BattleSession::kLive);

  // This is when the freeze time will be over. Going back F() + kFinalKillExtra from there lands
  // kFinalKillExtra seconds before the moment the battle's end was reported.
  const float at = Session().GetNow() + F();
  Run(F() + 0.1);
  ASSERT_EQ(Session().GetState(), BattleSession::kReplaying);
  EXPECT_NEAR(Session().GetNow(), at - (F() + BattleSession::kFinalKillExtra), 0.15f);
  EXPECT_EQ(localAgent.signalled, 1);
  EXPECT_EQ(Session().GetLocalPlayerId(), 0);
  ReplayDirector& director = Session().GetReplayDirector();
  EXPECT_EQ(director.GetTarget(), &killerAgent);
  // The record's kind arrives as the director's mode. The second player's agent takes the place in
  // the kill data that the proxy has when the local player dies.
  EXPECT_EQ(director.GetMode(), 3);
  EXPECT_EQ(director.GetKillData().agent, &otherAgent);
  EXPECT_EQ(Context().GetReplayViewState(), 1);
  EXPECT_EQ(seen.views, (std::vector<std::string>{"replay 1 7 3"}));
  Session().FinishReplay();
  // Closing the view sends 0 for the id but keeps the kind.
  EXPECT_EQ(seen.views.back(), "replay 0 0 3");
  EXPECT_EQ(Context().GetReplayViewState(), 0);
  EXPECT_EQ(Session().GetState(), BattleSession::kReplaying) << "until the next round's start";

  // A message without a final kill replays nothing; a mode without replays focuses the killer only.
  Session().SetState(BattleSession::kLive);
  // The mode row still permits replays at this point, so it is the empty record alone that
  // prevents one.
  Session().BeginFinalKillReplay(FinalKillRecord{}, F());
  EXPECT_EQ(Session().GetState(), BattleSession::kLive);
  row.SetColumn10(0);
  Session().BeginFinalKillReplay(message, F());
  EXPECT_EQ(Session().GetState(), BattleSession::kLive);
  EXPECT_EQ(Focus(), &director);
}

// Keeps the callback instead of calling it, so the test decides when the presentation is over.
struct Presenter final : IRoundEndPresenter {
  void Show(const std::shared_ptr<void>& r, std::function<void(std::shared_ptr<void>)> d) override {
    shown = r;
    done = std::move(d);
  }
  std::shared_ptr<void> shown;
  std::function<void(std::shared_ptr<void>)> done;
};

TEST_F(KillReplayTest, TheResultGoesToTheMainGameThePresenterAndTheScriptsFiveSecondsLater) {
  auto presenter = std::make_shared<Presenter>();
  BattleManager::GetInstance()->SetRoundEndPresenter(presenter);
  auto result = std::make_shared<int>(3);
  Session().OnBattleResult(result);
  EXPECT_EQ(seen.result, result);
  ASSERT_EQ(presenter->shown, result);
  auto object = std::make_shared<int>(4);
  presenter->done(object);
  EXPECT_EQ(Context().GetRoundFlag(), 1);
  EXPECT_EQ(seen.resultObject, object);
  // 49 frames stop just short of five seconds and two more go past it, which pins the delay
  // between 4.9 and 5.1 seconds.
  Run(4.9);
  EXPECT_EQ(seen.notices, 0);
  Run(0.2);
  EXPECT_EQ(seen.notices, 1);
}

TEST_F(KillReplayTest, AnUnknownCloseReasonIsLoggedAndTheBattleStillEnds) {
  int ends = 0;
  EventMessenger::AddListener(BattleSession::kBattleEndEvent, Callback<bool>([&](bool) { ++ends; }));
  // 0 and 9 pass without an error, while 10 logs one. The log capture is created anew in each pass
  // so its count starts at zero, whereas ends adds up over all three.
  for (int reason : {0, 9, 10}) {
    kestrel::testing::LogCapture log;
    Session().OnBattleClosed(reason);
    EXPECT_EQ(log.Errors(), reason > 9 ? 1u : 0u) << reason;
  }
  EXPECT_EQ(ends, 3);
}

}  // namespace
}  // namespace kestrel::battle
