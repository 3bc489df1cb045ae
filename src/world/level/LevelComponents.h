#pragma once
// The level's components and settings assets by type name, with the fields a
// scene or prefab file sets: barricades, region volumes, breakable walls and
// objects, traversal anchors, mount volumes, interaction points and the rope
// areas with their markers. Idempotent; main thread only.

namespace kestrel::world {

void RegisterLevelComponents();

}  // namespace kestrel::world
