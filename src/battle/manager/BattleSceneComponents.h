#pragma once
// The battle scene's own components as scene and prefab files name them: the
// manager with its camera references, the camera rig's root and its named
// screen-effect parts.

namespace kestrel::battle {

/// Registers the types and their fields; the start-up registers once.
void RegisterBattleSceneComponents();

}  // namespace kestrel::battle
