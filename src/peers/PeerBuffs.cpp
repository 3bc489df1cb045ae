/*
 * Runs one timed effect through a chain of phases that moves forward only, so a match sees it
 * once. Plan arms it, and repeated Step calls then carry it on, making at most one change per
 * call. Two times steer this: nextAt_, when the next change is due, and endsAt_, when the running
 * grant lapses.
 */
#include "peers/PeerBuffs.h"

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::peers {

namespace {
/// Characters are objects of this kind, owned by their player's seat.
constexpr uint32_t kCharacterKind = 10;

void Fill(net::BattleData28& effect, uint64_t owner, uint32_t kind, uint32_t row, double lasts) {
  effect.ObjectId = owner;
  effect.Field2 = kind;
  effect.Field3 = row;
  effect.Field4 = 1.0f;
  // Lengths are seconds on this side and milliseconds in the message: 3.0 goes out as 3000.
  effect.Field5 = static_cast<float>(lasts * 1000.0);
}
}  // namespace

void PeerBuffs::Plan(double now, uint8_t clientSeat) {
  if (phase_ != Phase::Idle) return;
  phase_ = Phase::Due;
  nextAt_ = now + kGiveAfter;
  owner_ = PackedIdUtil::ComposeKindOwner(kCharacterKind, clientSeat);
}

PeerBuffs::Messages PeerBuffs::Step(double now) {
  Messages out;
  if (phase_ == Phase::Idle || phase_ == Phase::Done) return out;
  // The grant's own end comes first when it is due before the next pickup.
  if (phase_ != Phase::Due && now >= endsAt_ && endsAt_ <= nextAt_) return TakeOff();
  if (now < nextAt_) return out;
  switch (phase_) {
    case Phase::Due: {
      auto give = std::make_shared<net::BattleMessage470>();
      Fill(give->Data.Field1, owner_, kKind, firstRow_, kLasts);
      out.push_back(give);
      phase_ = Phase::Given;
      onKind_ = kKind;
      endsAt_ = now + kLasts;
      // Times count from the actual grant, so a late Step shifts the rest. With play starting at 0
      // and prompt steps: given at 2.0, renewed at 3.5, swapped at 5.5, off at 8.5.
      nextAt_ = now + kRenewAfter;
      ++given_;
      break;
    }
    case Phase::Given: {
      auto renew = std::make_shared<net::BattleMessage472>();
      Fill(renew->Data.Field1, owner_, kKind, firstRow_, kLasts);
      out.push_back(renew);
      phase_ = Phase::Renewed;
      endsAt_ = now + kLasts;
      nextAt_ = now + kSwapAfter;
      ++renewed_;
      break;
    }
    case Phase::Renewed: {
      auto swap = std::make_shared<net::BattleMessage473>();
      swap->Data.Field1.Field1 = owner_;
      swap->Data.Field1.Field2 = kKind;
      Fill(swap->Data.Field2, owner_, kSwapKind, kSwapRow, kLasts);
      out.push_back(swap);
      phase_ = Phase::Swapped;
      onKind_ = kSwapKind;
      endsAt_ = now + kLasts;
      // No pickup follows the swap, so the next change is the grant's own end.
      nextAt_ = endsAt_;
      ++swapped_;
      break;
    }
    case Phase::Swapped:
      return TakeOff();
    case Phase::Idle:
    case Phase::Done:
      break;
  }
  return out;
}

PeerBuffs::Messages PeerBuffs::TakeOffNow() {
  // Not given yet: the round that ends first does not give it.
  if (phase_ == Phase::Due) phase_ = Phase::Done;
  // Idle is left as it is, so a later Plan still works; Done refuses it.
  return phase_ == Phase::Idle || phase_ == Phase::Done ? Messages{} : TakeOff();
}

PeerBuffs::Messages PeerBuffs::TakeOff() {
  phase_ = Phase::Done;
  auto stop = std::make_shared<net::BattleMessage471>();
  stop->Data.Field1.Field1 = owner_;
  // The stop must name the kind now on: kKind before the swap, kSwapKind after it.
  stop->Data.Field1.Field2 = onKind_;
  ++takenOff_;
  return {stop};
}

}  // namespace kestrel::peers
