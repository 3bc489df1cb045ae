#pragma once
// How many timed effects the characters and objects of this process were given and lost (the run's
// summary). Main thread only.

namespace kestrel::battle {

struct BuffCounts {
  int added = 0;
  int updated = 0;
  int removed = 0;
};

const BuffCounts& GetBuffCounts();

}  // namespace kestrel::battle
