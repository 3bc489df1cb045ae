#pragma once
// Ray casts in a batch on the job threads: command i's first hit goes to
// result i (an empty hit when it finds nothing). The physics world is brought
// up to date when the batch is scheduled; the main thread must leave it, the
// commands and the results alone until the handle completes. The casts of a
// batch run one after another on one job thread, as the world's query
// structures serve one query at a time.

#include "engine/Jobs.h"
#include "engine/NativeArray.h"
#include "engine/Vector.h"
#include "engine/physics/Physics.h"

namespace kestrel::engine {

struct RaycastCommand {
  Vector3 from;
  Vector3 direction{0, 0, 1};
  float distance = 0;
  int layerMask = Physics::DefaultRaycastLayers;
  int maxHits = 1;
};

class RaycastBatch {
 public:
  /// `minCommandsPerJob` is the batch size callers ask for; results and commands must be equally long.
  static JobHandle Schedule(NativeArray<RaycastCommand> commands, NativeArray<RaycastHit> results,
                            int minCommandsPerJob, JobHandle dependsOn = {});
};

}  // namespace kestrel::engine
