/*
 * Wraps the network sender so that scene objects can send requests by packed id without holding a
 * connection. Each method looks the sender up anew, passes on the raw id value and arranges the
 * arguments in the order its message takes. With no suitable sender the request is dropped
 * silently, with no queue or retry here.
 */
#include "world/scene_objects/ObjectRequestHelper.h"

#include "battle/RequestSender.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::world {

battle::RequestSender* ObjectRequestHelper::Sender() {
  // The cast gives null both when there is no sender and when it is of another type, so callers
  // must test the result.
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

void ObjectRequestHelper::SendPoseA(ecs::PackedId id, Vector3 position, Vector3 euler, Vector3 velocity) {
  if (auto* s = Sender()) s->SendMessage431(id.value, position, euler, velocity);
}
void ObjectRequestHelper::SendPoseB(ecs::PackedId id, Vector3 position, Vector3 euler, Vector3 velocity) {
  if (auto* s = Sender()) s->SendMessage433(id.value, position, euler, velocity);
}
void ObjectRequestHelper::SendPoseC(ecs::PackedId id, Vector3 position, Vector3 euler, Vector3 velocity) {
  if (auto* s = Sender()) s->SendMessage436(id.value, position, euler, velocity);
}
void ObjectRequestHelper::SendStopS1(ecs::PackedId id, Vector3 position, Vector3 euler, Vector3 velocity) {
  if (auto* s = Sender()) s->SendMessage342(id.value, position, euler, velocity);
}
void ObjectRequestHelper::SendStopS2(ecs::PackedId id, Vector3 position, Vector3 euler, Vector3 velocity) {
  if (auto* s = Sender()) s->SendMessage183(id.value, position, euler, velocity);
}
void ObjectRequestHelper::SendHits(ecs::PackedId id, const Ids& ids, Vector3 position, Vector3 euler,
                                   Vector3 velocity) {
  if (auto* s = Sender()) s->SendMessage438(id.value, position, euler, velocity, ids);
}
void ObjectRequestHelper::SendStick(ecs::PackedId id, const Ids& ids, Vector3 position, Vector3 euler) {
  // The ids go right after the object id, unlike in SendHits, where they come last; the third
  // vector is sent as zero.
  if (auto* s = Sender()) s->SendMessage344(id.value, ids, position, euler, Vector3());
}
void ObjectRequestHelper::SendMessage128(ecs::PackedId id, int32_t value, Vector3 position, Vector3 euler) {
  // The cast back to unsigned restores the bits ReportPose passed as signed: 4294967295 travels as
  // -1 and is sent as 4294967295.
  if (auto* s = Sender()) s->SendMessage128(id.value, position, euler, static_cast<uint32_t>(value));
}
void ObjectRequestHelper::SendMessage179(ecs::PackedId id, Vector3 a, Vector3 b, Vector3 c) {
  if (auto* s = Sender()) s->SendMessage179(id.value, a, b, c);
}
void ObjectRequestHelper::SendMessage340(ecs::PackedId id, Vector3 a, Vector3 b, Vector3 c) {
  if (auto* s = Sender()) s->SendMessage340(id.value, a, b, c);
}

}  // namespace kestrel::world
