#pragma once
// A trigger sensor on a character: the engine's trigger messages of its
// object come out as two pairs of enter and leave events, split by the
// other collider's layer (layers in `secondKindLayers` raise the second
// pair). Its probe set keeps the points the sensor samples in the owner's
// space, each in local and in world coordinates. A lifetime notifier tells
// its handlers once when its object goes away, so that what sensed the
// object can forget it without waiting for a leave that never comes.
// A raise runs over the handlers as they were when it began.
// The level's trigger boxes become bounds volumes when they start, so the
// host is also a member of the battle's volumes: its probe points, moved with
// its object every frame, enter and leave them, and a volume made from a box
// comes out as that box's enter and leave. Only colliders on the sensed
// layers are heard at all. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/util/BoundsVolume.h"
#include "core/HandlerList.h"
#include "engine/Behaviour.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/physics/Collider.h"

namespace kestrel::battle {

/// The points a sensor samples, given in the owner's space.
class TriggerProbeSet final : public engine::Behaviour {
 public:
  struct Point {
    engine::Vector3 local;
    engine::Vector3 world;
  };
  /// Stores the point with its world position through `space` (as given without one).
  void AddPoint(const engine::Vector3& local, const engine::Ref<engine::Transform>& space);
  /// The world positions again, after the owner moved.
  void Refresh(const engine::Ref<engine::Transform>& space);
  const std::vector<Point>& GetPoints() const { return points_; }
  void Clear() { points_.clear(); }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<TriggerProbeSet>(*this); }

 private:
  std::vector<Point> points_;
};

class TriggerSensorHost final : public engine::Behaviour, public IVolumeMember {
 public:
  /// The layers whose colliders the host hears at all (-1: every layer); the others raise nothing.
  int32_t sensedLayers = -1;
  /// The layers whose colliders raise the second pair of events (none: every collider raises the first).
  int32_t secondKindLayers = 0;

  using ColliderEvent = HandlerList<engine::Collider&>;
  ColliderEvent Entered;
  ColliderEvent Left;
  ColliderEvent EnteredB;
  ColliderEvent LeftB;

  /// Files the host among the registered sensors (once) and makes sure it has its probe set.
  void UpdateRegistration();
  bool IsRegistered() const;
  TriggerProbeSet* GetProbes() const { return probes_.get(); }
  /// Whether a collider raises the second pair.
  bool IsSecondKind(const engine::Collider& other) const;
  /// Whether a collider's layer is among the sensed layers.
  bool Senses(const engine::Collider& other) const;

  // ---- as a member of the battle's volumes ----
  /// The probe points in world coordinates as of the last frame; null without probes.
  const std::vector<engine::Vector3>* GetPoints() const override;
  void OnVolumeEntered(VolumeBase& volume) override;
  void OnVolumeExited(VolumeBase& volume) override;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  /// Moves the probe points with the object and stays a member of the volumes.
  void Update() override;

 private:
  static engine::Collider* BoxOf(VolumeBase& volume);

  engine::Ref<TriggerProbeSet> probes_;
  std::vector<engine::Vector3> points_;
  /// The volumes the points are in: they forget the host when it goes, so no volume keeps it as inside.
  std::vector<engine::Ref<VolumeBase>> inside_;
};

/// Tells its handlers once, when its object is destroyed.
class LifetimeNotifier final : public engine::Behaviour {
 public:
  HandlerList<> Ending;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<LifetimeNotifier>(); }

 private:
  bool ended_ = false;
};

}  // namespace kestrel::battle
