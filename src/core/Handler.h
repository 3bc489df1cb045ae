#pragma once
// The game's callback types with one, two and three arguments, and the
// key-value entry of the int-keyed registries.

#include <utility>

#include "core/Callback.h"

namespace kestrel {

/// A multicast callback: calling it calls every combined target in order.
template <class... A>
using Handler = Callback<A...>;

template <class TKey, class TValue>
class KeyedEntry {
 public:
  TKey Key{};
  TValue Value{};

  /// Back to the zero state (entries are reused by their registries).
  void Clear() {
    Key = TKey{};
    Value = TValue{};
  }
};

}  // namespace kestrel
