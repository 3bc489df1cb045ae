/*
 * Holds the battle's single set of counters and turns it into one line of text. Callers count
 * directly on the object that Current returns, and Describe only reads it.
 */
#include "battle/util/LevelActivity.h"

namespace kestrel::battle {

LevelActivity& LevelActivity::Current() {
  // Built on first use and kept until the process ends. Reset assigns fresh zeros to this same
  // object, so references taken earlier stay valid.
  static LevelActivity activity;
  return activity;
}

std::string LevelActivity::Describe() const {
  auto n = [](int v) { return std::to_string(v); };
  // The fields are listed by hand, so a new counter shows up only once it is added here. Three
  // placed barricades, one of them broken with its effect, read "barricades placed 3 broken 1
  // (break effects 1)".
  return "vaults " + n(vaults) + ", rope throws " + n(ropeThrows) + ", anchor climbs " + n(anchorClimbs) +
         ", window entries " + n(windowEntries) + ", barricades placed " + n(barricadesPlaced) +
         " broken " + n(barricadesBroken) + " (break effects " + n(barricadeBreakEffects) + "), wall hits " + n(wallHits) + " (blocks broken " + n(wallBlocksBroken) +
         "), wall blocks repaired " + n(wallBlocksRepaired) + ", wall meshes rebuilt " + n(wallMeshesRebuilt) + ", wall pieces broken " + n(piecesBroken) + " (restored " + n(piecesRestored) + ", piece wall meshes rebuilt " + n(pieceWallRebuilds) + "), objects broken " + n(objectsBroken) +
         " (effects played " + n(objectEffectsPlayed) + "), plate slot operations " + n(plateViewOperations) + ", body bounces " +
         n(bodyBounces) + ", decals placed " + n(decalsPlaced) + ", rag-dolls " + n(ragdolls) +
         ", carried objects " + n(carriedObjects) + " (let go " + n(carriedLetGo) + "), rope throws from the ground " +
         n(ropeThrowsOfKind[0]) + ", a roof " + n(ropeThrowsOfKind[1]) + ", indoors " + n(ropeThrowsOfKind[2]) +
         ", a railing " + n(ropeThrowsOfKind[3]) + ", culled renderers released by broken walls " +
         n(culledRenderersReleased);
}

}  // namespace kestrel::battle
