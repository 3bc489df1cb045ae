#pragma once
// Where the local character may stand to use a barricade slot: candidate
// points at the board's left and right edges on the character's side of the
// opening, kept when the character sees them comfortably (near enough, close
// to its line of sight), handed back as pooled records among which the
// caller chooses. A finder bound to an alternative target refuses the board
// candidates and offers the target's own point. No physics queries.
// Main thread only.

#include <vector>

#include <memory>

#include "core/FactoryPool.h"
#include "engine/Behaviour.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::world {

class BarricadeSlot;

/// An interactable that computes its own approach point.
class IApproachTarget {
 public:
  virtual ~IApproachTarget() = default;
  virtual engine::Vector3 GetApproachPoint() const = 0;
};

struct BoardApproachPoint {
  bool characterInFront = false;
  bool facing = false;
  bool inner = false;
  engine::Vector3 point;
  engine::Quaternion rotation = engine::Quaternion::identity();
  /// Free for the caller after it chose.
  int callerValue = 0;
  BarricadeSlot* slot = nullptr;
  /// Squared distance from the character's line of sight.
  float lateralDistance = 0;
  /// Squared distance from the character.
  float distance = 0;
};

class BoardApproachFinder final : public engine::Behaviour {
 public:
  static constexpr int kHintAlternative = 10302;
  static constexpr int kHintNoCandidate = 10301;
  using PointRef = std::shared_ptr<BoardApproachPoint>;
  using Pool = FactoryPool<PointRef>;

  engine::Ref<BarricadeSlot> slot;
  /// When set, the board candidates are refused and the target's point is offered.
  IApproachTarget* alternativeTarget = nullptr;

  /// True when a candidate was added; hint 0, else 10302 (an alternative
  /// target) or 10301 (no candidate passes).
  bool FindApproachPoints(engine::Vector3 position, engine::Vector3 viewDirection, int& hintId,
                          std::vector<PointRef>& results, Pool& pool) const;
  engine::Vector3 GetCandidatePoint(int index, bool inFront, bool inner, bool& facing) const;
  static bool IsPointVisible(engine::Vector3 position, engine::Vector3 viewDirection, engine::Vector3 point,
                             float& distanceSq, float& lateralSq);
  engine::Quaternion GetApproachRotation(bool inFront) const;
  bool FindTargetPoint(engine::Vector3 position, engine::Vector3 viewDirection, IApproachTarget*& target,
                       float& distanceSq, float& lateralSq) const;

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new BoardApproachFinder(*this));
  }
};

}  // namespace kestrel::world
