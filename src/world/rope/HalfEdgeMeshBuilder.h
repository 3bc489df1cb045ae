#pragma once
// The border of a flat collision mesh as closed outlines for a rope wall's
// planar world: triangles become half-edges, edges used by one triangle only
// are the border, and the border edges chain into loops in the triangles'
// winding. Vertices are not welded: triangles are neighbours only when they
// share vertex indices. Points are written as (x, z, y), so the mesh's
// horizontal plane becomes the wall's plane. Twins are found through a map of
// directed edges, so the build is linear in the triangles. Main thread only.

#include "engine/Mesh.h"
#include "world/queries/HalfEdgeMesh.h"
#include "world/rope/RopeWall.h"

namespace kestrel::world {

class HalfEdgeMeshBuilder {
 public:
  /// Replaces the target's outlines with the mesh's border loops.
  static void BuildOutlines(const engine::Mesh& mesh, RopeWallData& target);
  /// Twins when they run between the same two vertices in opposite directions.
  static bool TryLinkTwins(HalfEdge& a, HalfEdge& b);
};

}  // namespace kestrel::world
