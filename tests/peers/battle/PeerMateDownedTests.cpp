// The server's downed notices to one of the client's mates: their order, the hold while down, and the act's end
// when the mate dies or the round ends first.
#include <gtest/gtest.h>

#include <vector>

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "peers/PeerMateDowned.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {
namespace {

/// The (seat, code) of each notice in `out`, and (seat, 100 + kind) of each relayed state report.
std::vector<std::pair<int, int>> Notices(const PeerPlayers::Messages& out) {
  std::vector<std::pair<int, int>> got;
  for (const auto& m : out) {
    // The id is checked before the cast because static_cast does no check of its own. Adding 100
    // to the kind marks the entry as a report, so one list can hold notices and reports in the
    // order they were sent.
    if (m->Id() == net::BattleMessage4::MessageId) {
      const auto& r = static_cast<const net::BattleMessage4&>(*m).Data;
      got.emplace_back(r.PlayerId.value, 100 + static_cast<int>(r.ReportKind.value));
      continue;
    }
    if (m->Id() != net::BattleMessage113::MessageId) {
      // A message of another type becomes (0, 0xFF) rather than being skipped, so an unexpected
      // send makes the comparison in the calling test fail.
      got.emplace_back(0, 0xFF);
      continue;
    }
    const auto& d = static_cast<const net::BattleMessage113&>(*m).Data;
    EXPECT_FALSE(d.Field3.has_value()) << "no value of its own";
    got.emplace_back(d.Field1.value, static_cast<int>(d.Field2.value));
  }
  return got;
}

// Runs the whole act on a hand-driven clock. Times are absolute, so with a plan at 10 the mate
// goes down at 10 + kDownAfter, and each later stage follows one kGap after the last.
TEST(PeerMateDowned, AMateIsDownedHeldThroughEachFormAndUpOnceAMatch) {
  PeerPlayers players(1, 3, 1, 1001);
  PeerMateDowned act;
  act.Plan(10);
  EXPECT_TRUE(act.Step(10 + PeerMateDowned::kDownAfter / 2, players).empty());
  double now = 10 + PeerMateDowned::kDownAfter;
  std::vector<std::pair<int, int>> got = Notices(act.Step(now, players));
  ASSERT_EQ(got.size(), 1u);
  const uint8_t seat = act.Mate();
  // This pointer is kept across the later steps to read the hold, so the players must stay at the
  // same address while the act runs.
  const PeerPlayers::Player* mate = players.Find(seat);
  ASSERT_NE(mate, nullptr);
  EXPECT_TRUE(mate->simulated);
  EXPECT_EQ(mate->side, players.ClientSide()) << "a mate, whom the client does not shoot";
  EXPECT_EQ(got[0], std::make_pair(int{seat}, int{PeerMateDowned::kDowned}));
  EXPECT_TRUE(mate->held);
  // Half a gap on, nothing is due. The clock variable itself is not moved here, so the loop's
  // first step still lands exactly one gap after the downing.
  EXPECT_TRUE(act.Step(now + PeerMateDowned::kGap / 2, players).empty());
  // Each step: the notices and the mate's own state reports, relayed.
  using Sent = std::vector<std::pair<int, int>>;
  const int s = seat;
  // One row for each gap, in order. A change of form sends the notice first and the mate's report
  // of that form after it; the first row has a report alone because the downed notice went out a
  // gap earlier, and getting up sends no report.
  const Sent steps[] = {
      {{s, 100 + PeerMateDowned::kMainFormKind}},
      {{s, PeerMateDowned::kSecondForm}, {s, 100 + PeerMateDowned::kSecondFormKind}},
      {{s, PeerMateDowned::kMainForm}, {s, 100 + PeerMateDowned::kMainFormKind}},
      {{s, PeerMateDowned::kUp}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    now += PeerMateDowned::kGap;
    EXPECT_EQ(Notices(act.Step(now, players)), steps[i]);
    // With four rows the hold is expected for i = 0 to 2 and gone at i = 3, the step that sends
    // the up notice.
    EXPECT_EQ(mate->held, i + 1 < std::size(steps)) << "held while down, walks on once up";
  }
  EXPECT_TRUE(act.Step(now + 5, players).empty()) << "once";
  const PeerMateDowned::Counts& c = act.GetCounts();
  EXPECT_EQ(c.downed, 1);
  EXPECT_EQ(c.secondForms, 1);
  EXPECT_EQ(c.mainForms, 1);
  EXPECT_EQ(c.ups, 1);
  // One report from each of the first three rows: main form, second form, main form again.
  EXPECT_EQ(c.stateReports, 3);
  EXPECT_EQ(c.givenUp, 0);
}

// Both endings must come out the same: the hold released, one act given up, no up notice, and
// silence afterwards.
TEST(PeerMateDowned, AMateKilledWhileDownOrARoundEndingFirstEndsTheActAndLetsItGo) {
  for (bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "killed" : "the round ends");
    PeerPlayers players(1, 3, 1, 1001);
    PeerMateDowned act;
    act.Plan(0);
    ASSERT_EQ(act.Step(PeerMateDowned::kDownAfter, players).size(), 1u);
    // The second step brings the act into the main form, so the ending strikes a mate that is
    // already down and held.
    ASSERT_EQ(act.Step(PeerMateDowned::kDownAfter + PeerMateDowned::kGap, players).size(), 1u);
    PeerPlayers::Player* mate = players.Find(act.Mate());
    ASSERT_NE(mate, nullptr);
    if (killed) {
      // The death is only written into the player here; the act finds it on its next step, which
      // must send nothing and release the mate.
      mate->alive = false;
      EXPECT_TRUE(act.Step(PeerMateDowned::kDownAfter + 2 * PeerMateDowned::kGap, players).empty());
    } else {
      // The round's end needs no further step: this call has to release the hold itself, which is
      // why it takes the players.
      act.EndNow(players);
    }
    EXPECT_FALSE(mate->held);
    // Three gaps past the killed case's last step, where an act still running would have sent its
    // later forms.
    EXPECT_TRUE(act.Step(PeerMateDowned::kDownAfter + 5 * PeerMateDowned::kGap, players).empty());
    EXPECT_EQ(act.GetCounts().givenUp, 1);
    EXPECT_EQ(act.GetCounts().ups, 0);
  }
}

// With nobody to down, the act is counted as given up at the moment it comes due, and not as
// downed.
TEST(PeerMateDowned, WithNoMateNothingIsSent) {
  PeerPlayers players(1, 0, 1, 1001);
  PeerMateDowned act;
  act.Plan(0);
  EXPECT_TRUE(act.Step(PeerMateDowned::kDownAfter, players).empty());
  EXPECT_EQ(act.GetCounts().givenUp, 1);
  EXPECT_EQ(act.GetCounts().downed, 0);
}

// The revive form: the mate goes down beside the client's player, waits in the main form for the client's
// revive, and gets up once a start has run the revive's time; an abandonment puts that off, and a report on
// anyone else or with another value is refused.
class PeerMateRevive : public ::testing::Test {
 protected:
  // Brings each test to a mate lying in the main form. The revive form and the client's position
  // are set before the first step, because that step places the mate: a client at x = 4, z = -2
  // puts it at x = 4 + kBeside, z = -2. The downed notice and the main form report then take one
  // gap each. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    act.SetReviveForm(true);
    players.MoveClient({4, 0, -2});
    act.Plan(0);
    const PeerPlayers::Messages placed = act.Step(now, players);
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_EQ(placed[0]->Id(), net::BattleMessage16::MessageId) << "shown where it lies first";
    mate = players.Find(act.Mate());
    ASSERT_NE(mate, nullptr);
    EXPECT_TRUE(mate->held);
    EXPECT_NEAR(mate->position.x, 4 + PeerMateDowned::kBeside, 1e-4f);
    EXPECT_NEAR(mate->position.z, -2, 1e-4f);
    EXPECT_EQ(Notices(Next()), (std::vector<std::pair<int, int>>{{act.Mate(), PeerMateDowned::kDowned}}));
    EXPECT_EQ(Notices(Next()), (std::vector<std::pair<int, int>>{{act.Mate(), 100 + PeerMateDowned::kMainFormKind}}));
  }
  // The clock moves before the step, so afterwards it holds the time of the last step, and a
  // revive reported at that time is in line with what the act has seen.
  PeerPlayers::Messages Next(double by = PeerMateDowned::kGap) { return act.Step(now += by, players); }
  /// Steps of `seconds` in 0.1 s; true when the mate got up in them.
  bool UpWithin(double seconds) {
    for (double t = 0; t < seconds; t += 0.1) {
      // Any message counts as getting up, since a waiting mate sends nothing else. Returning at
      // once leaves the clock at the step where it got up.
      if (!Next(0.1).empty()) return true;
    }
    return false;
  }
  PeerPlayers players{1, 3, 1, 1001};
  PeerMateDowned act;
  PeerPlayers::Player* mate = nullptr;
  // With a plan at 0 this is the moment the act comes due, so the first step in the set-up already
  // places the mate.
  double now = PeerMateDowned::kDownAfter;
};

