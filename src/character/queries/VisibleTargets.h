#pragma once
// What the battle camera can see: the first visible bone of each enemy
// character, whether any point of a watched object is in sight, and the
// throttled report of scene variants the local player has spotted. A point
// counts when it is in the camera's view and no collider of the sight layers
// lies on the line to it. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Camera.h"
#include "engine/Geometry.h"
#include "engine/Transform.h"

namespace kestrel::battle {
class IBattleCharacter;
}

namespace kestrel::character {

class Character;

/// One target bone of a character: its owner and the index in its bone list.
struct TargetBone {
  Character* owner = nullptr;
  int32_t index = 0;
  /// Raises std::out_of_range for a null owner or an index outside the owner's bones.
  engine::Ref<engine::Transform> GetTransform() const;
  engine::Vector3 GetPosition() const;
  bool operator==(const TargetBone& other) const { return owner == other.owner && index == other.index; }
};

class VisibleTargets {
 public:
  using Filter = std::function<bool(const TargetBone&)>;
  /// The layer mask of the sight line (among the battle settings' masks).
  static constexpr size_t kSightMask = 3;

  /// At most one bone per enemy character (the first visible in bone order), in player order.
  static void CollectVisibleEnemyBones(std::vector<TargetBone>& result, const engine::Ref<engine::Camera>& camera,
                                       int32_t localTeam, const battle::IBattleCharacter* viewer,
                                       const Filter& filter, engine::Rect viewport);
  /// Over the whole viewport, without a filter.
  static void CollectVisibleEnemyBones(std::vector<TargetBone>& result, const engine::Ref<engine::Camera>& camera,
                                       int32_t localTeam, const battle::IBattleCharacter* viewer);
  /// A point in view with a clear line, or whose line meets the target itself. A null point raises
  /// std::invalid_argument.
  static bool IsAnyPointVisible(const engine::Ref<engine::Camera>& camera, const engine::Ref<engine::Transform>& target,
                                const std::vector<engine::Ref<engine::Transform>>& points);
  /// Reports every unsettled variant in sight, at most once per check interval; a mode other than 1,
  /// or nothing left to check, stops the checks until the next reset.
  static void CheckVariantSightings(const engine::Ref<engine::Camera>& camera, int mode);
  static void ResetVariantSightings() { nextCheck_ = 0; }
  static float GetNextCheckTime() { return nextCheck_; }
  /// The character's team as the battle records it (its spawn record), else its own.
  static int32_t TeamOf(const Character& c);
  /// Whether a sight volume of the running battle hides `to` from the viewer at `from`: false without
  /// a viewer or a battle; the viewer's own zone test when it has one, else any of the battle's zones.
  static bool IsSightBlocked(const battle::IBattleCharacter* viewer, engine::Vector3 from, engine::Vector3 to);

 private:
  static inline float nextCheck_ = 0;
};

}  // namespace kestrel::character
