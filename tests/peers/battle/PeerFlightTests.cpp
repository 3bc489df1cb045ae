// A peer player's drone flight: what the server relays, in order, and how a fall or the round's end
// cuts it short with the take-back all the same; halfway the car's scan finds the client's enemies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/battle/messages/messages_events.gen.h"
#include "peers/PeerFlight.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {
namespace {

TEST(PeerFlight, AMateOfTheClientsLaunchesLooksThroughPosesScansLeavesAndTakesBackAndAFallOrTheRoundsEndCutsItShort) {
  enum class Cut { None, FlierFalls, RoundEnds };
  struct Case {
    const char* name;
    Cut cut;
    bool cutShort;
  };
  const Case cases[] = {{"the whole flight", Cut::None, false},
                        {"the flier falls", Cut::FlierFalls, true},
                        {"the round ends", Cut::RoundEnds, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PeerPlayers players(1, 2, 1, 1001);
    players.Respawn(0);
    PeerFlight flight;
    flight.Plan(0);
    std::vector<uint32_t> ids;
    std::vector<std::string> hands;  // the flier's hands, as its client reports them
    double now = 0, inHandAt = -1;
    std::vector<net::BattleMessage89> scans;
    auto take = [&](const PeerFlight::Messages& out) {
      for (const auto& m : out) {
        if (const auto* s = dynamic_cast<const net::BattleMessage511*>(m.get())) {
          if (hands.empty()) inHandAt = now;
          hands.push_back("switch " + std::to_string(s->Data.Field2.value));
          continue;
        }
        if (const auto* a = dynamic_cast<const net::BattleMessage194*>(m.get())) {
          hands.push_back("action " + std::to_string(a->Data.Field2.Value()));
          continue;
        }
        ids.push_back(m->Id());
        if (const auto* scan = dynamic_cast<const net::BattleMessage89*>(m.get())) scans.push_back(*scan);
      }
    };
    bool cut = false;
    for (now = 0; now < 12; now += 0.05) {
      if (!cut && c.cut != Cut::None && flight.GetCounts().poses >= 3) {
        cut = true;
        if (c.cut == Cut::FlierFalls) players.Find(flight.Flier())->alive = false;
        if (c.cut == Cut::RoundEnds) {
          take(flight.EndNow());
          break;
        }
      }
      take(flight.Step(now, players, 1));
    }
    const PeerPlayers::Player* flier = players.Find(flight.Flier());
    ASSERT_NE(flier, nullptr);
    EXPECT_TRUE(flier->simulated);
    EXPECT_EQ(flier->side, players.Find(1)->side) << "one of the client's mates";
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(ids[0], net::BattleMessage91::MessageId) << "the car put out";
    EXPECT_EQ(ids[1], net::BattleMessage87::MessageId) << "the flier looks through it";
    EXPECT_EQ(ids[ids.size() - 2], net::BattleMessage87::MessageId) << "and leaves it";
    EXPECT_EQ(ids.back(), net::BattleMessage95::MessageId) << "then takes it back";
    const int poses = static_cast<int>(std::count(ids.begin(), ids.end(), net::BattleMessage93::MessageId));
    EXPECT_EQ(poses, flight.GetCounts().poses);
    EXPECT_EQ(c.cutShort ? poses == 3 : poses > 10, true) << poses;
    // The drone in hand and its place action ahead of the car; a flier that fell reports no take-back.
    const std::vector<std::string> whole{"switch 30", "action 28", "action 23", "switch 1"};
    EXPECT_EQ(hands, c.cut == Cut::FlierFalls ? std::vector<std::string>(whole.begin(), whole.begin() + 2) : whole);
    // A grenade of the flier's due before the drone would be back goes first (this fixture throws none: it
    // stays due), and the drone comes into the hand a moment after it.
    if (flier->throwAt >= 0 && flier->throwAt - PeerPlayers::kThrowLead < 1.0 + PeerFlight::kFlightSeconds + 1.0)
      EXPECT_GE(inHandAt + 1e-6, flier->throwAt + PeerFlight::kAfterThrow) << flier->throwAt;
    EXPECT_EQ(flight.GetCounts().ended, 1);
    EXPECT_EQ(flight.GetCounts().cutShort, c.cutShort ? 1 : 0);
    EXPECT_TRUE(flight.EndNow().empty()) << "once over, nothing more";
    // A flight cut short before its halfway point scans nothing; a whole one scans once.
    ASSERT_EQ(scans.size(), c.cutShort ? 0u : 1u);
    EXPECT_EQ(flight.GetCounts().scans, c.cutShort ? 0 : 1);
    if (c.cutShort) continue;
    const auto& body = scans[0].Data;
    EXPECT_EQ(body.Field1.value, flight.Flier());
    EXPECT_EQ(body.Field2.value, PeerFlight::CarId(flight.Flier()));
    std::vector<uint8_t> enemies, found;
    for (const PeerPlayers::Player& p : players.All())
      if (p.alive && p.side != flier->side) enemies.push_back(p.seat);
    for (const auto& entry : body.Field4.Items()) {
      found.push_back(entry.Field1.value);
      const PeerPlayers::Player* p = players.Find(entry.Field1.value);
      ASSERT_NE(p, nullptr);
      EXPECT_FLOAT_EQ(entry.Field3.X.value, p->position.x) << "where it stands";
    }
    EXPECT_FALSE(enemies.empty());
    EXPECT_EQ(found, enemies) << "every living enemy of the client's, and none of its side";
    EXPECT_EQ(flight.GetCounts().revealed, static_cast<int>(enemies.size()));
  }
}

TEST(PeerFlight, WithoutAMateOfTheClientsNobodyFlies) {
  PeerPlayers players(1, 0, 1, 1001);
  players.Respawn(0);
  PeerFlight flight;
  flight.Plan(0);
  for (double now = 0; now < 4; now += 0.05) EXPECT_TRUE(flight.Step(now, players, 1).empty());
  EXPECT_EQ(flight.GetCounts().launched, 0);
}

}  // namespace
}  // namespace kestrel::peers
