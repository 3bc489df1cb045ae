#pragma once
// The throw preview: the path a throwable item would fly with the launch values the real throw uses
// (speed and drag from its row, gravity from the engine), stepped as the physics steps it and cast
// against the world, shown on the battle manager's trajectory view. Main thread only.

#include <vector>

#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::engine {
class Component;
}
namespace kestrel::battle {
class TrajectoryView;
}

namespace kestrel::character {

class TrajectoryPredictor {
 public:
  static constexpr float kCastRadius = 0.08f;
  static constexpr float kMaxFlightTime = 2.0f;

  using StepIntervalSource = float (*)();
  /// The physics step the flight is cut into (read every step); world installs its stepper's. Without one,
  /// the engine's fixed step.
  static void SetStepIntervalSource(StepIntervalSource source);
  static float GetStepInterval();
  /// Makes this the trajectory view's drawer.
  static void Install();

  /// Asks the battle manager to draw the item's preview in this frame's camera step (the last request of a
  /// frame wins). Nothing without a battle manager.
  static void Request(int itemId, bool showPath);
  /// The local character's throw of the item from its view origin along its aim. Without a battle or local
  /// character nothing happens; an item without a row is logged and the view is left as it was.
  static void ShowForItem(int itemId, bool showPath, engine::Component* anchor, battle::TrajectoryView& view);
  /// The item's throw from a view origin: aimed along `aimDirection` (normalised here), starting the throw
  /// start distance out along `aimRotation`.
  static void ShowThrow(int itemId, bool showPath, engine::Vector3 viewOrigin, engine::Vector3 aimDirection,
                        engine::Quaternion aimRotation, engine::Component* anchor, battle::TrajectoryView& view);
  /// Hides the view, then shows the landing markers where the path first meets the throw cast layers and,
  /// with `showPath`, the line, shifted at its start by the camera-frame offset.
  static void Show(engine::Component* anchor, battle::TrajectoryView& view, bool showPath, engine::Vector3 start,
                   engine::Vector3 velocity, engine::Vector3 gravity, float drag, float ringScale);
  /// Fills `points` with the start of every step's segment and a closing point: the contact projected onto
  /// the segment that hit (true), or the position when the time ran out or a step is not positive (false).
  static bool Simulate(std::vector<engine::Vector3>& points, int layerMask, engine::Vector3 start,
                       engine::Vector3 velocity, engine::Vector3 gravity, float drag, float radius, float maxTime);
  /// One semi-implicit Euler step, velocity first; drag removes its fraction of the velocity per second
  /// (never more than all of it).
  static void Step(engine::Vector3& position, engine::Vector3& velocity, float dt, engine::Vector3 gravity,
                   float drag);
  /// Shifts point i by offset * (1 - i / n): the whole offset at the start, fading along the path.
  static void ApplyStartOffset(std::vector<engine::Vector3>& points, engine::Vector3 offset);
};

}  // namespace kestrel::character
