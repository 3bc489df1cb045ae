// The voice chat controller over the voice SDK stand-in, and the server clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/ServerTime.h"
#include "battle/VoiceChatController.h"
#include "core/EventMessenger.h"
#include "core/VoiceMemberTable.h"
#include "net/lobby/lobby.gen.h"
#include "platform/VoiceChat.h"

namespace kestrel::battle {
namespace {

using Calls = std::vector<std::string>;

class VoiceControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::VoiceChat::Install(sdk);
    c.SetMemberTable(&members);
    c.SetEnabled(true);
  }
  void TearDown() override {
    c.SetEnabled(false);
    // The controller outlives the fixture, so it has to let go of the member table before that is
    // destroyed.
    c.SetMemberTable(nullptr);
    platform::VoiceChat::Install(nullptr);
  }
  // The controller is a process-wide singleton; a fresh one per test.
  VoiceChatController& c = Fresh();
  static VoiceChatController& Fresh() {
    VoiceChatController& v = VoiceChatController::GetInstance();
    // Comes first because TearDown leaves the controller disabled, and a disabled controller
    // ignores the toggles below.
    v.SetEnabled(true);
    v.SetMicOn(false);
    v.SetSpeakerOn(false);
    v.ResetVoiceSession();
    return v;
  }
  std::shared_ptr<platform::VoiceChatStandIn> sdk = std::make_shared<platform::VoiceChatStandIn>();
  VoiceMemberTable members;
};

TEST_F(VoiceControllerTest, TogglesKeepSpeakerAndMicrophoneConsistent) {
  c.SetMicOn(true);  // the speaker comes on first
  EXPECT_EQ(sdk->calls(), (Calls{"speaker on", "mic on"}));
  EXPECT_TRUE(c.SpeakerOn() && c.MicOn());
  c.SetMicOn(true);  // unchanged: nothing
  c.SetSpeakerOn(false);  // takes the microphone with it
  // The two dependencies mirror each other: the microphone needs the speaker, so turning it on
  // adds "speaker on" first, and turning the speaker off adds "mic off" after it.
  EXPECT_EQ(sdk->calls(), (Calls{"speaker on", "mic on", "speaker off", "mic off"}));
  EXPECT_FALSE(c.SpeakerOn() || c.MicOn());
}

TEST_F(VoiceControllerTest, PauseReportsOffAndResumeAppliesTheStoredToggles) {
  c.StartVoiceSession();
  c.StartVoiceSession();  // already running
  c.SetSpeakerOn(true);
  sdk->Clear();
  c.PauseSpeaker();
  c.PauseMic();
  EXPECT_TRUE(c.SpeakerOn()) << "a pause keeps the toggle";
  c.ResumeSpeaker();
  c.ResumeMic();
  // Resuming replays what is stored, not simply "on": the speaker toggle was on, but the
  // microphone was never switched on, so its resume reports off again.
  EXPECT_EQ(sdk->calls(), (Calls{"speaker off", "mic off", "speaker on", "mic off"}));
  c.ResetVoiceSession();
  EXPECT_FALSE(c.SessionRunning());
  EXPECT_EQ(sdk->calls().back(), "stop");
}

TEST_F(VoiceControllerTest, MutesReachTheSdkAndTheMemberTableAndDisabledDoesNothing) {
  members.Ensure(7);
  c.SetPlayerMuted(7, true);
  c.SetPlayerMuted(8, true);  // not in the room's table: only the SDK hears it
  EXPECT_TRUE(sdk->IsMuted(7) && sdk->IsMuted(8));
  EXPECT_TRUE(members.Get(7)->MutedByMe());
  // Muting an unknown player must not create an entry in the table.
  EXPECT_EQ(members.Get(8), nullptr);

  c.SetEnabled(false);
  sdk->Clear();
  c.SetSpeakerOn(true);
  c.StartVoiceSession();
  c.SetPlayerMuted(7, false);
  c.ReapplyStoredToggles();
  EXPECT_TRUE(sdk->calls().empty());
  // While disabled, the toggle is not even stored, so enabling later would not turn the speaker on
  // by surprise.
  EXPECT_FALSE(c.SpeakerOn());
}

class ServerTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is a singleton, so each test puts it back to 0, the value that stands for no
    // server time yet.
    clock.SetTimestamp(0);
    clock.Update(0.0f);
  }
  void TearDown() override { clock.RemoveListeners(); }
  ServerTime& clock = ServerTime::GetInstance();
};

TEST_F(ServerTimeTest, KeepAliveAnswersOfOneSecondDriftAreIgnored) {
  clock.OnKeepAlive(1000);
  ASSERT_EQ(clock.GetTimestamp(), 1000);
  // An answer within one second of the clock is dropped, and the clock keeps 1000 instead of
  // taking the new value.
  for (int64_t answer : {999, 1000, 1001}) {
    clock.OnKeepAlive(answer);
    EXPECT_EQ(clock.GetTimestamp(), 1000) << answer;
  }
  for (int64_t answer : {998, 1002}) {
    // Set back for each answer, so 1002 is measured against 1000 and not against the 998 accepted
    // before it.
    clock.SetTimestamp(1000);
    clock.OnKeepAlive(answer);
    EXPECT_EQ(clock.GetTimestamp(), answer);
    EXPECT_EQ(clock.GetOffset(), answer - ServerTime::LocalSeconds());
  }
}

TEST_F(ServerTimeTest, AdvancesByWholeSecondsOfFrameTimeOnceKnown) {
  // These five seconds are not saved up either: after 0.8 s more the clock still reads 1000.
  clock.Update(5.0f);
  EXPECT_EQ(clock.GetTimestamp(), 0) << "no server time yet";
  clock.SetTimestamp(1000);
  clock.Update(0.4f);
  clock.Update(0.4f);
  EXPECT_EQ(clock.GetTimestamp(), 1000);
  clock.Update(0.4f);  // 1.2 s gathered
  // 1.2 is more than a second, so the clock moves by one and keeps the remaining 0.2 for later
  // updates.
  EXPECT_EQ(clock.GetTimestamp(), 1001);
  clock.Update(0.4f);
  clock.Update(0.4f);  // 0.2 left over, then 1.0: not more than a second yet
  EXPECT_EQ(clock.GetTimestamp(), 1001);
}

TEST_F(ServerTimeTest, TheKeepAliveAnswerOnTheMessengerSetsTheClock) {
  clock.AddListeners();
  clock.AddListeners();  // once only
  net::Lobby101Response answer;
  answer.SetField0(1700000000);
  // The type is spelled out as the base message pointer, because &answer by itself is a pointer to
  // the concrete response.
  EventMessenger::Broadcast<net::TaggedMessage*>(101, &answer);
  EXPECT_EQ(clock.GetTimestamp(), 1700000000);
  // As Unix time this falls in November 2023, far enough from New Year that no time zone changes
  // the year.
  EXPECT_EQ(clock.ToLocalDateTime().Year(), 2023);
  // One removal is enough although AddListeners was called twice; a second registration left
  // behind would let the next broadcast change the clock.
  clock.RemoveListeners();
  answer.SetField0(1800000000);
  EventMessenger::Broadcast<net::TaggedMessage*>(101, &answer);
  EXPECT_EQ(clock.GetTimestamp(), 1700000000);
}

}  // namespace
}  // namespace kestrel::battle
