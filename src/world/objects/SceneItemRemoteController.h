#pragma once
// A scout drone driven on another client follows the poses the server relays:
// each update becomes a 1/16 s segment that starts no earlier than the
// previous one ends; a catch-up clock plays the queue, interpolates position
// and angles, and submits the result through the command facade so the
// battle's timeline records the car's motion. Overdue segments are finished
// in one frame and only the last pose is submitted. Main thread only.

#include <optional>

#include "battle/commands/Properties.h"
#include "character/remote_device/DeviceController.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "engine/Vector.h"
#include "world/objects/TimedSegments.h"

namespace kestrel::world {

/// The car as its remote controller reads and submits its pose.
using IScoutDronePose = character::IRemoteDevice;

class SceneItemRemoteController final : public character::DeviceController {
 public:
  static constexpr float kSegment = 1.0f / 16.0f;
  static constexpr int kInterpolationMode = 2;

  explicit SceneItemRemoteController(IScoutDronePose& car) : DeviceController(car), car_(&car) {}

  /// The controller becomes the car's: the clock restarts and the car's pose is the base of partial updates.
  void OnActivate() override;
  /// Every frame: plays the received poses on the unscaled clock.
  void TickUncontrolled() override { Update(engine::Time::unscaledDeltaTime()); }
  /// Absent (or non-finite) values keep the last received ones.
  void ReceivePose(std::optional<float> x, std::optional<float> y, std::optional<float> z,
                   std::optional<float> bodyYaw, std::optional<float> cameraYaw, std::optional<float> cameraPitch,
                   std::optional<float> cameraRoll);
  /// Once per frame, with the frame's unscaled time step.
  void Update(float unscaledDeltaTime);

  float GetClock() const { return segments_.GetClock(); }
  size_t QueuedSegments() const { return segments_.Size(); }

 private:
  struct Snapshot {
    float endTime = 0, startTime = 0;
    float pitch = 0, yaw = 0, roll = 0;
    engine::Vector3 position;
    float bodyYaw = 0;
  };
  void Begin();
  void Step(const Snapshot& s, float t);
  void Finish(const Snapshot& s);

  IScoutDronePose* car_;
  engine::Vector3 receivedPosition_;
  float receivedPitch_ = 0, receivedYaw_ = 0, receivedRoll_ = 0, receivedBodyYaw_ = 0;
  engine::Vector3 position_;
  float bodyYaw_ = 0;
  engine::Vector3 camera_;  // x pitch, y yaw, z roll
  engine::Vector3 startPosition_;
  float startBodyYaw_ = 0;
  engine::Vector3 startCamera_;
  TimedSegments<Snapshot> segments_{kSegment};
};

}  // namespace kestrel::world
