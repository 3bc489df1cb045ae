#include <gtest/gtest.h>

#include <vector>

#include "net/battle/messages/messages_reports.gen.h"
#include "peers/ClientSightModes.h"
#include "support/LogCapture.h"

namespace kestrel::peers {
namespace {

net::BattleMessage191 Switch(uint16_t slot, int32_t code) {
  net::BattleMessage191 m;
  m.Data.Field1 = slot;
  m.Data.Field2 = code;
  return m;
}

TEST(ClientSightModes, KeepsEachSlotsSightAndRefusesASwitchToTheSightItHasWithAWarning) {
  constexpr int32_t on = ClientSightModes::kSightOnCode, off = ClientSightModes::kSightOffCode;
  struct Case {
    uint16_t slot;
    int32_t code;
    bool taken;
    int32_t modeAfter;
  };
  const std::vector<Case> cases = {
      {1, off, false, 0},  // a new slot starts on the plain sight
      {1, on, true, 1},
      {1, on, false, 1},   // the client's switch state refuses this itself: a repeat is a fault
      {7, on, true, 1},    // slots are kept apart
      {1, off, true, 0},
      {1, on, true, 1},
      {1, 701, false, 1},  // a device's phase is no sight switch: passed untouched, not counted
  };
  kestrel::testing::LogCapture log;
  ClientSightModes sights;
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(sights.Take(Switch(cases[i].slot, cases[i].code)), cases[i].taken) << "case " << i;
    EXPECT_EQ(sights.ModeOf(cases[i].slot), cases[i].modeAfter) << "case " << i;
  }
  EXPECT_EQ(sights.Tally().on, 3);
  EXPECT_EQ(sights.Tally().off, 1);
  EXPECT_EQ(sights.Tally().refused, 2);
  EXPECT_EQ(sights.Tally().lastMode, 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "sight switch on slot 1 is refused"), 2u) << log.Dump();
}

TEST(ClientSightModes, AClientNamingMoreSlotsThanALoadoutHasIsRefusedNotKept) {
  kestrel::testing::LogCapture log;
  ClientSightModes sights;
  for (uint16_t slot = 0; slot < ClientSightModes::kMaxSlots; ++slot)
    ASSERT_TRUE(sights.Take(Switch(slot, ClientSightModes::kSightOnCode)));
  EXPECT_FALSE(sights.Take(Switch(500, ClientSightModes::kSightOnCode)));
  EXPECT_EQ(sights.ModeOf(500), 0);
  // A slot already kept still switches.
  EXPECT_TRUE(sights.Take(Switch(3, ClientSightModes::kSightOffCode)));
  EXPECT_EQ(sights.Tally().refused, 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "more slots than a loadout has"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::peers
