/*
 * Keeps two separate lists, darts the client threw and devices the server laid. Launched and Moved
 * work on the first, Lay, Holds and TakenBack on the second, and RemoveAll empties both into one
 * batch of messages.
 */
#include "peers/ClientSensorDarts.h"

#include <algorithm>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ObjectAnswers.h"

namespace kestrel::peers {

ClientSensorDarts::Messages ClientSensorDarts::Launched(const net::BattleMessage200& report) {
  const uint64_t id = report.Data.ObjectId.value;
  if (PackedIdUtil::GetKind(id) != kObjectKind) return {};
  ++counts_.thrown;
  const auto same = [id](const Out& o) { return o.id == id; };
  // A repeated launch or a dart past the fourth is still counted and answered; it just gets no
  // second entry or no entry at all.
  if (std::none_of(out_.begin(), out_.end(), same) && out_.size() < kMaxOut) out_.push_back(Out{id});
  return {ThrowTaken(report)};
}

void ClientSensorDarts::Moved(const net::BattleMessage179& report) {
  const uint64_t id = report.Data.ObjectId.value;
  if (std::any_of(out_.begin(), out_.end(), [id](const Out& o) { return o.id == id; })) ++counts_.reports;
}

std::shared_ptr<net::BattleMessage363> ClientSensorDarts::Lay(uint8_t seat) {
  // The running count numbers the device. It does not fall on a take-back, so a device laid later
  // gets a new number.
  const uint64_t id = PackedIdUtil::Compose(kDeviceKind, seat, static_cast<uint32_t>(counts_.laid), kDeviceSlot);
  devices_.push_back(Out{id});
  ++counts_.laid;
  return DeviceOut(seat, id, kDeviceAt);
}

bool ClientSensorDarts::Holds(uint64_t id) const {
  return std::any_of(devices_.begin(), devices_.end(), [id](const Out& o) { return o.id == id; });
}

ClientSensorDarts::Messages ClientSensorDarts::TakenBack(const net::BattleMessage366& recall, uint8_t seat) {
  const uint64_t id = recall.Data.Field1.value;
  if (!Holds(id)) return {};
  std::erase_if(devices_, [id](const Out& o) { return o.id == id; });
  ++counts_.takenBack;
  auto heard = std::make_shared<net::BattleMessage367>();
  heard->Data.Field1 = seat;
  heard->Data.Field2 = id;
  return {std::move(heard), ObjectRemoval(id)};
}

ClientSensorDarts::Messages ClientSensorDarts::RemoveAll() {
  Messages messages;
  counts_.removed += TakeOutAll(out_, messages);
  // The result is left out of the tally because removed counts darts only.
  TakeOutAll(devices_, messages);
  return messages;
}

}  // namespace kestrel::peers
