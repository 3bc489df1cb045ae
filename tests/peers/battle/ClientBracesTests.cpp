/*
 * Runs one ClientBraces through a fixed table of requests and checks at each step whether Take
 * accepts it. The rows share that one object, so what a row expects depends on the rows above it,
 * and moving one can change the results further down. The tallies and the warning count at the end
 * are totals over the whole table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ClientBraces.h"
#include "support/LogCapture.h"

namespace kestrel::peers {
namespace {

net::BattleMessage380 Request(int32_t phase, uint32_t target, bool pose) {
  net::BattleMessage380 m;
  m.Data.Field1 = 2502;
  m.Data.Field2 = 2502;
  m.Data.Field3 = target;
  m.Data.Field4 = phase;
  if (pose) m.Data.Field5 = net::NetVectorPairA{};
  return m;
}

struct Step {
  int32_t phase;
  uint32_t target;
  bool pose;
  bool taken;
};

TEST(ClientBraces, KeepsTheWorkOnEachPointFromItsStartToItsCancelOrFinishAndRefusesTheRest) {
  const std::vector<Step> steps = {
      {ClientBraces::kStart, 2510, false, false},  // a start without its operate pose
      {ClientBraces::kFinish, 2510, false, false}, // nothing begun there
      {ClientBraces::kStart, 2510, true, true},
      {ClientBraces::kStart, 2510, true, false},   // begun twice
      {ClientBraces::kStart, 2511, true, true},
      {ClientBraces::kCancel, 2510, false, true},
      {ClientBraces::kCancel, 2510, false, false}, // already ended
      {3, 2511, false, false},                     // not a brace's phase
      {ClientBraces::kFinish, 2511, false, true},
  };
  testing::LogCapture log;
  ClientBraces braces;
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(braces.Take(Request(steps[i].phase, steps[i].target, steps[i].pose)), steps[i].taken) << "step " << i;
  // Of the nine rows four are taken: two starts, the cancel on 2510 and the finish on 2511. The
  // other five are refused, with one warning for each.
  EXPECT_EQ(braces.Begun(), 2);
  EXPECT_EQ(braces.Cancelled(), 1);
  EXPECT_EQ(braces.Finished(), 1);
  EXPECT_EQ(braces.Refused(), 5);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "is refused"), 5u);
  EXPECT_EQ(log.Errors(), 0u);
}

}  // namespace
}  // namespace kestrel::peers
