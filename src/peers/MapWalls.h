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

  /// A wall segment of the map: its scene id and its blocks' boxes in block order (as its wall
  /// asset's fracture prefab lists them), each standing until a shot breaks it.
  struct Segment {
    int32_t id = 0;
    std::vector<Box> blocks;
    std::vector<bool> standing;
  };
  /// A breakable prop of the map (a surveillance camera) with a box collider: its scene id and box.
  struct Prop {
    int32_t id = 0;
    Box box;
    bool broken = false;
  };
  /// What a shot meets first: a wall, a standing block of a segment, or an intact prop.
  struct Struck {
    enum class Kind { None, Wall, Block, Prop };
    Kind kind = Kind::None;
    float distance = -1;
    size_t index = 0;  ///< the segment or the prop
    size_t block = 0;
  };

  MapWalls() = default;
  explicit MapWalls(std::vector<Box> boxes, std::vector<Slot> slots = {}, std::vector<Segment> segments = {},
                    std::vector<Prop> props = {})
      : boxes_(std::move(boxes)), slots_(std::move(slots)), segments_(std::move(segments)), props_(std::move(props)) {}

  /// Reads the scene file, its walls and its barricade slots; an unreadable or
  /// malformed one leaves neither and says why in error (a peer without walls still plays).
  /// With `resources` (the folder the scene's assets are read from) its wall segments' blocks
  /// are read from their wall assets' fracture prefabs; a segment whose asset cannot be read
  /// is left out and named in error, the rest of the map kept.
  static MapWalls FromSceneFile(const std::string& path, std::string& error, const std::string& resources = {});

  /// Whether the segment from a to b passes through a wall (a wall the
  /// segment only starts or ends inside counts too). Standing blocks and props are walls.
  bool Blocks(const Point3& a, const Point3& b) const;
  /// The distance from origin along the unit direction to the first wall within range, or a negative for none.
  float FirstWall(const Point3& origin, const Point3& direction, float range) const;
  /// The first thing within range along the unit direction; a broken prop counts as a plain wall.
  Struck FirstStruck(const Point3& origin, const Point3& direction, float range) const;
  /// A block of a segment, or a prop, broken by the server's word; indices out of range are ignored.
  void BreakBlock(size_t segment, size_t block);
  void BreakProp(size_t prop);

  const std::vector<Box>& Boxes() const { return boxes_; }
  bool Empty() const { return boxes_.empty(); }
  const std::vector<Slot>& Slots() const { return slots_; }
  const std::vector<Segment>& Segments() const { return segments_; }
  const std::vector<Prop>& Props() const { return props_; }

 private:
  std::vector<Box> boxes_;
  std::vector<Slot> slots_;
  std::vector<Segment> segments_;
  std::vector<Prop> props_;
};

}  // namespace kestrel::peers
