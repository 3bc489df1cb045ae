#pragma once
// What the level saw during the current battle: counted where it happens (the
// barricade slots, the walls, the scene objects' bodies, the local
// character's vaults, rope throws, anchor climbs and window entries), read
// by the host for its summary.
// Reset when a battle starts. Main thread only.

#include <string>

namespace kestrel::battle {

struct LevelActivity {
  int vaults = 0;
  int ropeThrows = 0;
  /// By the throw's kind: from the ground, a roof, indoors, a railing.
  int ropeThrowsOfKind[4] = {0, 0, 0, 0};
  int anchorClimbs = 0;
  int windowEntries = 0;
  int barricadesPlaced = 0;
  int barricadesBroken = 0;
  /// Effects the broken boards played where they stood (live, not a replay's).
  int barricadeBreakEffects = 0;
  int wallHits = 0;
  int wallBlocksBroken = 0;
  /// Ray-culled renderers that a broken wall took out of the culling (shown for good).
  int culledRenderersReleased = 0;
  /// Broken blocks the server's state made stand again.
  int wallBlocksRepaired = 0;
  /// Times a changed wall's mesh was rebuilt by the battle's visibility manager.
  int wallMeshesRebuilt = 0;
  int piecesBroken = 0;
  /// Broken pieces of piece walls shown again (a replay's undo).
  int piecesRestored = 0;
  /// Times a piece wall's combined mesh was rebuilt.
  int pieceWallRebuilds = 0;
  int objectsBroken = 0;
  /// Effects the broken objects' effect sets played.
  int objectEffectsPlayed = 0;
  /// The server's operations on plate slots that reached their views.
  int plateViewOperations = 0;
  int bodyBounces = 0;
  /// Impact marks the body views put on the scenery behind a hit.
  int decalsPlaced = 0;
  int ragdolls = 0;  // bodies handed over to their rag-doll
  int carriedObjects = 0;  // objects a character took to carry
  int carriedLetGo = 0;    // carried objects let go by their holder

  static LevelActivity& Current();
  static void Reset() { Current() = {}; }
  /// "vaults N, rope throws N, anchor climbs N, window entries N, barricades placed N broken N, ..., wall blocks repaired N, wall meshes rebuilt N, ..., decals placed N,
  /// rag-dolls N, carried objects N (let go N), rope throws from the ground N, a roof N, indoors N, a railing N".
  std::string Describe() const;
};

}  // namespace kestrel::battle
