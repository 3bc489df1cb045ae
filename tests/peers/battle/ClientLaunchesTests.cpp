/*
 * Plays launches, flight reports and hits into a ClientLaunches and reads back the states it
 * answers with. Time is passed in by the caller, so the tests move the clock by hand and nothing
 * waits. A hit answers at once with a stopped state, and a later Step gives the final one; a round
 * without a hit gets its final state from Step alone. Refusals come back through the error string,
 * which the tests share between calls and clear where an earlier message could mislead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ClientLaunches.h"

namespace kestrel::peers {
namespace {

// The serial alone tells the rounds of a test apart; another kind makes an id that is not a
// launched round's.
uint64_t Round(uint32_t serial, uint32_t kind = ClientLaunches::kObjectKind) {
  return PackedIdUtil::Compose(kind, 1, serial, 13);
}

net::BattleMessage128 Launch(uint64_t id, const Point3& from) {
  net::BattleMessage128 m;
  m.Data.Field1 = id;
  m.Data.Field2.Field1.X = from.x;
  m.Data.Field2.Field1.Y = from.y;
  m.Data.Field2.Field1.Z = from.z;
  m.Data.Field2.Field2.Z = 1.0f;
  return m;
}

net::BattleMessage179 Pose(uint64_t id, const Point3& at) {
  net::BattleMessage179 m;
  m.Data.ObjectId = id;
  m.Data.Field3.Field2.X = at.x;
  m.Data.Field3.Field2.Y = at.y;
  m.Data.Field3.Field2.Z = at.z;
  return m;
}

net::BattleMessage211 Hit(uint64_t id, uint32_t kind, const Point3& at) {
  net::BattleMessage211 m;
  m.Data.Field1 = id;
  m.Data.Field2 = kind;
  m.Data.Field3.Field2.X = at.x;
  m.Data.Field3.Field2.Y = at.y;
  m.Data.Field3.Field2.Z = at.z;
  return m;
}

// The states a batch of answers gives, in order: (object, state, position z).
struct State {
  uint64_t id;
  int state;
  float z;
};
// A message of another type fails the expectation, but EXPECT_NE does not stop the test, so the
// null check is still needed before the fields are read. Such a message is left out, and the batch
// then comes back shorter than it was.
std::vector<State> States(const ClientLaunches::Messages& out) {
  std::vector<State> states;
  for (const auto& m : out) {
    const auto* s = dynamic_cast<const net::BattleMessage130*>(m.get());
    EXPECT_NE(s, nullptr);
    if (s) states.push_back({s->Data.Field1.value, static_cast<int>(s->Data.Field3), s->Data.Field2.Position.Z.value});
  }
  return states;
}

TEST(ClientLaunches, AHitRoundStopsWhereItHitAndEndsThereAMomentLaterAnUnhitOneEndsWhereItWasLastSeen) {
  ClientLaunches launches;
  std::string error;
  const uint64_t a = Round(1), b = Round(2);
  launches.Launched(Launch(a, {0, 1, 0}), 10.0, error);
  launches.Launched(Launch(b, {0, 1, 0}), 10.0, error);
  ASSERT_TRUE(error.empty()) << error;
  launches.Moved(Pose(a, {0, 1, 3}));
  launches.Moved(Pose(b, {0, 1, 5}));
  // Kind 8 is passed over silently: the tallies below still show two poses and no refusal.
  launches.Moved(Pose(Round(9, 8), {0, 0, 0}));  // another object's report is not a round's

  // The last flight report had the round at z 3 and the hit names z 6, so a stop at 3 would mean
  // the hit's own point was ignored.
  const std::vector<State> stop = States(launches.Hit(Hit(a, ClientLaunches::kSurfaceHit, {0, 1, 6}), 10.5, error));
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_EQ(stop[0].id, a);
  EXPECT_EQ(stop[0].state, ClientLaunches::kStopped);
  EXPECT_FLOAT_EQ(stop[0].z, 6) << "stopped at the reported hit";

  EXPECT_TRUE(launches.Step(10.5 + ClientLaunches::kFinalAfter - 0.01).empty()) << "the hit's effect plays first";
  // The delay runs from the hit at 10.5, not from the launch at 10.0. A single state here also
  // means round b is still flying, so its flight time must reach past this moment.
  const std::vector<State> end = States(launches.Step(10.5 + ClientLaunches::kFinalAfter));
  ASSERT_EQ(end.size(), 1u);
  EXPECT_EQ(end[0].id, a);
  EXPECT_EQ(end[0].state, ClientLaunches::kFinal);
  EXPECT_FLOAT_EQ(end[0].z, 6);

  // Round b was launched at 10.0 and no hit was reported for it, so its end is timed from its
  // launch. Round a has had its final state and must not appear again.
  const std::vector<State> unhit = States(launches.Step(10.0 + ClientLaunches::kFlightSeconds));
  ASSERT_EQ(unhit.size(), 1u);
  EXPECT_EQ(unhit[0].id, b);
  EXPECT_EQ(unhit[0].state, ClientLaunches::kFinal);
  EXPECT_FLOAT_EQ(unhit[0].z, 5) << "where its last flight report put it";
  EXPECT_EQ(launches.InFlight(), 0u);

  // Both rounds count as ended, but only b as unhit; a counts under surfaceHits and stopped as
  // well.
  const ClientLaunches::Counts& c = launches.GetCounts();
  EXPECT_EQ(c.launched, 2);
  EXPECT_EQ(c.poses, 2);
  EXPECT_EQ(c.surfaceHits, 1);
  EXPECT_EQ(c.stopped, 1);
  EXPECT_EQ(c.ended, 2);
  EXPECT_EQ(c.unhit, 1);
  EXPECT_EQ(c.refused, 0);
}

TEST(ClientLaunches, ALaunchOrHitTheServerCannotTakeIsRefusedAndChangesNothing) {
  ClientLaunches launches;
  std::string error;
  const uint64_t a = Round(1);
  launches.Launched(Launch(a, {0, 1, 0}), 0, error);
  ASSERT_TRUE(error.empty());
  // This leaves round a stopped but not yet ended, the state that the last row of the table below
  // relies on.
  ASSERT_FALSE(launches.Hit(Hit(a, ClientLaunches::kCharacterHit, {0, 1, 2}), 0.1, error).empty());
  ASSERT_TRUE(error.empty());

  struct Case {
    const char* what;
    bool launch;
    uint64_t id;
    uint32_t hitKind;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"another kind's launch", true, Round(2, 18), 0, "of kind 18"},
      {"the same round again", true, a, 0, "launched before"},
      {"a round never launched", false, Round(3), ClientLaunches::kSurfaceHit, "no round of its in flight"},
      {"a stopped round hit again", false, a, ClientLaunches::kSurfaceHit, "no round of its in flight"},
  };
  for (const Case& k : cases) {
    // Two rows expect the same words, so a message left from the row before could make the next
    // one pass without any refusal.
    error.clear();
    ClientLaunches::Messages out;
    if (k.launch)
      launches.Launched(Launch(k.id, {0, 0, 0}), 0.2, error);
    else
      out = launches.Hit(Hit(k.id, k.hitKind, {0, 0, 0}), 0.2, error);
    EXPECT_TRUE(out.empty()) << k.what;
    EXPECT_NE(error.find(k.says), std::string::npos) << k.what << ": " << error;
  }
  // The round has to be in flight first, or the hit would be refused for having no round and its
  // unknown kind would not be reached.
  const uint64_t b = Round(4);
  launches.Launched(Launch(b, {0, 1, 0}), 0, error);
  error.clear();
  EXPECT_TRUE(launches.Hit(Hit(b, 7, {0, 0, 0}), 0.2, error).empty());
  EXPECT_NE(error.find("a kind of hit the server does not know"), std::string::npos) << error;
  // The four rows of the table and the hit of kind 7 make five; the two launches that count are
  // those of a and b.
  EXPECT_EQ(launches.GetCounts().refused, 5);
  EXPECT_EQ(launches.GetCounts().launched, 2);
  EXPECT_EQ(launches.GetCounts().characterHits, 1);
  // The refused hit left the round flying: it ends by its time, beside the stopped one's end.
  EXPECT_EQ(States(launches.Step(ClientLaunches::kFlightSeconds)).size(), 2u);
  EXPECT_EQ(launches.GetCounts().unhit, 1);
  EXPECT_EQ(launches.InFlight(), 0u);
}

TEST(ClientLaunches, AFloodOfLaunchesBeyondAMagazinesWorthInFlightIsRefused) {
  ClientLaunches launches;
  std::string error;
  // Serials 1 to kMaxInFlight are used here, so round 100 is a new one only as long as that limit
  // stays below 100.
  for (uint32_t i = 0; i < ClientLaunches::kMaxInFlight; ++i) launches.Launched(Launch(Round(i + 1), {}), 0, error);
  ASSERT_TRUE(error.empty()) << error;
  launches.Launched(Launch(Round(100), {}), 0, error);
  EXPECT_NE(error.find("in flight"), std::string::npos) << error;
  EXPECT_EQ(launches.InFlight(), ClientLaunches::kMaxInFlight);
  launches.Forget();
  error.clear();
  // The id just refused is taken now, so neither the full count nor the refusal outlives Forget.
  launches.Launched(Launch(Round(100), {}), 1, error);
  EXPECT_TRUE(error.empty()) << "a new round's world starts empty";
}

}  // namespace
}  // namespace kestrel::peers
