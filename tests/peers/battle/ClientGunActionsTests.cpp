#include <gtest/gtest.h>

#include <vector>

#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ClientGunActions.h"
#include "support/LogCapture.h"

namespace kestrel::peers {
namespace {

using G = ClientGunActions;

net::BattleMessage411 Request(int32_t kind, int32_t phase, uint32_t slot) {
  net::BattleMessage411 m;
  m.Data.Field1 = kind;
  m.Data.Field3 = phase;
  m.Data.SlotId = slot;
  return m;
}

struct Step {
  int32_t kind;
  int32_t phase;
  uint32_t slot;
  bool taken;
};

TEST(ClientGunActions, KeepsEachSlotsRunningActionFromItsStartToItsEndAndRefusesTheRest) {
  const std::vector<Step> steps = {
      {G::kReload, G::kDone, 13, false},         // nothing runs there
      {G::kReload, G::kStart, 13, true},
      {G::kChamberB, G::kStart, 13, false},      // another action runs on the slot
      {G::kChamberB, G::kStart, 12, true},       // another slot's gun is free
      {G::kEmptyReload, G::kDone, 13, false},    // not the kind that runs
      {G::kReload, G::kDone, 13, true},
      {G::kChamberB, G::kCutShort, 12, true},
      // The round-by-round loading: each round's cycle starts again and ends with a 4; its end is a 2.
      {G::kFirstRound, G::kStart, 13, true},
      {G::kFirstRound, G::kDone, 13, true},
      {G::kRoundByRound, G::kStart, 13, true},
      {G::kRoundByRound, G::kDone, 13, true},
      {G::kRoundByRound, G::kStart, 13, true},
      {G::kRoundByRound, G::kDone, 13, true},
      {G::kRoundByRound, G::kCutShort, 13, true},
      {G::kFromSpare, G::kStart, 13, true},
      {G::kFromSpare, G::kDone, 13, true},
      {G::kChamberA, G::kStart, 13, true},
      {G::kChamberA, G::kDone, 13, true},
      {14, G::kStart, 13, false},                // no gun action has this kind
      {G::kReload, 3, 13, false},                // not a gun action's phase
  };
  testing::LogCapture log;
  ClientGunActions actions;
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(actions.Take(Request(steps[i].kind, steps[i].phase, steps[i].slot)), steps[i].taken) << "step " << i;
  net::BattleMessage63 up, down;
  up.Data.Field1 = true;
  actions.TakeAim(up);
  actions.TakeAim(down);
  actions.TakeAim(up);
  const G::Counts c = actions.Tally();
  EXPECT_EQ(c.begun, 6);
  EXPECT_EQ(c.magazines, 1);
  EXPECT_EQ(c.roundsLoaded, 3) << "the first round and two of the loop";
  EXPECT_EQ(c.fromMagazine, 1);
  EXPECT_EQ(c.fromSpare, 1);
  EXPECT_EQ(c.cutShort, 2);
  EXPECT_EQ(c.refused, 5);
  EXPECT_EQ(c.aimed, 2);
  EXPECT_EQ(c.lowered, 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "is refused"), 5u);
  EXPECT_EQ(log.Errors(), 0u);
}

}  // namespace
}  // namespace kestrel::peers
