// An opponent's launched round at the client's player: the messages another client's launch comes as, the
// kill that names the round, and the launches given up.
#include <gtest/gtest.h>

#include <vector>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "peers/PeerLaunchedStrike.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {
namespace {

constexpr uint8_t kClient = 1;

// The message ids in the order sent, so one comparison checks the order and that nothing extra was
// sent.
std::vector<uint32_t> Ids(const PeerPlayers::Messages& out) {
  std::vector<uint32_t> ids;
  for (const auto& m : out) ids.push_back(m->Id());
  return ids;
}

// The first message of type M, or null if there is none. The pointer leads into out, so it must
// not be used after out is gone.
template <class M>
const M* First(const PeerPlayers::Messages& out) {
  for (const auto& m : out)
    if (m->Id() == M::MessageId) return static_cast<const M*>(m.get());
  return nullptr;
}

// The states that the 130 messages give for one object, in the order sent. Messages about other
// objects are left out, and the list is empty if there are none.
std::vector<int32_t> States(const PeerPlayers::Messages& out, uint64_t id) {
  std::vector<int32_t> states;
  for (const auto& m : out) {
    if (m->Id() != net::BattleMessage130::MessageId) continue;
    const auto& s = static_cast<const net::BattleMessage130&>(*m);
    if (s.Data.Field1.value == id) states.push_back(s.Data.Field3.value);
  }
  return states;
}

// Follows one launch from the wait before it to the end of its round. The object id taken from the
// launch is looked for in the later messages, which ties the flight, the kill and the end to the
// same round.
TEST(PeerLaunchedStrike, TheShootersRoundIsMadeFliesStopsAtTheClientKillsItByItsIdAndEnds) {
  PeerPlayers players(3, 3, kClient, 1001);
  // Shooter returns 0 when there is nobody to launch. It is asked here before the strike is
  // stepped, and the test relies on the strike using the same seat.
  const uint8_t seat = PeerLaunchedStrike::Shooter(players);
  ASSERT_NE(seat, 0);
  EXPECT_NE(players.Find(seat)->side, players.Find(kClient)->side) << "an opponent of the client's";
  PeerLaunchedStrike strike;
  strike.Plan(0);
  // This early step sends nothing but does change the players: it spares the shooter and holds
  // fire from the client's player until the round can arrive. Without it the two checks below
  // would have nothing to see.
  EXPECT_TRUE(strike.Step(1.0, players).empty());
  EXPECT_TRUE(players.Find(seat)->spared) << "it stands until it has launched";
  EXPECT_GE(players.ClientSparedUntil(), PeerLaunchedStrike::kLaunchAfter + PeerLaunchedStrike::kFlightSeconds)
      << "the others' fire leaves the client's player to the round";

  const PeerPlayers::Messages launch = strike.Step(PeerLaunchedStrike::kLaunchAfter, players);
  const auto* switched = First<net::BattleMessage511>(launch);
  ASSERT_NE(switched, nullptr);
  EXPECT_EQ(switched->Data.Field2.value, PeerLaunchedStrike::kLauncherSlot);
  const auto* made = First<net::BattleMessage363>(launch);
  ASSERT_NE(made, nullptr);
  const uint64_t id = made->Data.ObjectId.value;
  EXPECT_EQ(made->Data.Field1.value, seat);
  EXPECT_TRUE(made->Data.Field5.value);
  EXPECT_EQ(PackedIdUtil::GetKind(id), PeerLaunchedStrike::kObjectKind);
  EXPECT_EQ(PackedIdUtil::GetOwner(id), seat);
  EXPECT_EQ(PackedIdUtil::GetSlot(id), PeerLaunchedStrike::kLauncherSlot) << "the id names the launcher's slot";
  // The round's states run 1 at the launch, 2 when it stops and 3 when it ends, each sent once.
  EXPECT_EQ(States(launch, id), std::vector<int32_t>{1});
  EXPECT_FALSE(players.Find(seat)->spared);

  EXPECT_TRUE(strike.Step(PeerLaunchedStrike::kLaunchAfter + PeerLaunchedStrike::kFlightSeconds / 2, players).empty());
  const double hitAt = PeerLaunchedStrike::kLaunchAfter + PeerLaunchedStrike::kFlightSeconds;
  const PeerPlayers::Messages hit = strike.Step(hitAt, players);
  EXPECT_EQ(States(hit, id), std::vector<int32_t>{2});
  const auto* kill = First<net::BattleMessage51>(hit);
  ASSERT_NE(kill, nullptr) << "a full-health player falls to one round";
  EXPECT_EQ(kill->Data.Field1.value, kClient);
  EXPECT_EQ(kill->Data.Field2.value, id) << "the round is what killed";
  EXPECT_EQ(kill->Data.Field3.value, seat);
  // The kill is also applied to the players and not just announced, so whatever reads them later
  // sees the client's player as dead.
  EXPECT_FALSE(players.Find(kClient)->alive);

  EXPECT_TRUE(strike.Step(hitAt + PeerLaunchedStrike::kEndAfter / 2, players).empty());
  EXPECT_EQ(States(strike.Step(hitAt + PeerLaunchedStrike::kEndAfter, players), id), std::vector<int32_t>{3});
  // By this time the round has ended and the plan is used up, so neither a late step nor EndNow
  // has anything to send.
  EXPECT_TRUE(strike.Step(hitAt + 30, players).empty()) << "once a plan";
  EXPECT_TRUE(strike.EndNow(players).empty());
  const PeerLaunchedStrike::Counts& c = strike.GetCounts();
  EXPECT_EQ(c.launched, 1);
  EXPECT_EQ(c.hits, 1);
  EXPECT_EQ(c.kills, 1);
  EXPECT_EQ(c.missed + c.noShooter, 0);
}

// Three launches that do not end in a kill, each with its own players and strike so that no state
// carries over from one block to the next.
TEST(PeerLaunchedStrike, LaunchesGivenUpOrMissedAndTheRoundsEnd) {
  const double hitAt = PeerLaunchedStrike::kLaunchAfter + PeerLaunchedStrike::kFlightSeconds;
  {
    SCOPED_TRACE("the shooter is down when the launch is due");
    PeerPlayers players(3, 3, kClient, 1001);
    players.Find(PeerLaunchedStrike::Shooter(players))->alive = false;
    PeerLaunchedStrike strike;
    strike.Plan(0);
    EXPECT_TRUE(strike.Step(PeerLaunchedStrike::kLaunchAfter, players).empty());
    // Nothing comes at the time of the hit either: a launch that was given up has no round in
    // flight.
    EXPECT_TRUE(strike.Step(hitAt, players).empty());
    EXPECT_EQ(strike.GetCounts().noShooter, 1);
    EXPECT_EQ(strike.GetCounts().launched, 0);
  }
  {
    SCOPED_TRACE("the client's player fell to something else in flight");
    PeerPlayers players(3, 3, kClient, 1001);
    PeerLaunchedStrike strike;
    strike.Plan(0);
    const PeerPlayers::Messages launch = strike.Step(PeerLaunchedStrike::kLaunchAfter, players);
    const uint64_t id = First<net::BattleMessage363>(launch)->Data.ObjectId.value;
    // The death falls between the launch and the hit, so the round already exists and must still
    // be stopped for the clients.
    players.Find(kClient)->alive = false;
    const PeerPlayers::Messages hit = strike.Step(hitAt, players);
    // The whole list is compared, so a kill message for a player who is already dead would fail
    // here.
    EXPECT_EQ(Ids(hit), std::vector<uint32_t>{net::BattleMessage130::MessageId}) << "stopped, nothing else";
    EXPECT_EQ(strike.GetCounts().missed, 1);
    EXPECT_EQ(strike.GetCounts().kills, 0);
    // EndNow comes before kEndAfter has passed and sends the end early. The step at the usual time
    // must then not send it again.
    EXPECT_EQ(States(strike.EndNow(players), id), std::vector<int32_t>{3}) << "the round's end ends it";
    EXPECT_TRUE(strike.Step(hitAt + PeerLaunchedStrike::kEndAfter, players).empty()) << "only once";
  }
  {
    SCOPED_TRACE("the round ends before the launch");
    PeerPlayers players(3, 3, kClient, 1001);
    // The seat is kept because the spared mark is checked on this player both before and after the
    // round's end.
    const uint8_t seat = PeerLaunchedStrike::Shooter(players);
    PeerLaunchedStrike strike;
    strike.Plan(0);
    (void)strike.Step(1.0, players);
    ASSERT_TRUE(players.Find(seat)->spared);
    // No round was made, so there is no end to send, but EndNow still has to clear the spared mark
    // that the step at 1.0 set. It also drops the plan, so the launch time passes without a
    // launch.
    EXPECT_TRUE(strike.EndNow(players).empty());
    EXPECT_FALSE(players.Find(seat)->spared) << "it is not left spared";
    EXPECT_TRUE(strike.Step(PeerLaunchedStrike::kLaunchAfter, players).empty());
  }
}

}  // namespace
}  // namespace kestrel::peers