TEST_F(PeerMateRevive, TheMateWaitsDownUntilAStartedReviveHasRunItsTime) {
  EXPECT_FALSE(UpWithin(10)) << "no revive, no getting up";
  EXPECT_TRUE(mate->held);
  act.Revive(now, act.Mate(), PeerMateDowned::kReviveStarted);
  // The two windows reach from 0.2 s before the revive's end to 0.2 s after it, which leaves room
  // for the 0.1 s steps and for rounding in the summed clock.
  EXPECT_FALSE(UpWithin(PeerMateDowned::kReviveSeconds - 0.2));
  EXPECT_TRUE(UpWithin(0.4));
  EXPECT_FALSE(mate->held);
  const PeerMateDowned::Counts& c = act.GetCounts();
  EXPECT_EQ(c.reviveStarts, 1);
  EXPECT_EQ(c.revived, 1);
  EXPECT_EQ(c.ups, 1);
  EXPECT_EQ(c.secondForms, 0);
}

TEST_F(PeerMateRevive, AnAbandonedReviveGetsNobodyUpUntilTheNextStart) {
  act.Revive(now, act.Mate(), PeerMateDowned::kReviveStarted);
  EXPECT_FALSE(UpWithin(1));
  act.Revive(now, act.Mate(), PeerMateDowned::kReviveAbandoned);
  // Longer than a full revive, so a start that still counted after being abandoned would show up
  // here.
  EXPECT_FALSE(UpWithin(PeerMateDowned::kReviveSeconds + 1));
  act.Revive(now, act.Mate(), PeerMateDowned::kReviveStarted);
  EXPECT_TRUE(UpWithin(PeerMateDowned::kReviveSeconds + 0.2));
  EXPECT_EQ(act.GetCounts().reviveAbandons, 1);
  // The abandoned start stays in the count, so two starts lead to one revive.
  EXPECT_EQ(act.GetCounts().reviveStarts, 2);
  EXPECT_EQ(act.GetCounts().revived, 1);
}

