#include "core/ListPool.h"

namespace kestrel::detail {

PoolRegistry& ListPoolRegistry() {
  static PoolRegistry registry;
  return registry;
}

}  // namespace kestrel::detail
