/*
 * Checks the table that says which player owns a slot. A slot that has not been set, or that lies
 * beyond the stored array, belongs to the player of its own number, so lookups work before
 * anything is stored. IsLocalOwner compares that owner with the local player of the active session
 * and answers false when there is none.
 */
#include "world/game/SlotOwnerMap.h"

#include <gtest/gtest.h>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "engine/Player.h"
#include "support/LogCapture.h"

namespace kestrel::world {
namespace {

TEST(SlotOwnerMapTest, UnsetSlotsBelongToTheirOwnNumber) {
  SlotOwnerMap map;
  EXPECT_EQ(map.GetOwner(9), 9) << "no array yet";
  map.Reset();
  map.SetOwner(5, 2);
  for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(map.GetOwner(slot), slot == 5 ? 2 : slot);
  EXPECT_EQ(map.GetOwner(200), 200) << "beyond the array";
  // Growing the array must fill the new slots with their own numbers. Slot 39 comes into being
  // here without being set and has to answer 39, not 0.
  map.SetOwner(40, 1);
  EXPECT_EQ(map.GetOwner(5), 2) << "kept when the array grows";
  EXPECT_EQ(map.GetOwner(39), 39);
  map.Reset();
  EXPECT_EQ(map.GetOwner(5), 5);

  kestrel::testing::LogCapture log;
  // Slots and owners both have to fit 0 to 255. Slot 256, slot -1 and owner 300 are each refused
  // with one error, and slot 3 keeps its default.
  map.SetOwner(256, 1);
  map.SetOwner(-1, 1);
  map.SetOwner(3, 300);
  EXPECT_EQ(log.Count(engine::LogType::Error, "SlotOwnerMap"), 3u);
  EXPECT_EQ(map.GetOwner(3), 3);
  // The highest valid slot with owner 0, which is a real owner and must not be mistaken for an
  // unset slot.
  map.SetOwner(255, 0);
  EXPECT_EQ(map.GetOwner(255), 0);
  map.Release();
  EXPECT_EQ(map.GetOwner(255), 255);
  EXPECT_EQ(map.Length(), 0);
}

TEST(SlotOwnerMapTest, LocalOwnershipAsksTheRunningSession) {
  // No fixture stands behind this test, so it makes the engine player itself before it creates a
  // session.
  engine::Player player(std::make_shared<engine::ManualClock>());
  SlotOwnerMap map;
  map.SetOwner(4, 0);
  EXPECT_FALSE(map.IsLocalOwner(4)) << "no session";
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
  const int local = battle::ActiveBattle::GetSession()->GetLocalPlayerId();
  map.SetOwner(4, local);
  EXPECT_TRUE(map.IsLocalOwner(4));
  EXPECT_EQ(map.IsLocalOwner(local), true) << "an unset slot of the local player's number";
  map.SetOwner(4, local + 1);
  EXPECT_FALSE(map.IsLocalOwner(4));
  battle::ActiveBattle::Clear();
}

}  // namespace
}  // namespace kestrel::world
