/*
 * Gives each pool family its own registry, built on the first call.
 */
#include "core/ListPool.h"

namespace kestrel::detail {

PoolRegistry& ListPoolRegistry() {
  static PoolRegistry registry;
  return registry;
}

PoolRegistry& RecordPoolRegistry() {
  static PoolRegistry registry;
  return registry;
}

}  // namespace kestrel::detail
