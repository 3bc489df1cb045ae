/*
 * Keeps who holds each mounted gun and takes the client through its turn: StepUp reserves a gun,
 * Mounted confirms it, and Leave or Forget frees it. A nonzero clientGun_ marks the reservation
 * and clientOn_ tells whether the walk-on has ended; the gun's holder must change together with
 * clientGun_. Other players change only the holder. An empty message list is no proof of success,
 * since Leave also returns one when it refuses.
 */
#include "peers/ClientGuns.h"

#include <string>

#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"

namespace kestrel::peers {

namespace {
constexpr uint32_t kDepotGunNumber = 910;
}

uint64_t ClientGuns::DepotGun() { return PackedIdUtil::Compose(kGunKind, kDepotGunNumber, 0, 0); }

ClientGuns::ClientGuns(uint32_t clientSeat, std::vector<uint64_t> guns) : clientSeat_(clientSeat) {
  // Holder 0 means free, which is why seat 0 can never take a gun for another player.
  for (uint64_t id : guns) guns_.push_back({id, 0});
}

// The pointer stays valid after the call, because guns_ is filled in the constructor and never
// resized later.
ClientGuns::Gun* ClientGuns::Find(uint64_t id) {
  for (Gun& g : guns_) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

const ClientGuns::Gun* ClientGuns::Find(uint64_t id) const { return const_cast<ClientGuns*>(this)->Find(id); }

ClientGuns::Messages ClientGuns::Refuse(const char* what, uint64_t gun, uint32_t slot) {
  ++counts_.refused;
  Log::Warning(std::string("battle peer: the client's ") + what + " names object " + std::to_string(gun) +
               " (item " + std::to_string(slot) + "); refused");
  auto answer = std::make_shared<net::BattleMessage401>();
  answer->Data.Field1 = static_cast<uint8_t>(clientSeat_);
  answer->Data.Field2 = gun;
  answer->Data.Field3 = slot;
  answer->Data.Field4 = false;
  return {answer};
}

ClientGuns::Messages ClientGuns::StepUp(const net::BattleMessage400& request) {
  const uint64_t id = request.Data.ObjectId.value;
  const uint32_t slot = request.Data.SlotId.value;
  Gun* gun = PackedIdUtil::GetKind(id) == kGunKind ? Find(id) : nullptr;
  if (!gun) return Refuse("step up to a gun", id, slot);
  if (gun->holder != 0) return Refuse("step up to a gun another player holds", id, slot);
  if (clientGun_ != 0) return Refuse("step up to a second gun", id, slot);
  // Written only after every check has passed, so a refused step-up leaves the client's present
  // gun as it was.
  gun->holder = clientSeat_;
  clientGun_ = id;
  clientSlot_ = slot;
  clientOn_ = false;
  ++counts_.stepsUp;
  return {};
}

ClientGuns::Messages ClientGuns::Mounted(const net::BattleMessage404& request) {
  const uint64_t id = request.Data.Field1.value;
  const uint32_t slot = request.Data.Field2.value;
  if (clientGun_ == 0 || id != clientGun_ || slot != clientSlot_ || clientOn_) {
    // A walk-on the server never saw begin leaves the gun the client did step up to free again.
    if (Gun* gun = Find(clientGun_); gun && !clientOn_) gun->holder = 0;
    // A client already on its gun keeps it when a repeated or mismatched 404 is refused. One still
    // walking on loses its reservation and must step up again.
    if (!clientOn_) clientGun_ = 0;
    return Refuse("mount on a gun", id, slot);
  }
  clientOn_ = true;
  ++counts_.mounted;
  return {};
}

ClientGuns::Messages ClientGuns::Leave() {
  if (clientGun_ == 0) {
    ++counts_.refused;
    Log::Warning("battle peer: the client leaves a gun it is not on; refused");
    return {};
  }
  // Asks only for a reservation, not for clientOn_, so a client can also leave during the walk-on.
  if (Gun* gun = Find(clientGun_)) gun->holder = 0;
  auto answer = std::make_shared<net::BattleMessage403>();
  answer->Data.Field1 = static_cast<uint8_t>(clientSeat_);
  // Read before the reset below, which would otherwise put 0 in the answer.
  answer->Data.Field2 = clientGun_;
  clientGun_ = 0;
  clientOn_ = false;
  ++counts_.left;
  return {answer};
}

bool ClientGuns::TakeForOther(uint64_t id, uint32_t seat) {
  Gun* gun = Find(id);
  // The client's own seat is turned away because its turns go through StepUp, which sets
  // clientGun_ along with the holder.
  if (!gun || gun->holder != 0 || seat == 0 || seat == clientSeat_) return false;
  gun->holder = seat;
  return true;
}

bool ClientGuns::LeaveForOther(uint64_t id, uint32_t seat) {
  Gun* gun = Find(id);
  if (!gun || seat == 0 || gun->holder != seat) return false;
  gun->holder = 0;
  return true;
}

uint32_t ClientGuns::Holder(uint64_t id) const {
  const Gun* gun = Find(id);
  return gun ? gun->holder : 0;
}

// The counts live on across rounds. clientSlot_ may keep its old value, since Mounted refuses on a
// zero clientGun_ before comparing slots.
void ClientGuns::Forget() {
  for (Gun& g : guns_) g.holder = 0;
  clientGun_ = 0;
  clientOn_ = false;
}

}  // namespace kestrel::peers
