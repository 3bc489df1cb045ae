#pragma once
// The game's own physics layers, named once for the process, and the
// collision matrix every physics scene of the battle starts with. Level
// colliders sit on these layers and the battle settings' masks select them.
//
// Layers 8 to 12 are the characters' render and hit layers (settings::GameLayers):
// the other characters' hit zones on 8, the local player's capsule and own body
// on 10, which its own shots leave out; masks of level queries (the level mask)
// leave them out and never meet the asking body.
//
//   RopeMarker (13)   rope markers (moved there when they start)
//   Wall (14)         walls and railings: block bodies, shots and sight
//   IndoorVolume (15) solid boxes of the indoor floors, queried for the floor
//                     of a point; nothing collides with them
//   BoardTrigger (16) the barricade slots' trigger children
//   Blocker (17)      wall blockers that a break switches on
//   Prop (18)         cover and props: block like walls, count as ground
//   Ground (24)       floors, slabs, roofs and stairs (a culling layer's name)
//   AnchorTrigger (26) the traversal anchors' side boxes, the only layer the
//                     local character's sensor hears
//   RouteNode (27)    the route guide's node boxes, which collide with nothing

namespace kestrel::world {

struct GameLayers {
  static constexpr int kRopeMarker = 13;
  static constexpr int kWall = 14;
  static constexpr int kIndoorVolume = 15;
  static constexpr int kBoardTrigger = 16;
  static constexpr int kBlocker = 17;
  static constexpr int kProp = 18;
  static constexpr int kGround = 24;
  static constexpr int kAnchorTrigger = 26;
  static constexpr int kRouteNode = 27;
  static constexpr const char* kRouteNodeName = "RouteNode";

  /// Names the layers (idempotent). Main thread only.
  static void Install();
  /// The current physics scene: indoor volumes and route nodes collide with nothing.
  static void ApplyCollisionMatrix();
  /// The level's solid colliders: walls, props and ground.
  static constexpr int kLevelMask = 1 << kWall | 1 << kProp | 1 << kGround;
};

}  // namespace kestrel::world
