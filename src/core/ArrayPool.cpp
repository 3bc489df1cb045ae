/*
 * Holds the registry shared by the array pools and the size rounding for new arrays.
 */
#include "core/ArrayPool.h"

namespace kestrel::detail {

PoolRegistry& ArrayPoolRegistry() {
  static PoolRegistry registry;
  return registry;
}

size_t NextPowerOfTwo(int n) {
  if (n <= 0) return 0;
  size_t value = static_cast<size_t>(n);
  if (value > (size_t{1} << 30)) return value;
  // 5 gives 8, while 8 stays 8.
  size_t power = 1;
  while (power < value) power <<= 1;
  return power;
}

}  // namespace kestrel::detail
