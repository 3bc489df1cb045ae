#pragma once
// Questions about a character's body volume: does a standing, crouching or
// lying body fit here, would the body hit something moved along a line, and
// which battle objects stand inside a box. Stateless, on the physics scene of
// the current player. Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/commands/TargetInterfaces.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"

namespace kestrel::world {

class BodyQuery {
 public:
  using Vector3 = engine::Vector3;
  /// The stance capsules are this much thinner, and start this much above the feet.
  static constexpr float kStanceShrink = 0.15f;
  /// The body cast and overlap use this part of the given radius.
  static constexpr float kBodyRadiusFactor = 0.8f;

  /// The set gets each battle object owning a collider in the box once (at most `capacity` colliders are
  /// looked at; the global trigger mode applies); colliders of no battle object are skipped.
  static void CollectObjectsInBox(std::vector<battle::IBattleObject*>& set, int32_t layerMask,
                                  const std::function<bool(battle::IBattleObject*)>& filter, int capacity,
                                  Vector3 center, Vector3 halfExtent, engine::Quaternion rotation);
  /// The body capsule swept from the position to the target hits something (global trigger mode).
  static bool CapsuleCastBody(Vector3 position, Vector3 target, float height, float radius);
  static bool IsBodyOverlapping(Vector3 position, float height, float radius);
  /// Nothing overlaps the capsule made thinner by the stance shrink (triggers ignored).
  static bool IsCapsuleFree(int32_t layerMask, Vector3 point0, Vector3 point1, float radius);
  /// Nothing of the mask overlaps the capsule as given (triggers ignored).
  static bool IsCapsuleEmpty(int32_t layerMask, Vector3 point0, Vector3 point1, float radius);
  static bool HasStandingRoom(Vector3 position, int32_t layerMask, float radius);
  static bool HasCrouchingRoom(Vector3 position, int32_t layerMask, float radius);
  static bool HasProneRoomAhead(const engine::Transform& transform, int32_t layerMask, float radius);
  static bool HasProneRoomBehind(const engine::Transform& transform, int32_t layerMask, float radius);
  /// The room-to-lie checks made so far (ahead and behind), and how many found the room taken.
  struct ProneRoomCounts {
    int checks = 0;
    int blocked = 0;
  };
  static const ProneRoomCounts& GetProneRoomCounts() { return ProneCounts(); }
  /// Attribute 41 of the character (0 when absent) is 0.
  template <class Character>
  static bool IsAttribute41Zero(const Character& character) {
    return character.GetAttribute(41, 0.0f) == 0.0f;
  }

 private:
  static bool HasUprightRoom(Vector3 position, int32_t layerMask, float radius, float height);
  static bool HasProneRoom(const engine::Transform& transform, int32_t layerMask, float radius, float direction);
  static ProneRoomCounts& ProneCounts() {
    static ProneRoomCounts counts;
    return counts;
  }
};

}  // namespace kestrel::world
