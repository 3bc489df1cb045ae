/*
 * Builds three notices about objects, each a new message filled from the arguments alone, so the
 * callers, among them TakeOutDue and TakeOutAll for removals, decide when one is due and keep
 * their own lists.
 */
#include "peers/ObjectAnswers.h"

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"

namespace kestrel::peers {

std::shared_ptr<net::IBattleMessage> ThrowTaken(const net::BattleMessage200& report, uint32_t usesLeft) {
  auto taken = std::make_shared<net::BattleMessage201>();
  taken->Data.Field1.value = true;
  taken->Data.Field2 = report.Data.ObjectId.value;
  taken->Data.Field4 = usesLeft;
  taken->Data.Field5 = report.Data.Field3;
  taken->Data.Field6 = report.Data.Field4;
  return taken;
}

std::shared_ptr<net::IBattleMessage> ObjectRemoval(uint64_t id) {
  auto removed = std::make_shared<net::BattleMessage186>();
  removed->Data.Field1.value = true;
  removed->Data.Field2 = id;
  return removed;
}

// Returns the concrete type, unlike the two functions above, so a caller can still set further
// fields of the notice through the pointer.
std::shared_ptr<net::BattleMessage363> DeviceOut(uint8_t seat, uint64_t id, const Point3& at) {
  auto notice = std::make_shared<net::BattleMessage363>();
  notice->Data.Field1 = seat;
  notice->Data.ObjectId = id;
  notice->Data.Field5.value = true;
  notice->Data.Field6.Field1 = ToNet({0, 0, 0});
  notice->Data.Field6.Field2 = ToNet(at);
  return notice;
}

}  // namespace kestrel::peers
