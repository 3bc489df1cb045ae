/*
 * Forwards the requests of thrown devices and charges to the battle's request sender, and builds
 * the key of an offered operation. The sender is fetched anew for each request; when there is
 * none, or it is of another type, the request is dropped without a message.
 */
#include "character/items/ThrownObjectInterfaces.h"

#include "battle/RequestSender.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
}  // namespace

void DeviceRequests::Retrieve(ecs::PackedId id) {
  if (battle::RequestSender* sender = Sender()) sender->SendMessage366(id.value);
}

void DeviceRequests::ReportAction(uint32_t code, float a, float b) {
  if (battle::RequestSender* sender = Sender()) sender->SendActionState(code, a, b);
}

void DeviceRequests::ReportSpawn(ecs::PackedId id, const engine::Vector3& position, const engine::Vector3& euler,
                                 const engine::Vector3& direction) {
  if (battle::RequestSender* sender = Sender()) sender->SendMessage200(id.value, position, euler, direction);
}

void ChargeRequests::ReportTrigger(uint32_t value) {
  if (battle::RequestSender* sender = Sender()) sender->SendMessage31(value);
}

// key_ reads operation_, so operation_ must stay declared first. The minor part starts at the
// maximum, last in order until scored.
OfferedOperation::OfferedOperation(int32_t id, TimedOperation::Action action)
    : operation_(id, std::move(action)),
      key_{static_cast<int16_t>(operation_.GetValue()), OrderKey::MaxValue().Minor} {}

}  // namespace kestrel::character
