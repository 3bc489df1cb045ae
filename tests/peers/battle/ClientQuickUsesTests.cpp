/*
 * Checks which poses ClientQuickUses accepts, one request at a time, then compares the tallies and
 * warnings with the table; the expected result of a row does not depend on the rows before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ClientQuickUses.h"
#include "support/LogCapture.h"

namespace kestrel::peers {
namespace {

net::BattleMessage550 Pose(float x, float y, float z, float qx, float qy, float qz, float qw) {
  net::BattleMessage550 m;
  m.Data.Pose.Position.X = x;
  m.Data.Pose.Position.Y = y;
  m.Data.Pose.Position.Z = z;
  m.Data.Pose.Rotation.X = qx;
  m.Data.Pose.Rotation.Y = qy;
  m.Data.Pose.Rotation.Z = qz;
  m.Data.Pose.Rotation.W = qw;
  return m;
}

TEST(ClientQuickUses, TakesAPoseThatIsAPlaceAndATurnAndRefusesTheRestWithAWarning) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Used for both y and w this gives a quarter turn about Y of unit length, as 0.5 + 0.5 = 1.
  const float half = std::sqrt(0.5f);
  struct Case {
    net::BattleMessage550 request;
    bool taken;
  };
  // Each refused row spoils one thing in an otherwise good pose: in order a position that is NaN,
  // one that is infinite, one two million out, then a rotation of length 0, one of length 2 and
  // one with a NaN.
  const std::vector<Case> cases = {
      {Pose(-0.4f, 1.6f, 7.4f, 0, 0, 0, 1), true},
      {Pose(3, 0.9f, -2, 0, half, 0, half), true},
      {Pose(nan, 1.6f, 7.4f, 0, 0, 0, 1), false},
      {Pose(0, inf, 0, 0, 0, 0, 1), false},
      {Pose(2.0e6f, 1.6f, 0, 0, 0, 0, 1), false},
      {Pose(0, 1.6f, 0, 0, 0, 0, 0), false},
      {Pose(0, 1.6f, 0, 0, 0, 0, 2), false},
      {Pose(0, 1.6f, 0, nan, 0, 0, 1), false},
  };
  kestrel::testing::LogCapture log;
  ClientQuickUses uses;
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(uses.Take(cases[i].request), cases[i].taken) << "case " << i;
  EXPECT_EQ(uses.Taken(), 2);
  EXPECT_EQ(uses.Refused(), 6);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "the client's quick use is refused"), 6u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::peers
