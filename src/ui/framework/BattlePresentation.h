#pragma once
// Small components of the battle presentation: a predicted-path line with
// impact markers, a trail that comes back clean a few frames after the object
// is re-activated, a battle-wide on/off flag tagged with the team that set it,
// and a collision logger for diagnosis. The flag itself is the battle
// manager's (battle/BattleFlag.h). Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle/BattleFlag.h"
#include "engine/Behaviour.h"
#include "engine/Quaternion.h"
#include "engine/Renderer.h"
#include "engine/Vector.h"

namespace kestrel::ui {

class TrajectoryLine final : public engine::Behaviour {
 public:
  engine::Ref<engine::LineRenderer> line;
  engine::Ref<engine::Renderer> impactMarker;
  engine::Ref<engine::Renderer> secondMarker;

  /// No points hide the line and both markers.
  void SetPoints(const std::vector<engine::Vector3>& points);
  /// The impact marker at the point, rotated, scaled to the radius's diameter;
  /// the second marker at the point, scaled by `secondScale`.
  void ShowImpact(engine::Vector3 position, engine::Quaternion rotation, float radius, float secondScale);
  /// Nothing without a line; else both markers off and the line emptied and off.
  void Hide();

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new TrajectoryLine(*this));
  }

 protected:
  void OnDisable() override { Hide(); }
};

/// Hides the object's trail on enable and brings it back cleared `delay`
/// frames later, so it leaves no streak from where the object was before.
/// A delay of 0 keeps it hidden.
class TrailResetter final : public engine::Behaviour {
 public:
  int delay = 2;
  int countdown() const { return countdown_; }
  const engine::Ref<engine::TrailRenderer>& trail() const { return trail_; }

  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<TrailResetter>(new TrailResetter(*this));
    copy->trail_ = nullptr;
    return copy;
  }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  engine::Ref<engine::TrailRenderer> trail_;
  int countdown_ = 0;
};

// The battle-wide flag lives with the battle manager, below the interface.
using battle::BattleFlagBroadcaster;
using battle::BattleFlagState;
using battle::IBattleFlagListener;

/// Writes what a collision carried as errors, for diagnosis.
class CollisionLogger final : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new CollisionLogger(*this));
  }
  void OnCollisionEnter(const engine::Collision& collision) override;
};

/// Registers the four components for scene files.
void RegisterBattlePresentation();

}  // namespace kestrel::ui
