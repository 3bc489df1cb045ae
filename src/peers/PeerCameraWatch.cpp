/*
 * Plays one scripted camera use, driven by repeated Step calls: a pending start, then a run of
 * paced looks, then a scan and the end. startAt_ holds the pending start and inUse_ marks the
 * running use; with neither set, Step has nothing to send. looks_ both counts the looks and sets
 * the yaw.
 */
#include "peers/PeerCameraWatch.h"

#include "net/battle/messages/messages_events.gen.h"

namespace kestrel::peers {

void PeerCameraWatch::Plan(double now, uint8_t seat, uint32_t camera) {
  // A refused seat or camera leaves planned_ unset, so a later call can still plan the watch.
  if (planned_ || seat == 0 || camera == 0) return;
  planned_ = true;
  seat_ = seat;
  camera_ = camera;
  startAt_ = now + kStartAfter;
}

std::shared_ptr<net::IBattleMessage> CameraInteraction(uint8_t seat, uint32_t camera, uint8_t state, bool release) {
  auto m = std::make_shared<net::BattleMessage107>();
  m->Data.Field1 = seat;
  m->Data.Field2 = camera;
  m->Data.Field3 = net::NetEnum<net::NetU8, net::BattleMessage107Enum>(state);
  m->Data.Field4 = release;
  return m;
}

std::shared_ptr<net::IBattleMessage> PeerCameraWatch::Interaction(uint8_t state) const {
  return CameraInteraction(seat_, camera_, state, false);
}

PeerCameraWatch::Messages PeerCameraWatch::Step(double now, bool cameraStands, const Finder& find) {
  // Only a pending or running watch is cut, so the break is counted once however often Step is
  // called afterwards.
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
  if (looks_ >= kLooks) {
    // The scan goes out before the end, while the player still uses the camera. looks_ no longer
    // changes, so it carries the last look's yaw.
    Messages out{Scan(find)};
    for (auto& m : End()) out.push_back(std::move(m));
    return out;
  }
  nextLookAt_ = now + kLookEvery;
  // Counted before Yaw() reads it: the first look is at 2.5 degrees, the twelfth at 30.
  ++looks_;
  auto look = std::make_shared<net::BattleMessage109>();
  look->Data.Field1 = seat_;
  look->Data.Field2 = camera_;
  look->Data.Field3 = net::NetF32(kPitch);
  look->Data.Field4 = net::NetF32(Yaw());
  return {look};
}

// The relay of a camera scan names the camera and the look it was taken at; an empty list tells
// that the camera found nobody.
std::shared_ptr<net::IBattleMessage> PeerCameraWatch::Scan(const Finder& find) {
  auto scan = std::make_shared<net::BattleMessage102>();
  scan->Data.Field1 = seat_;
  scan->Data.Field2 = camera_;
  scan->Data.Field3 = net::NetF32(Yaw());
  scan->Data.Field4 = net::NetF32(0);  // the camera does not roll
  if (find) {
    for (const Found& f : find()) {
      net::BattleData23 entry;
      entry.Field1 = f.seat;
      entry.Field2 = net::NetString("0");  // the first bone the camera saw
      entry.Field3 = ToNet(f.position);
      scan->Data.Field5.Add(entry);
      ++revealed_;
    }
  }
  ++scans_;
  return scan;
}

PeerCameraWatch::Messages PeerCameraWatch::EndNow() {
  // A start still pending is dropped without a message, and planned_ keeps it from being planned
  // again.
  startAt_ = -1;
  return inUse_ ? End() : Messages{};
}

PeerCameraWatch::Messages PeerCameraWatch::End() {
  inUse_ = false;
  ++ends_;
  return {Interaction(kLeft)};
}

}  // namespace kestrel::peers
