// The server walks a bare plate slot through its stages once a match, then gives its view the volume messages.
#include <gtest/gtest.h>

#include <vector>

#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "peers/PeerPlateStages.h"
#include "peers/PeerPlayers.h"

namespace kestrel::peers {
namespace {

TEST(PeerPlateStages, OneStagePerStepInTheCourseThenTheVolumeMessagesOnce) {
  PeerPlayers players(1, 2, 1, 1001);
  PeerPlateStages plate;
  // Even a late time starts nothing by itself; the stages are timed from the plan.
  EXPECT_TRUE(plate.Step(100, players).empty()) << "nothing before it is planned";
  plate.Plan(0);
  std::vector<int32_t> stages;
  std::vector<int> volumeKinds;
  // Sorts what each step sent into two lists, stages and volume messages, and checks on the way
  // that each names the plate's slot. The order within each list is kept, but not the order
  // between the two.
  auto take = [&](const PeerPlayers::Messages& out) {
    for (const auto& m : out) {
      if (const auto* s = dynamic_cast<const net::BattleMessage48*>(m.get())) {
        EXPECT_EQ(static_cast<uint32_t>(s->Data.Field1), PeerPlateStages::kSlot);
        stages.push_back(s->Data.Field3);
      } else if (const auto* ids = dynamic_cast<const net::BattleMessage382*>(m.get())) {
        volumeKinds.push_back(382);
        // The slot sits in the 22 bits of the id that start at bit 32, hence the shift and the
        // mask 0x3FFFFF.
        for (const auto& id : ids->Data.Field1.Items()) EXPECT_EQ((id.value >> 32) & 0x3FFFFF, PeerPlateStages::kSlot);
      } else if (dynamic_cast<const net::BattleMessage376*>(m.get())) {
        volumeKinds.push_back(376);
      } else if (const auto* state = dynamic_cast<const net::BattleMessage52*>(m.get())) {
        volumeKinds.push_back(52);
        EXPECT_EQ(state->Data.Field1.value, PeerPlateStages::kSlot);
      } else {
        ADD_FAILURE() << "an unexpected message";
      }
    }
  };
  // The bound stops 0.01 short so that rounding in the summed 0.1 s steps cannot reach the first
  // stage's time.
  for (double now = 0; now < PeerPlateStages::kFirstAfter - 0.01; now += 0.1) take(plate.Step(now, players));
  EXPECT_TRUE(stages.empty()) << "nothing before the first stage is due";
  plate.Plan(1);  // a later round's plan changes nothing
  // Runs well past the last message, so a course that started again would add entries to the
  // lists.
  for (double now = PeerPlateStages::kFirstAfter; now < 30; now += 0.1) take(plate.Step(now, players));
  EXPECT_EQ(stages, (std::vector<int32_t>{PeerPlateStages::kPlacing, PeerPlateStages::kPlaced, PeerPlateStages::kOpen,
                                          PeerPlateStages::kPlacing, PeerPlateStages::kOpenAtStart}));
  EXPECT_EQ(volumeKinds, (std::vector<int>{382, 376, 52}));
  EXPECT_EQ(plate.GetCounts().stages, 5);
  // The placing stage comes up twice in the course but the placed stage once, so this count is 1
  // out of five stages.
  EXPECT_EQ(plate.GetCounts().placed, 1);
  EXPECT_EQ(plate.GetCounts().volumeMessages, 3);
}

}  // namespace
}  // namespace kestrel::peers
