#include <gtest/gtest.h>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "peers/PeerBuffs.h"

namespace kestrel::peers {
namespace {

constexpr uint8_t kSeat = 3;
const uint64_t kCharacter = PackedIdUtil::ComposeKindOwner(10, kSeat);

TEST(PeerBuffs, TheClientsPlayerGetsItsEffectOnceAMatchAndLosesItWhenItsTimeIsUp) {
  PeerBuffs buffs;
  EXPECT_TRUE(buffs.Step(100).empty()) << "nothing before the round's play";
  buffs.Plan(10, kSeat);
  buffs.Plan(20, kSeat);  // a later round plans nothing new
  EXPECT_TRUE(buffs.Step(10 + PeerBuffs::kGiveAfter - 0.01).empty());
  const PeerBuffs::Messages given = buffs.Step(10 + PeerBuffs::kGiveAfter);
  ASSERT_EQ(given.size(), 1u);
  ASSERT_EQ(given[0]->Id(), net::BattleMessage470::MessageId);
  const auto& effect = static_cast<const net::BattleMessage470&>(*given[0]).Data.Field1;
  EXPECT_EQ(effect.ObjectId.value, kCharacter);
  EXPECT_EQ(effect.Field2.value, PeerBuffs::kKind);
  EXPECT_EQ(effect.Field3.value, PeerBuffs::kConfigRow);
  EXPECT_FLOAT_EQ(static_cast<float>(effect.Field5), PeerBuffs::kLasts * 1000);

  const double upAt = 10 + PeerBuffs::kGiveAfter + PeerBuffs::kLasts;
  EXPECT_TRUE(buffs.Step(upAt - 0.01).empty());
  const PeerBuffs::Messages off = buffs.Step(upAt);
  ASSERT_EQ(off.size(), 1u);
  ASSERT_EQ(off[0]->Id(), net::BattleMessage471::MessageId);
  const auto& stop = static_cast<const net::BattleMessage471&>(*off[0]).Data.Field1;
  EXPECT_EQ(stop.Field1.value, kCharacter);
  EXPECT_EQ(stop.Field2.value, PeerBuffs::kKind);
  EXPECT_TRUE(buffs.Step(upAt + 60).empty());
  EXPECT_TRUE(buffs.TakeOffNow().empty()) << "off already";
  EXPECT_EQ(buffs.Given(), 1);
  EXPECT_EQ(buffs.TakenOff(), 1);
}

TEST(PeerBuffs, ARoundThatEndsFirstTakesTheEffectOffAndOneEndingBeforeItGivesNone) {
  PeerBuffs on;
  on.Plan(0, kSeat);
  ASSERT_EQ(on.Step(PeerBuffs::kGiveAfter).size(), 1u);
  const PeerBuffs::Messages off = on.TakeOffNow();
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0]->Id(), net::BattleMessage471::MessageId);
  EXPECT_TRUE(on.Step(100).empty()) << "taken off once only";

  PeerBuffs early;
  early.Plan(0, kSeat);
  EXPECT_TRUE(early.TakeOffNow().empty()) << "no stop for an effect never given";
  EXPECT_TRUE(early.Step(100).empty()) << "and the next round gives none";
  EXPECT_EQ(early.Given(), 0);
}

}  // namespace
}  // namespace kestrel::peers
