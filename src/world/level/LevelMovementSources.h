#pragma once
// What the level gives the local character's movement: the rope targets the
// character stands in (kept in the agent's trigger list frame by frame), the
// rope searches of those targets and their walls, and the openings it can
// vault or climb through (the landing markers it stands in, the barricade
// slots whose vault path it is on), the traversal anchor it may get on among
// those it senses, the wall plane it hangs on after a rope throw there, and
// the scene object a window entry leaves behind. Lives on the local agent's object, made
// when the agent is made; the agent's movement world points at it while it
// lives. Main thread only.

#include <memory>
#include <vector>

#include "character/movement/MovementWorld.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/Behaviour.h"
#include "engine/Geometry.h"

namespace kestrel::world {

class BarricadeSlot;
class RopeLandingMarker;
class RopeTarget;

class LevelMovementSources final : public engine::Behaviour,
                                   public character::IObstacleSource,
                                   public character::IRopeTargetFinder,
                                   public character::IAnchorSource,
                                   public character::ITraversalContext,
                                   public character::ISceneObjectSpawner {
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

  // ---- traversal anchors ----
  /// The first sensed anchor, in the order sensed, whose entry angle takes the aim from the side the
  /// body touches; `collider` is that side's collider.
  const character::ITraversalAnchor* FindAnchor(const character::LocalCharacterAgent& agent,
                                                const void*& collider) override;

  // ---- the wall plane ----
  /// While the character is in a rope state after a throw at a wall with outlines: that wall's plane,
  /// the character keeping its distance from it. None otherwise.
  character::IPlanarWorld* GetPlanarWorld() override;

  // ---- scene objects ----
  /// The window entry's object (the alternate strike's id) strikes at the pose and tells the server;
  /// another id is logged and nothing is made.
  void SpawnAtPose(int32_t configId, const engine::Vector3& position, const engine::Quaternion& rotation) override;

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
  struct WallPlane;
  bool BodyIn(const engine::Component& marker) const;
  bool BodyInBox(const engine::Transform& space, const engine::Bounds& local) const;
  Trigger* TriggerOf(const character::IRopeTarget* target) const;
  Trigger* TriggerOf(const character::IRopeTrigger* trigger) const;
  Opening& OpeningFor(engine::Component& source);

  engine::Ref<character::LocalCharacterAgent> agent_;
  std::vector<std::unique_ptr<Trigger>> triggers_;
  std::vector<engine::Ref<RopeLandingMarker>> markers_;
  std::vector<std::unique_ptr<Opening>> openings_;
  /// The wall of the last rope thrown from one of the triggers (0: none).
  int32_t ropeWall_ = 0;
  std::unique_ptr<WallPlane> plane_;
};

}  // namespace kestrel::world
