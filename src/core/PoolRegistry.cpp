#include "core/PoolRegistry.h"

namespace kestrel::detail {

void PoolRegistry::ClearAll() {
  // Taken out first: a pool's Clear must not see a half-emptied list.
  std::vector<std::unique_ptr<ClearablePool>> pools;
  pools.swap(pools_);
  for (auto& pool : pools) pool->Clear();
}

}  // namespace kestrel::detail