TEST_F(PeerMateRevive, AReportOnAnotherPlayerOrWithAnotherValueIsRefusedAndOneOnceUpIsLate) {
  const struct {
    int seat;
    int value;
  } refused[] = {{act.Mate() + 1, PeerMateDowned::kReviveStarted}, {0, PeerMateDowned::kReviveStarted},
                 {act.Mate(), 0}, {act.Mate(), 3}};
  // Two reports name the wrong seat and two carry a wrong value for the right seat, which makes
  // four refusals.
  for (const auto& r : refused) act.Revive(now, static_cast<uint8_t>(r.seat), r.value);
  EXPECT_EQ(act.GetCounts().reviveRefused, 4);
  EXPECT_FALSE(UpWithin(PeerMateDowned::kReviveSeconds + 1)) << "a refused report starts nothing";
  act.Revive(now, act.Mate(), PeerMateDowned::kReviveStarted);
  ASSERT_TRUE(UpWithin(PeerMateDowned::kReviveSeconds + 0.2));
  // A client whose revive runs behind the server's clock reports on the mate once it is up: moot, not wrong.
  act.Revive(now, act.Mate(), PeerMateDowned::kReviveAbandoned);
  act.Revive(now, act.Mate(), PeerMateDowned::kReviveStarted);
  // Both reports after the mate got up go to the late count. Refusals stay at 4, and the second
  // start is not added to the starts.
  EXPECT_EQ(act.GetCounts().reviveRefused, 4);
  EXPECT_EQ(act.GetCounts().reviveLate, 2);
  EXPECT_EQ(act.GetCounts().reviveStarts, 1);
  // The value is judged even while late reports are tolerated, so this one is refused rather than
  // counted as late.
  act.Revive(now, act.Mate(), 3);
  EXPECT_EQ(act.GetCounts().reviveRefused, 5) << "a value neither a start nor an abandonment stays refused";
  // The clock still stands at the step where the mate got up, so this report comes half a second
  // after the slack has run out.
  act.Revive(now + PeerMateDowned::kLateSlack + 0.5, act.Mate(), PeerMateDowned::kReviveStarted);
  EXPECT_EQ(act.GetCounts().reviveRefused, 6) << "well after the mate got up, a report is wrong again";
}

}  // namespace
}  // namespace kestrel::peers
