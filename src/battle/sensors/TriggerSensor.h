#pragma once
// A trigger sensor on a character: the engine's trigger messages of its
// object come out as two pairs of enter and leave events, split by the
// other collider's layer (layers in `secondKindLayers` raise the second
// pair). Its probe set keeps the points the sensor samples in the owner's
// space, each in local and in world coordinates. A lifetime notifier tells
// its handlers once when its object goes away, so that what sensed the
// object can forget it without waiting for a leave that never comes.
// A raise runs over the handlers as they were when it began. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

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

class TriggerSensorHost final : public engine::Behaviour {
 public:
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
  /// The live registered hosts, oldest first.
  static std::vector<TriggerSensorHost*> GetRegistered();
  TriggerProbeSet* GetProbes() const { return probes_.get(); }
  /// Whether a collider raises the second pair.
  bool IsSecondKind(const engine::Collider& other) const;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  engine::Ref<TriggerProbeSet> probes_;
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
