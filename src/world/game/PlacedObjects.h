#pragma once
// The scene helper for objects the server places: each listed object is made
// from its physics object row at the pose given and added to the world
// objects, once per id. Main thread only.

#include <cstddef>

namespace kestrel::net {
class BattleMessage1127;
}

namespace kestrel::world {

class PlacedObjects {
 public:
  /// Places every object of the list; an id already in the world is kept, a row
  /// the factory cannot make is logged by it and skipped. Answers how many were made.
  static size_t Place(const net::BattleMessage1127& message);
};

}  // namespace kestrel::world
