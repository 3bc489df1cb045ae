#pragma once
// What the level gives the local character's movement: the rope targets the
// character stands in (kept in the agent's trigger list frame by frame), the
// rope searches of those targets and their walls, and the openings it can
// vault or climb through (the landing markers it stands in, the barricade
// slots whose vault path it is on). Lives on the local agent's object, made
// when the agent is made; the agent's movement world points at it while it
// lives. Main thread only.

#include <memory>
#include <vector>

#include "character/movement/MovementWorld.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/Behaviour.h"

namespace kestrel::world {

class BarricadeSlot;
class RopeLandingMarker;
class RopeTarget;

class LevelMovementSources final : public engine::Behaviour,
                                   public character::IObstacleSource,
                                   public character::IRopeTargetFinder {
 public:
  /// Makes the local agents of the battle carry one (wraps the session's agent hook; once is enough).
  static void Install();
  /// Adds one to the agent's object and points the agent's movement world at it.
  static engine::Ref<LevelMovementSources> AttachTo(character::LocalCharacterAgent& agent);

  /// Heights above the feet at which the character's body is tested against the markers' boxes.
  static constexpr float kBodyPoints[3] = {0.1f, 0.7f, 1.4f};
  /// How far a barricade slot may be for its vault path to be asked.
  static constexpr float kSlotReach = 1.5f;

  // ---- obstacles ----
  bool FindObstacle(const character::LocalCharacterAgent& agent, character::IObstacle*& obstacle,
                    character::ObstacleInfo& info) override;

  // ---- the rope ----
  bool Find(const character::RopeClimbingInput& input, character::RopeTargetResult& result) override;
  bool FindTopExit(const character::RopeClimbingInput& input, engine::Vector3& point) override;
  bool FindWindowEntry(const character::RopeClimbingInput& input, character::WindowEntryResult& result) override;
  engine::Vector3 GetThrowPoint(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c) override;

  /// The rope targets and landing markers the character's body is in now; enters and leaves the
  /// agent's rope triggers by them.
  void Refresh();
  size_t GetRopeTriggerCount() const;

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Update() override { Refresh(); }
  void OnDestroy() override;

 private:
  struct Trigger;
  struct Opening;
  bool BodyIn(const engine::Component& marker) const;
  Trigger* TriggerOf(const character::IRopeTarget* target) const;
  Trigger* TriggerOf(const character::IRopeTrigger* trigger) const;
  Opening& OpeningFor(engine::Component& source);

  engine::Ref<character::LocalCharacterAgent> agent_;
  std::vector<std::unique_ptr<Trigger>> triggers_;
  std::vector<engine::Ref<RopeLandingMarker>> markers_;
  std::vector<std::unique_ptr<Opening>> openings_;
};

}  // namespace kestrel::world
