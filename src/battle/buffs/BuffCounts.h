#pragma once
// How many timed effects the characters and objects of this process were given and lost (the run's
// summary). Main thread only.

namespace kestrel::battle {

struct BuffCounts {
  int added = 0;
  int updated = 0;
  int removed = 0;
  /// Effect sounds posted as effects began and ended, motion speed rows taken, the highest screen level.
  int soundsStarted = 0;
  int soundsStopped = 0;
  int motionRows = 0;
  float screenLevel = 1.0f;
};

const BuffCounts& GetBuffCounts();

}  // namespace kestrel::battle
