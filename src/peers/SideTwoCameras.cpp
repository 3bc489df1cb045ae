#include "peers/SideTwoCameras.h"

#include "net/battle/messages/messages_events.gen.h"
#include "peers/PeerCameraWatch.h"

namespace kestrel::peers {

std::shared_ptr<net::IBattleMessage> SideTwoCameras::Interaction(uint32_t camera, uint8_t state, bool release) const {
  return CameraInteraction(seat_, camera, state, release);
}

SideTwoCameras::Answer SideTwoCameras::Refuse(std::string error) {
  ++counts_.refused;
  return {{}, {}, std::move(error)};
}

SideTwoCameras::Answer SideTwoCameras::Take(uint32_t camera, CameraState state) {
  if (state == CameraState::Unknown)
    return Refuse("the client asked for camera " + std::to_string(camera) + ", which the map does not have");
  // A camera that broke while the request was on its way: the request is dropped.
  if (state == CameraState::Broken) {
    ++counts_.refused;
    return {};
  }
  if (camera == camera_) return {};
  Answer answer;
  if (camera_ != 0) {
    // Moved over: the first camera is left without giving the player its own view back.
    answer.toAll.push_back(Interaction(camera_, kLeft, false));
    ++counts_.switches;
  }
  camera_ = camera;
  ++counts_.takes;
  answer.toAll.push_back(Interaction(camera_, kInUse, false));
  return answer;
}

SideTwoCameras::Answer SideTwoCameras::Look(uint32_t camera, std::optional<float> yaw, std::optional<float> pitch) {
  if (!yaw && !pitch) return Refuse("the client sent a look for camera " + std::to_string(camera) + " with no angle");
  // A look sent before the client heard that its use ended (a move, the round's end) is dropped.
  if (camera_ == 0 || camera != camera_) {
    ++counts_.stale;
    return {};
  }
  ++counts_.looks;
  if (yaw) counts_.lastYaw = yaw;
  if (pitch) counts_.lastPitch = pitch;
  auto relay = std::make_shared<net::BattleMessage109>();
  relay->Data.Field1 = seat_;
  relay->Data.Field2 = camera;
  if (pitch) relay->Data.Field3 = net::NetF32(*pitch);
  if (yaw) relay->Data.Field4 = net::NetF32(*yaw);
  Answer answer;
  answer.toOthers.push_back(std::move(relay));
  return answer;
}

void SideTwoCameras::Scan(uint32_t camera, int found) {
  if (camera_ == 0 || camera != camera_) {
    ++counts_.stale;
    return;
  }
  ++counts_.scans;
  counts_.scanFinds += found;
}

SideTwoCameras::Answer SideTwoCameras::Leave() {
  if (camera_ == 0) {
    // The round's end ended the use first.
    ++counts_.stale;
    return {};
  }
  Answer answer;
  answer.toAll.push_back(Interaction(camera_, kLeft, true));
  camera_ = 0;
  ++counts_.leaves;
  return answer;
}

SideTwoCameras::Messages SideTwoCameras::EndNow() {
  if (camera_ == 0) return {};
  Messages out{Interaction(camera_, kLeft, true)};
  camera_ = 0;
  ++counts_.endedByRound;
  return out;
}

}  // namespace kestrel::peers
