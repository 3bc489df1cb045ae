/*
 * Feeds single melee hit tests to a ClientMeleeSwings and checks which it takes, then compares its
 * tallies and the logged warnings with the table.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "net/battle/messages/messages_reports.gen.h"
#include "peers/ClientMeleeSwings.h"
#include "peers/PeerPlayers.h"
#include "support/LogCapture.h"

namespace kestrel::peers {
namespace {

struct Report {
  const char* what;
  uint8_t result;
  float hitZ;    ///< the struck point, straight ahead of the origin at (0, 1.5, 0)
  // At 1.5 the origin is level with the struck point, so hitZ is the distance between them.
  float originY;
  bool taken;
};

net::BattleMessage155 Of(const Report& r) {
  net::BattleMessage155 m;
  m.Data.Field1.Field1 = ToNet({0, r.originY, 0});
  m.Data.Field1.Field2 = ToNet({0, 0, 1});
  m.Data.Field3 = r.result;
  m.Data.Field4.Position = ToNet({0, 1.5f, r.hitZ});
  return m;
}

TEST(ClientMeleeSwings, TakesTheHitTestsOfASwingAndRefusesWhatNoSwingCouldReport) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The first row is a miss with its point 40 away and is taken, so the reach is tested for hits
  // alone. The last row is also a miss, yet its origin still has to be a number.
  const std::vector<Report> reports = {
      {"a miss (its point is nothing)", 0, 40, 1.5f, true},
      {"a hit of the first kind in reach", 1, 2, 1.5f, true},
      {"a hit of the second kind at the reach's edge", 2, ClientMeleeSwings::kMostReach, 1.5f, true},
      {"a result no hit test gives", 3, 1, 1.5f, false},
      {"the largest result", 255, 1, 1.5f, false},
      {"a hit beyond any reach", 1, ClientMeleeSwings::kMostReach + 0.5f, 1.5f, false},
      {"an origin that is no number", 0, 1, nan, false},
  };
  testing::LogCapture log;
  ClientMeleeSwings swings;
  for (const Report& r : reports) EXPECT_EQ(swings.Take(Of(r)), r.taken) << r.what;
  const ClientMeleeSwings::Counts& c = swings.GetCounts();
  // The three rows taken count as reports, but the miss is not a hit, which leaves two.
  EXPECT_EQ(c.reports, 3);
  EXPECT_EQ(c.hits, 2);
  EXPECT_EQ(c.refused, 4);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "melee hit test"), 4u);
  EXPECT_EQ(log.Errors(), 0u);
}

}  // namespace
}  // namespace kestrel::peers
