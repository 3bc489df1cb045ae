// The server's knock-down of the client's player: when it goes down, whether it is got up again, and
// when it is left alone.
#include <gtest/gtest.h>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "peers/PeerKnockDown.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {
namespace {

// Gives the state code of a lone 1130, or 0xFF for an empty list, several messages or another id.
// The size is tested first, so an empty list is never indexed.
uint8_t CodeOf(const PeerPlayers::Messages& out) {
  if (out.size() != 1 || out[0]->Id() != net::BattleMessage1130::MessageId) return 0xFF;
  return static_cast<const net::BattleMessage1130&>(*out[0]).Data.Field2.Field22.value;
}

// Runs the same four steps for each case: the knock-down, halfway through the time on the ground,
// the moment to get up, and later on. The counters at the end show which way the case went.
TEST(PeerKnockDown, TheClientGoesDownOnceDoneAndIsGotUpOnlyWithTimeLeftAndAliveAndOnlyOnce) {
  struct Case {
    const char* name;
    double now;        ///< when the step runs, the round ending at 10
    bool alive;
    int downs, ups, leftDown, noTime;
  };
  // With the round ending at 10, a step at 5.0 leaves 5 seconds, enough for both. At 9.5 half a
  // second is left, enough to go down but not to get up, and at 9.9 a tenth is too little even for
  // going down. A dead player moves no counter at all, not even noTime.
  const Case cases[] = {
      {"with time to get up", 5.0, true, 1, 1, 0, 0},
      {"too late to get up", 9.5, true, 1, 0, 1, 0},
      {"too late for either", 9.9, true, 0, 0, 0, 1},
      {"dead", 5.0, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeerPlayers players(1, 1, 1, 1001);
    players.Find(1)->alive = c.alive;
    PeerKnockDown knockDown;
    const PeerPlayers::Messages down = knockDown.Step(c.now, 10, 1.0, players);
    if (c.downs) {
      EXPECT_EQ(CodeOf(down), PeerKnockDown::kKnockedDown);
      EXPECT_EQ(static_cast<const net::BattleMessage1130&>(*down[0]).Data.Field1.value, 1) << "the client's seat";
    } else {
      EXPECT_TRUE(down.empty());
    }
    EXPECT_TRUE(knockDown.Step(c.now + PeerKnockDown::kDownSeconds / 2, 10, 1.0, players).empty());
    const PeerPlayers::Messages up = knockDown.Step(c.now + PeerKnockDown::kDownSeconds, 10, 1.0, players);
    if (c.ups) EXPECT_EQ(CodeOf(up), PeerKnockDown::kCrouching);
    else EXPECT_TRUE(up.empty());
    EXPECT_TRUE(knockDown.Step(c.now + 3, 10, 1.0, players).empty()) << "once a match";
    EXPECT_EQ(knockDown.GetCounts().downs, c.downs);
    EXPECT_EQ(knockDown.GetCounts().ups, c.ups);
    EXPECT_EQ(knockDown.GetCounts().leftDown, c.leftDown);
    // Four steps have run by now and noTime is at most 1, so a missed chance is counted once and
    // not once per step.
    EXPECT_EQ(knockDown.GetCounts().noTime, c.noTime);
  }
}

TEST(PeerKnockDown, AClientKilledWhileDownStaysDown) {
  PeerPlayers players(1, 1, 1, 1001);
  PeerKnockDown knockDown;
  // Down at 2.0 there are 8 seconds left, plenty to get up, so the missing second message can come
  // just from the death.
  ASSERT_EQ(CodeOf(knockDown.Step(2.0, 10, 1.0, players)), PeerKnockDown::kKnockedDown);
  players.Find(1)->alive = false;
  EXPECT_TRUE(knockDown.Step(2.0 + PeerKnockDown::kDownSeconds, 10, 1.0, players).empty());
  EXPECT_EQ(knockDown.GetCounts().ups, 0);
}

/// The notice's code for the client's seat 1; 0xFF for anything else.
uint8_t NoticeOf(const PeerPlayers::Messages& out) {
  if (out.size() != 1 || out[0]->Id() != net::BattleMessage113::MessageId) return 0xFF;
  const auto& notice = static_cast<const net::BattleMessage113&>(*out[0]);
  // A 113 for another seat, or one with Field3 set, gives 0xFE, which keeps it apart from a
  // message of another kind.
  return notice.Data.Field1.value == 1 && !notice.Data.Field3 ? static_cast<uint8_t>(notice.Data.Field2.value) : 0xFE;
}

TEST(PeerKnockDown, ByNoticesTheClientIsDownedTakenThroughEachFurtherFormAndUpInThatOrder) {
  PeerPlayers players(1, 1, 1, 1001);
  PeerKnockDown knockDown(PeerKnockDown::Form::Notices);
  std::vector<uint8_t> sent;
  // Stepped every 20 ms as the match does, the round ending at 10.
  for (double now = 5.0; now < 9.0; now += 0.02) {
    const PeerPlayers::Messages out = knockDown.Step(now, 10, 1.0, players);
    // Most of the steps return nothing and are skipped. A step that returned two messages at once
    // would show up in the list as 0xFF.
    if (!out.empty()) sent.push_back(NoticeOf(out));
  }
  EXPECT_EQ(sent, (std::vector<uint8_t>{PeerKnockDown::kNoticeDowned, PeerKnockDown::kNoticeSecondForm,
                                        PeerKnockDown::kNoticeMainForm, PeerKnockDown::kNoticeDowned,
                                        PeerKnockDown::kNoticeRevived}));
  const PeerKnockDown::Counts& c = knockDown.GetCounts();
  // The second downed notice is counted in downedAgain, so downs stays at 1 although that notice
  // was sent twice.
  EXPECT_EQ(std::vector<int>({c.downs, c.secondForms, c.mainForms, c.downedAgain, c.ups, c.leftDown}),
            std::vector<int>({1, 1, 1, 1, 1, 0}));

  // Too little of the round left for the whole sequence: down, and left down.
  PeerKnockDown late(PeerKnockDown::Form::Notices);
  // Exactly kNoticesSeconds before the end is already too late for the whole sequence. The players
  // can be shared with the run above because the progress is kept in the PeerKnockDown object.
  EXPECT_EQ(NoticeOf(late.Step(10 - PeerKnockDown::kNoticesSeconds, 10, 1.0, players)), PeerKnockDown::kNoticeDowned);
  EXPECT_TRUE(late.Step(10 - PeerKnockDown::kNoticesSeconds + 2, 10, 1.0, players).empty());
  EXPECT_EQ(late.GetCounts().leftDown, 1);

  // Killed between the notices: none follows.
  PeerKnockDown killed(PeerKnockDown::Form::Notices);
  ASSERT_EQ(NoticeOf(killed.Step(2.0, 10, 1.0, players)), PeerKnockDown::kNoticeDowned);
  ASSERT_EQ(NoticeOf(killed.Step(2.0 + PeerKnockDown::kNoticeFirstGap, 10, 1.0, players)),
            PeerKnockDown::kNoticeSecondForm);
  // The player stays dead in the shared players from here on, so this case has to come last.
  players.Find(1)->alive = false;
  for (double now = 3.3; now < 6; now += 0.1) EXPECT_TRUE(killed.Step(now, 10, 1.0, players).empty());
  EXPECT_EQ(killed.GetCounts().ups, 0);
}

// Checks the longer sequence in full, by the order of its notices and by its counters, and that it
// fits into the time before the round's end.
TEST(PeerKnockDown, TheNoticeChainTakesTheClientFromEachDownedFormIntoEachOtherAndUpWithinTheIdleTime) {
  PeerPlayers players(1, 1, 1, 1001);
  PeerKnockDown knockDown(PeerKnockDown::Form::NoticeChain);
  std::vector<uint8_t> sent;
  double last = 0;
  // Down at the idle time's start (as the match does before the round's end at 10), stepped every 20 ms.
  const double start = 10 - PeerKnockDown::kIdleBeforeEnd;
  for (double now = start; now < 10; now += 0.02) {
    const PeerPlayers::Messages out = knockDown.Step(now, 10, 1.0, players);
    // The comma keeps both assignments under the if, so last holds the time of the latest notice
    // and not of the latest step.
    if (!out.empty()) sent.push_back(NoticeOf(out)), last = now;
  }
  constexpr uint8_t D = PeerKnockDown::kNoticeDowned, S = PeerKnockDown::kNoticeSecondForm,
                    M = PeerKnockDown::kNoticeMainForm, U = PeerKnockDown::kNoticeRevived;
  EXPECT_EQ(sent, (std::vector<uint8_t>{D, D, M, D, S, U, D, S, M, U, D, U}));
  EXPECT_LT(last, 10 - 0.3) << "the last up comes with room before the round's end";
  EXPECT_TRUE(knockDown.Finished());
  const PeerKnockDown::Counts& c = knockDown.GetCounts();
  // The counters add up to the twelve notices: the five D are one first down and four repeats, the
  // two S and two M are the further forms, and the three U are two ups in between and the final
  // one.
  EXPECT_EQ(std::vector<int>({c.downs, c.secondForms, c.mainForms, c.downedAgain, c.upsBetween, c.ups, c.leftDown}),
            std::vector<int>({1, 2, 2, 4, 2, 1, 0}));
}

}  // namespace
}  // namespace kestrel::peers
