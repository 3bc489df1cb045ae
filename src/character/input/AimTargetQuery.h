#pragma once
// What a ray from the player's aim meets: nothing relevant (0), a character of
// another team (1) or of the player's own team (2). The target kind says what
// was met (1 a character, 0 nothing). Main thread only.

#include "engine/Vector.h"

namespace kestrel::character {

class Character;

class AimTargetQuery {
 public:
  /// The querying character is passed over.
  static int Classify(int teamId, int& targetKind, Character*& target, engine::Vector3& hitPoint,
                      const Character* querying, engine::Vector3 origin, engine::Vector3 direction, float maxDistance);
};

}  // namespace kestrel::character
