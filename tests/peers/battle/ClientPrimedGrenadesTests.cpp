/*
 * Follows primed grenades from the hand to their removal on a clock the test sets. Made starts
 * holding one, Thrown lights its fuse, and Step takes it out once the fuse is spent. Withdrawn
 * drops a grenade that is still in the hand, and RemoveAll clears whatever is left.
 */
#include <gtest/gtest.h>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ClientPrimedGrenades.h"

namespace kestrel::peers {
namespace {

uint64_t Grenade(uint32_t index) { return PackedIdUtil::Compose(ClientPrimedGrenades::kObjectKind, 1, index, 2501); }

net::BattleMessage175 Made(uint64_t id) {
  net::BattleMessage175 m;
  m.Data.ObjectId = id;
  return m;
}
net::BattleMessage179 Launch(uint64_t id) {
  net::BattleMessage179 m;
  m.Data.ObjectId = id;
  return m;
}

TEST(ClientPrimedGrenades, AThrownGrenadeIsTakenOutOnceWhenItsFuseIsOut) {
  ClientPrimedGrenades grenades;
  const uint64_t id = Grenade(0);
  grenades.Made(Made(id));
  grenades.Made(Made(id));
  grenades.Made(Made(PackedIdUtil::Compose(20, 1, 0, 2501)));  // another kind of thrown object
  // Of the three messages one counts: the second repeats an id already held and the third has
  // another object kind.
  EXPECT_EQ(grenades.GetCounts().held, 1);

  EXPECT_TRUE(grenades.Step(100.0).empty()) << "held in the hand, its fuse does not burn";
  grenades.Thrown(Launch(id), 10.0);
  grenades.Thrown(Launch(id), 11.0);  // a repeated launch does not relight it
  grenades.Thrown(Launch(Grenade(5)), 10.0);  // never made
  EXPECT_EQ(grenades.GetCounts().thrown, 1);
  EXPECT_TRUE(grenades.Step(10.0 + ClientPrimedGrenades::kFuse / 2).empty());
  // Had the launch at 11.0 relit the fuse, the grenade would still be out at this moment and the
  // batch would be empty.
  const PeerPlayers::Messages gone = grenades.Step(10.0 + ClientPrimedGrenades::kFuse);
  ASSERT_EQ(gone.size(), 1u);
  ASSERT_EQ(gone[0]->Id(), net::BattleMessage186::MessageId);
  const auto& removal = static_cast<const net::BattleMessage186&>(*gone[0]);
  EXPECT_TRUE(removal.Data.Field1.value);
  EXPECT_EQ(removal.Data.Field2.value, id);
  EXPECT_TRUE(grenades.Step(20.0 + ClientPrimedGrenades::kFuse).empty()) << "once";
  EXPECT_EQ(grenades.GetCounts().removed, 1);
}

TEST(ClientPrimedGrenades, AWithdrawnGrenadeIsForgottenAndTheRoundsEndTakesOutTheRest) {
  ClientPrimedGrenades grenades;
  // Two more are made than may be held, and the surplus is dropped.
  for (uint32_t i = 0; i < ClientPrimedGrenades::kMaxOut + 2; ++i) grenades.Made(Made(Grenade(i)));
  EXPECT_EQ(grenades.GetCounts().held, static_cast<int>(ClientPrimedGrenades::kMaxOut)) << "no more than a loadout";

  net::BattleMessage185 withdrawn;
  withdrawn.Data.ObjectId = Grenade(0);
  grenades.Withdrawn(withdrawn);
  // The withdrawn grenade is no longer known, so its launch is ignored just like that of one that
  // was not made.
  grenades.Thrown(Launch(Grenade(0)), 1.0);
  EXPECT_EQ(grenades.GetCounts().withdrawn, 1);
  EXPECT_EQ(grenades.GetCounts().thrown, 0) << "a withdrawn grenade is not thrown";

  grenades.Thrown(Launch(Grenade(1)), 1.0);
  withdrawn.Data.ObjectId = Grenade(1);
  grenades.Withdrawn(withdrawn);
  EXPECT_EQ(grenades.GetCounts().withdrawn, 1) << "a thrown grenade cannot be given up";
  // Grenade 0 was withdrawn, so one fewer than the limit remains. Grenade 1 is among them although
  // it was thrown, because its refused withdrawal left it in place.
  EXPECT_EQ(grenades.RemoveAll().size(), ClientPrimedGrenades::kMaxOut - 1);
  // The lit fuse of grenade 1 must go with it, or this late Step would take it out a second time.
  EXPECT_TRUE(grenades.Step(100.0).empty());
}

}  // namespace
}  // namespace kestrel::peers
