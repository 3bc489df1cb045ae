#include "peers/PeerCameraWatch.h"

#include "net/battle/messages/messages_events.gen.h"

namespace kestrel::peers {

void PeerCameraWatch::Plan(double now, uint8_t seat, uint32_t camera) {
  if (planned_ || seat == 0 || camera == 0) return;
  planned_ = true;
  seat_ = seat;
  camera_ = camera;
  startAt_ = now + kStartAfter;
}

std::shared_ptr<net::IBattleMessage> PeerCameraWatch::Interaction(uint8_t state) const {
  auto m = std::make_shared<net::BattleMessage107>();
  m->Data.Field1 = seat_;
  m->Data.Field2 = camera_;
  m->Data.Field3 = net::NetEnum<net::NetU8, net::BattleMessage107Enum>(state);
  m->Data.Field4 = false;
  return m;
}

PeerCameraWatch::Messages PeerCameraWatch::Step(double now, bool cameraStands) {
  if (!cameraStands && (startAt_ >= 0 || inUse_)) {
    startAt_ = -1;
    inUse_ = false;
    ++cutByBreak_;
    return {};
  }
  if (startAt_ >= 0 && now >= startAt_) {
    startAt_ = -1;
    inUse_ = true;
    nextLookAt_ = now + kLookEvery;
    ++uses_;
    return {Interaction(kInUse)};
  }
  if (!inUse_ || now < nextLookAt_) return {};
  if (looks_ >= kLooks) return End();
  nextLookAt_ = now + kLookEvery;
  ++looks_;
  auto look = std::make_shared<net::BattleMessage109>();
  look->Data.Field1 = seat_;
  look->Data.Field2 = camera_;
  look->Data.Field3 = net::NetF32(kPitch);
  look->Data.Field4 = net::NetF32(kYawStep * static_cast<float>(looks_));
  return {look};
}

PeerCameraWatch::Messages PeerCameraWatch::EndNow() {
  startAt_ = -1;
  return inUse_ ? End() : Messages{};
}

PeerCameraWatch::Messages PeerCameraWatch::End() {
  inUse_ = false;
  ++ends_;
  return {Interaction(kLeft)};
}

}  // namespace kestrel::peers
