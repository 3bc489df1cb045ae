#include "peers/PeerBuffs.h"

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::peers {

namespace {
/// Characters are objects of this kind, owned by their player's seat.
constexpr uint32_t kCharacterKind = 10;
}  // namespace

void PeerBuffs::Plan(double now, uint8_t clientSeat) {
  if (planned_) return;
  planned_ = true;
  giveAt_ = now + kGiveAfter;
  owner_ = PackedIdUtil::ComposeKindOwner(kCharacterKind, clientSeat);
}

PeerBuffs::Messages PeerBuffs::Step(double now) {
  Messages out;
  if (giveAt_ >= 0 && now >= giveAt_) {
    giveAt_ = -1;
    auto give = std::make_shared<net::BattleMessage470>();
    give->Data.Field1.ObjectId = owner_;
    give->Data.Field1.Field2 = kKind;
    give->Data.Field1.Field3 = kConfigRow;
    give->Data.Field1.Field4 = 1.0f;
    give->Data.Field1.Field5 = static_cast<float>(kLasts * 1000.0);
    out.push_back(give);
    on_ = true;
    takeOffAt_ = now + kLasts;
    ++given_;
  } else if (on_ && now >= takeOffAt_) {
    out = TakeOff();
  }
  return out;
}

PeerBuffs::Messages PeerBuffs::TakeOffNow() {
  // Not given yet: the round that ends first does not give it.
  giveAt_ = -1;
  return on_ ? TakeOff() : Messages{};
}

PeerBuffs::Messages PeerBuffs::TakeOff() {
  on_ = false;
  auto stop = std::make_shared<net::BattleMessage471>();
  stop->Data.Field1.Field1 = owner_;
  stop->Data.Field1.Field2 = kKind;
  ++takenOff_;
  return {stop};
}

}  // namespace kestrel::peers
