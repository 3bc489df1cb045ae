/*
 * Posts application events into the queue and compares the calls it makes on a recording voice
 * port. An event is offered to the dispatcher's states, and the local player's join and leave
 * events also switch the current one; the result of Post tells whether anything handled it. The
 * later tests use the dispatcher, the voice member table and the seat list on their own, without
 * the queue.
 */
#include "core/AppEventQueue.h"

#include <gtest/gtest.h>

#include <string>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/SessionInfo.h"
#include "core/VoiceMemberTable.h"

namespace kestrel {
namespace {

// Records what the queue asks of the voice chat controller.
class RecordingVoice : public IVoiceChatPort {
 public:
  // Calls are appended to one string, so a single comparison checks their order, their number and
  // that nothing else was called.
  std::string calls;
  // Optional. When set, a mute is also written to the table, which lets a test see its effect on
  // the member.
  VoiceMemberTable* table = nullptr;
  void StartVoiceSession() override { calls += "start;"; }
  void SetSpeakerOn(bool on) override { calls += on ? "speaker+;" : "speaker-;"; }
  void SetMicOn(bool on) override { calls += on ? "mic+;" : "mic-;"; }
  void SetPlayerMuted(int64_t id, bool muted) override {
    calls += "mute " + std::to_string(id) + (muted ? "+;" : "-;");
    if (table) table->Ensure(id).SetMutedByMe(muted);
  }
  void ResetVoiceSession() override { calls += "reset;"; }
  void PauseSpeaker() override { calls += "pauseSpeaker;"; }
  void PauseMic() override { calls += "pauseMic;"; }
  void ResumeSpeaker() override { calls += "resumeSpeaker;"; }
  void ResumeMic() override { calls += "resumeMic;"; }
  void ReapplyStoredToggles() override { calls += "reapply;"; }
};

// Sign-extended, this id would become -294967295, and the local player's own events would no
// longer match it.
constexpr uint32_t kLocal = 4000000001u;  // above 2^31: widened unsigned, not sign-extended

class AppEventQueueTest : public ::testing::Test {
 protected:
  // The queue listens on the global messenger. Cleanup runs before the members are destroyed, so a
  // later broadcast cannot reach a dead queue.
  void TearDown() override { EventMessenger::Cleanup(); }
  RecordingVoice voice;
  // Declared after voice because it is built on a reference to it: members are created in this
  // order and destroyed in reverse.
  AppEventQueue queue{voice, [] { return kLocal; }};
};

TEST_F(AppEventQueueTest, StartsInLeftStateWithHandlerAsGlobal) {
  EXPECT_EQ(*queue.GetCurrentStateType(), typeid(VoiceLeftState));
  EXPECT_NE(dynamic_cast<AppEventHandlerState*>(queue.Dispatcher().GlobalState()), nullptr);
  EXPECT_EQ(queue.Dispatcher().CurrentState()->Owner(), &queue);
}

TEST_F(AppEventQueueTest, EventTypesOneToNine) {
  struct Case {
    AppEvent event;
    bool handled;
    const char* calls;
  };
  // Switching the speaker or mic on starts the session first; switching it off does not. A mute
  // event for the local player acts on the speaker, so unmuting kLocal makes the same calls as
  // event 4 with true, while id 77 goes to SetPlayerMuted. Joins and leaves of player 5 count as
  // unhandled because 5 is not the local id.
  const Case cases[] = {
      {AppEvent::Make(0), false, ""},
      {AppEvent::Make(1), true, ""},
      {AppEvent::WithPlayer(2, 5), false, ""},
      {AppEvent::WithPlayer(3, 5), false, ""},
      {AppEvent::WithFlag(4, true), true, "start;speaker+;"},
      {AppEvent::WithFlag(4, false), true, "speaker-;"},
      {AppEvent::WithFlag(5, true), true, "start;mic+;"},
      {AppEvent::WithFlag(5, false), true, "mic-;"},
      {AppEvent::Make(6), false, ""},
      {AppEvent::Mute(kLocal, false), true, "start;speaker+;"},
      {AppEvent::Mute(kLocal, true), true, "speaker-;"},
      {AppEvent::Mute(77, true), true, "mute 77+;"},
      {AppEvent::Make(8), true, "reset;"},
      {AppEvent::WithFlag(9, true), true, "pauseSpeaker;pauseMic;"},
      {AppEvent::WithFlag(9, false), true, "resumeSpeaker;resumeMic;"},
      {AppEvent::Make(10), false, ""},
  };
  for (const Case& c : cases) {
    // All cases share one queue and one recorder, so the log is emptied before each.
    voice.calls.clear();
    EXPECT_EQ(queue.Post(c.event), c.handled) << c.event.Type;
    EXPECT_EQ(voice.calls, c.calls) << c.event.Type;
    EXPECT_EQ(*queue.GetCurrentStateType(), typeid(VoiceLeftState)) << c.event.Type;
  }
}

TEST_F(AppEventQueueTest, JoinAndLeaveOfTheLocalPlayerSwitchState) {
  EXPECT_TRUE(queue.Post(AppEvent::WithPlayer(2, kLocal)));
  // A repeated join is not ignored: it enters the joined state again, which reapplies the toggles
  // a second time and makes the previous state a joined one too.
  EXPECT_TRUE(queue.Post(AppEvent::WithPlayer(2, kLocal)));
  EXPECT_EQ(voice.calls, "reapply;reapply;");
  EXPECT_EQ(*queue.GetCurrentStateType(), typeid(VoiceJoinedState));
  EXPECT_EQ(typeid(*queue.Dispatcher().PreviousState()), typeid(VoiceJoinedState));

  EXPECT_FALSE(queue.Post(AppEvent::WithPlayer(3, 12)));  // another player leaving
  EXPECT_EQ(*queue.GetCurrentStateType(), typeid(VoiceJoinedState));
  EXPECT_TRUE(queue.Post(AppEvent::WithPlayer(3, kLocal)));
  EXPECT_EQ(*queue.GetCurrentStateType(), typeid(VoiceLeftState));

  // The state before the leave was the joined one, so reverting returns there.
  queue.Dispatcher().RevertToPreviousState();
  EXPECT_EQ(*queue.GetCurrentStateType(), typeid(VoiceJoinedState));
}

// The queue subscribes by itself, and a pause broadcast leads to the same calls as event 9 in the
// table above.
TEST_F(AppEventQueueTest, PauseEventOnTheMessengerReachesTheQueue) {
  EventMessenger::Broadcast<bool>(EventIds::kApplicationPause, true);
  EventMessenger::Broadcast<bool>(EventIds::kApplicationPause, false);
  EXPECT_EQ(voice.calls, "pauseSpeaker;pauseMic;resumeSpeaker;resumeMic;");
}

TEST_F(AppEventQueueTest, WrongPayloadTypeIsAnInvalidCast) {
  // The payload is a std::any, which needs the exact type: an int32_t is not widened to the 64-bit
  // player id. The second post has no payload at all. Both throw before a voice call is made.
  EXPECT_THROW(queue.Post(AppEvent{2, std::any(int32_t{5})}), InvalidCastError);
  EXPECT_THROW(queue.Post(AppEvent::Make(4)), InvalidCastError);
  EXPECT_EQ(voice.calls, "");
}

TEST(EventDispatcher, ChangeStateNeedsACurrentStateAndIgnoresNull) {
  struct Owner {};
  struct Probe : State<Owner> {
    std::string* log;
    void Enter() override { *log += "enter;"; }
    void Exit() override { *log += "exit;"; }
    void Execute() override { *log += "exec;"; }
  };
  Owner owner;
  EventDispatcher<Owner> d(&owner);
  std::string log;
  // There is no state to leave yet, so this throws, and the log below shows that the probe was
  // never entered. SetCurrentState supplies the first state.
  EXPECT_THROW(d.ChangeState<Probe>([&](Probe& p) { p.log = &log; }), NullReferenceError);
  d.ChangeState(nullptr);
  EXPECT_FALSE(d.HandleMessage(AppEvent::Make(1)));
  d.SetCurrentState<State<Owner>>();
  // The callback runs before Enter, which it must, because Enter writes through the log pointer
  // set here.
  d.ChangeState<Probe>([&](Probe& p) {
    p.log = &log;
    p.set_tag(3);
  });
  EXPECT_EQ(d.CurrentState()->tag(), 3);
  EXPECT_EQ(d.CurrentState()->Owner(), &owner);
  d.Update();
  EXPECT_EQ(log, "enter;exec;");
  d.ChangeState<State<Owner>>();
  EXPECT_EQ(log, "enter;exec;exit;");
}

TEST(VoiceMemberTable, EnsureSetAndClear) {
  VoiceMemberTable t;
  // The two setters treat an absent member differently: this one does nothing, while SetVoiceOn
  // creates it with voice allowed.
  t.SetVoiceAllowed(1, false);  // absent: nothing created
  EXPECT_EQ(t.Get(1), nullptr);
  t.SetVoiceOn(1, true);  // absent: created first
  ASSERT_NE(t.Get(1), nullptr);
  EXPECT_TRUE(t.Get(1)->VoiceOn());
  EXPECT_TRUE(t.Get(1)->VoiceAllowed());
  // Set by hand to show that the next SetVoiceOn clears it, even when switching voice off.
  t.Get(1)->SetPending(true);
  t.SetVoiceOn(1, false);
  EXPECT_FALSE(t.Get(1)->Pending());
  t.SetVoiceAllowed(1, false);
  EXPECT_FALSE(t.Get(1)->VoiceAllowed());
  t.Ensure(1);  // existing member untouched
  EXPECT_FALSE(t.Get(1)->VoiceAllowed());
  t.Clear();
  EXPECT_EQ(t.Get(1), nullptr);
}

TEST(VoiceMemberTable, MuteAllOthersSkipsTheLocalPlayer) {
  VoiceMemberTable t;
  RecordingVoice voice;
  voice.table = &t;
  t.Ensure(kLocal);
  VoiceScriptApi::MuteAllOthers(t, voice, kLocal);
  EXPECT_EQ(voice.calls, "");
  t.Ensure(8);
  VoiceScriptApi::MuteAllOthers(t, voice, kLocal);
  EXPECT_EQ(voice.calls, "mute 8+;");
  EXPECT_TRUE(t.Get(8)->MutedByMe());
  // The visit counts the local player too, so members 8 and kLocal make 2.
  EXPECT_EQ(VoiceScriptApi::VisitMembers(t), 2);
}

// A side has five seats, numbered 0 to 4 for side 1 and from 5 for side 2. Seats without a player
// are still listed, marked Empty.
TEST(SessionInfo, SeatListOfTheLocalSide) {
  std::vector<SeatPlayer> one{{1, "a"}, {2, "b"}, {3, "c"}};
  std::vector<SeatPlayer> two{{6, "x"}};
  SessionInfo info;
  info.SetSide(1);
  auto seats = info.BuildSeatList(one, two);
  ASSERT_EQ(seats.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(seats[static_cast<size_t>(i)].Seat, i);
    EXPECT_EQ(seats[static_cast<size_t>(i)].Empty, i >= 3);
  }
  EXPECT_EQ(seats[2].PlayerName, "c");
  // Changing the team alone moves the list to the second side, whose first seat is 5. A side that
  // is neither 1 nor 2 gives an empty list.
  info.SetTeam(2);
  seats = info.BuildSeatList(one, two);
  EXPECT_EQ(seats[0].Seat, 5);
  EXPECT_EQ(seats[0].PlayerIndex, 6);
  EXPECT_TRUE(seats[1].Empty);
  info.SetSide(3);
  EXPECT_TRUE(info.BuildSeatList(one, two).empty());

  SeatEntry e;
  // The side has to be set before the position, since the seat is derived from both: 5 + 1 = 6.
  e.Side = 2;
  e.SetSidePosition(1);
  EXPECT_EQ(e.Seat, 6);
  EXPECT_EQ(e.GetSidePosition(), 0);
  EXPECT_EQ(SeatEntry::ToSeat(1, 3), 3);
}

}  // namespace
}  // namespace kestrel
