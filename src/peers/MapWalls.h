#pragma once
// What stops a shot on a map, for the battle peer: the box colliders of a
// scene file on the layers that block sight (walls, cover, floors), as boxes
// in world space, and a test whether a segment passes through any of them.
// The server has no physics of its own; the same scene file the client loads
// tells it where the walls stand, so that its players neither see nor hit
// through them.

#include <cstdint>
#include <string>
#include <vector>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

/// The text of a file of at most `most` bytes; false with the reason when it cannot be read or is larger.
bool ReadBoundedText(const std::string& path, size_t most, std::string& text, std::string& error);

class MapWalls {
 public:
  /// The scene layers whose colliders block sight: walls, cover, floors.
  static constexpr int kBlockingLayers[] = {14, 18, 24};

  struct Box {
    Point3 min, max;
    std::string name;
  };
  /// A barricade slot of the map: its scene id and where its opening stands.
  struct Slot {
    int32_t id = 0;
    Point3 position;
  };

  MapWalls() = default;
  explicit MapWalls(std::vector<Box> boxes, std::vector<Slot> slots = {})
      : boxes_(std::move(boxes)), slots_(std::move(slots)) {}

  /// Reads the scene file, its walls and its barricade slots; an unreadable or
  /// malformed one leaves neither and says why in error (a peer without walls still plays).
  static MapWalls FromSceneFile(const std::string& path, std::string& error);

  /// Whether the segment from a to b passes through a wall (a wall the
  /// segment only starts or ends inside counts too).
  bool Blocks(const Point3& a, const Point3& b) const;
  /// The distance from origin along the unit direction to the first wall within range, or a negative for none.
  float FirstWall(const Point3& origin, const Point3& direction, float range) const;

  const std::vector<Box>& Boxes() const { return boxes_; }
  bool Empty() const { return boxes_.empty(); }
  const std::vector<Slot>& Slots() const { return slots_; }

 private:
  std::vector<Box> boxes_;
  std::vector<Slot> slots_;
};

}  // namespace kestrel::peers
