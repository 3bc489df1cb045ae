/*
 * Drives a PeerBuffs object through a match by handing it made-up clock times, so no real waiting
 * is involved. Plan sets the starting time and seat, Step returns whatever messages are due at the
 * given time, and TakeOffNow ends the effect early. The first test follows one effect through
 * grant, renewal, swap and natural end; the second cuts the sequence short at different stages.
 * Each stage's due time is built from the previous one, so Step has to be called with rising
 * times.
 */
#include <gtest/gtest.h>

#include <utility>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "peers/PeerBuffs.h"

namespace kestrel::peers {
namespace {

constexpr uint8_t kSeat = 3;
// Plan receives only the seat, so PeerBuffs has to arrive at this same packed id by itself. The 10
// here is the kind half of the id and has nothing to do with the time 10 passed to Plan below.
const uint64_t kCharacter = PackedIdUtil::ComposeKindOwner(10, kSeat);

TEST(PeerBuffs, TheClientsPlayersEffectIsGivenRenewedInPlaceSwappedAndTakenOffOnceAMatch) {
  PeerBuffs buffs;
  EXPECT_TRUE(buffs.Step(100).empty()) << "nothing before the round's play";
  buffs.Plan(10, kSeat);
  buffs.Plan(20, kSeat);  // a later round plans nothing new
  // Counted from the first Plan's 10; had the second call replaced it, the grant would come 10
  // later and the checks below would fail.
  const double givenAt = 10 + PeerBuffs::kGiveAfter;
  EXPECT_TRUE(buffs.Step(givenAt - 0.01).empty());
  const PeerBuffs::Messages given = buffs.Step(givenAt);
  ASSERT_EQ(given.size(), 1u);
  // The id is checked before the cast because static_cast does not verify the message's real type.
  ASSERT_EQ(given[0]->Id(), net::BattleMessage470::MessageId);
  const auto& effect = static_cast<const net::BattleMessage470&>(*given[0]).Data.Field1;
  EXPECT_EQ(effect.ObjectId.value, kCharacter);
  EXPECT_EQ(effect.Field2.value, PeerBuffs::kKind);
  EXPECT_EQ(effect.Field3.value, PeerBuffs::kConfigRow);
  // The message carries the length in thousandths of the unit that Step's times use.
  EXPECT_FLOAT_EQ(static_cast<float>(effect.Field5), PeerBuffs::kLasts * 1000);

  // The renewal comes before the first grant runs out and gives the same kind a fresh length.
  const double renewedAt = givenAt + PeerBuffs::kRenewAfter;
  EXPECT_TRUE(buffs.Step(renewedAt - 0.01).empty());
  const PeerBuffs::Messages renewed = buffs.Step(renewedAt);
  ASSERT_EQ(renewed.size(), 1u);
  ASSERT_EQ(renewed[0]->Id(), net::BattleMessage472::MessageId);
  const auto& renewal = static_cast<const net::BattleMessage472&>(*renewed[0]).Data.Field1;
  EXPECT_EQ(renewal.ObjectId.value, kCharacter);
  EXPECT_EQ(renewal.Field2.value, PeerBuffs::kKind);
  EXPECT_FLOAT_EQ(static_cast<float>(renewal.Field5), PeerBuffs::kLasts * 1000);
  // Past the first grant's end: the renewal's length holds it on.
  EXPECT_TRUE(buffs.Step(givenAt + PeerBuffs::kLasts).empty());

  // The swap stops the renewed kind and starts the other one, on the same character.
  const double swappedAt = renewedAt + PeerBuffs::kSwapAfter;
  EXPECT_TRUE(buffs.Step(swappedAt - 0.01).empty());
  const PeerBuffs::Messages swapped = buffs.Step(swappedAt);
  ASSERT_EQ(swapped.size(), 1u);
  ASSERT_EQ(swapped[0]->Id(), net::BattleMessage473::MessageId);
  const auto& swap = static_cast<const net::BattleMessage473&>(*swapped[0]).Data;
  // One message holds both halves of the swap: Field1 names the kind that stops, Field2 the one
  // that starts.
  EXPECT_EQ(swap.Field1.Field1.value, kCharacter);
  EXPECT_EQ(swap.Field1.Field2.value, PeerBuffs::kKind);
  EXPECT_EQ(swap.Field2.ObjectId.value, kCharacter);
  EXPECT_EQ(swap.Field2.Field2.value, PeerBuffs::kSwapKind);
  EXPECT_EQ(swap.Field2.Field3.value, PeerBuffs::kSwapRow);

  // The swapped-in kind is the one taken off when its time is up.
  const double upAt = swappedAt + PeerBuffs::kLasts;
  EXPECT_TRUE(buffs.Step(upAt - 0.01).empty());
  const PeerBuffs::Messages off = buffs.Step(upAt);
  ASSERT_EQ(off.size(), 1u);
  ASSERT_EQ(off[0]->Id(), net::BattleMessage471::MessageId);
  const auto& stop = static_cast<const net::BattleMessage471&>(*off[0]).Data.Field1;
  EXPECT_EQ(stop.Field1.value, kCharacter);
  EXPECT_EQ(stop.Field2.value, PeerBuffs::kSwapKind);
  EXPECT_TRUE(buffs.Step(upAt + 60).empty());
  EXPECT_TRUE(buffs.TakeOffNow().empty()) << "off already";
  // The renewal and the swap have their own counters and do not count as further grants.
  EXPECT_EQ(buffs.Given(), 1);
  EXPECT_EQ(buffs.Renewed(), 1);
  EXPECT_EQ(buffs.Swapped(), 1);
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

  // A round that ends after the renewal takes the renewed kind off, after the swap the swapped-in one.
  for (const auto& [steps, kind] : {std::pair{2, PeerBuffs::kKind}, std::pair{3, PeerBuffs::kSwapKind}}) {
    PeerBuffs later;
    later.Plan(0, kSeat);
    const double times[] = {PeerBuffs::kGiveAfter, PeerBuffs::kGiveAfter + PeerBuffs::kRenewAfter,
                            PeerBuffs::kGiveAfter + PeerBuffs::kRenewAfter + PeerBuffs::kSwapAfter};
    double at = 0;
    // The assignment inside the call keeps the last time used, so the check after the loop steps
    // on from there. With steps at 2 the loop stops after the renewal; with 3 it also reaches the
    // swap.
    for (int i = 0; i < steps; ++i) ASSERT_EQ(later.Step(at = times[i]).size(), 1u) << i;
    const PeerBuffs::Messages stop = later.TakeOffNow();
    ASSERT_EQ(stop.size(), 1u);
    ASSERT_EQ(stop[0]->Id(), net::BattleMessage471::MessageId);
    EXPECT_EQ(static_cast<const net::BattleMessage471&>(*stop[0]).Data.Field1.Field2.value, kind);
    EXPECT_TRUE(later.Step(at + 60).empty());
  }

  PeerBuffs early;
  early.Plan(0, kSeat);
  // Nothing is on yet, so no message results, but the call still cancels the planned grant, as the
  // next Step shows.
  EXPECT_TRUE(early.TakeOffNow().empty()) << "no stop for an effect never given";
  EXPECT_TRUE(early.Step(100).empty()) << "and the next round gives none";
  EXPECT_EQ(early.Given(), 0);
}

}  // namespace
}  // namespace kestrel::peers
