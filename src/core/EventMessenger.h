#pragma once
// The process-wide publish-subscribe hub: an integer event id maps to one
// callback value of one callback type. Adding, removing or broadcasting with
// another callback type under a bound id is an error. Lobby protocol tags
// (below 10000) and the game's EventIds share the id space. Main thread only.
//
// A broadcast calls the list that was stored when it started: listeners added
// or removed meanwhile take effect from the next broadcast. A broadcast
// allocates nothing.

#include <atomic>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "core/Callback.h"

namespace kestrel {

class MessengerListenerException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class MessengerBroadcastException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class EventMessenger {
 public:
  /// Appends `handler` to the id's list. Raises MessengerListenerException when
  /// the id holds listeners of another callback type, std::invalid_argument for
  /// an empty handler while it holds listeners. An empty handler under a new id
  /// leaves an empty entry.
  template <class... A>
  static void AddListener(int id, const Callback<A...>& handler) {
    Slot& slot = OnListenerAdding(id, typeid(Callback<A...>), handler.empty());
    Callback<A...> combined = Stored<A...>(slot) + handler;
    Store(slot, combined);
  }

  /// Removes the last occurrence of `handler`. An absent or empty id is left
  /// alone silently; another callback type raises MessengerListenerException.
  template <class... A>
  static void RemoveListener(int id, const Callback<A...>& handler) {
    Slot* slot = OnListenerRemoving(id, typeid(Callback<A...>), handler.empty());
    if (!slot) return;
    Callback<A...> rest = Stored<A...>(*slot) - handler;
    Store(*slot, rest);
    OnListenerRemoved(id);
  }

  /// Calls the id's listeners with `args`. The callback types are given
  /// explicitly: Broadcast(id), Broadcast<bool>(id, true), Broadcast<int, int>(id, 1, 2).
  /// An absent id does nothing, or raises MessengerBroadcastException when
  /// `dontRequireListener` is false; another callback type or an empty entry raises it too.
  template <class... A>
  static void Broadcast(int id, const std::type_identity_t<A>&... args, bool dontRequireListener = true) {
    if constexpr (sizeof...(A) == 1 && (std::is_same_v<A, int> && ...)) {
      if (TraceEnabled()) TraceBroadcast(id, args...);
    }
    const Slot* slot = OnBroadcasting(id, dontRequireListener);
    if (!slot) return;
    if (slot->list == nullptr || *slot->type != typeid(Callback<A...>)) throw CreateBroadcastSignatureException(id);
    // The local copy keeps the list alive while listeners change the table.
    const Callback<A...> value = Stored<A...>(*slot);
    value.InvokeHeld(args...);
  }

  /// As Broadcast without a required listener, but a listener that throws
  /// does not stop the others: its error is logged (naming the id) and the
  /// next listener runs. The lobby receive path broadcasts this way.
  template <class... A>
  static void BroadcastToEach(int id, const std::type_identity_t<A>&... args) {
    const Slot* slot = OnBroadcasting(id, true);
    if (!slot) return;
    if (slot->list == nullptr || *slot->type != typeid(Callback<A...>)) throw CreateBroadcastSignatureException(id);
    const Callback<A...> value = Stored<A...>(*slot);
    value.InvokeEachHeld([id](std::exception_ptr error) { ReportListenerError(id, error); }, args...);
  }

  /// Empties the table and runs the cleanup hook (the script bridge forgets its callbacks).
  static void Cleanup();

  /// Filled by a higher layer at start-up; run by every Cleanup.
  static void SetCleanupHook(std::function<void()> hook);

  /// The developer trace (off at start): while on, every Broadcast of one int
  /// argument writes a line with the id and the value before dispatching.
  static bool TraceEnabled() { return trace_.load(std::memory_order_relaxed); }
  static void SetTraceEnabled(bool on) { trace_.store(on, std::memory_order_relaxed); }

  /// Debug dump of the table (verbose builds only).
  static void PrintEventTable();

  /// Whether the id has an entry (possibly empty), and how many callables it holds.
  static bool Contains(int id);
  static size_t ListenerCount(int id);
  static size_t Size();

 private:
  struct Slot {
    const std::type_info* type = nullptr;
    std::shared_ptr<const void> list;  // the callback value's list, type-erased
    size_t count = 0;
  };

  static std::unordered_map<int, Slot>& Table();
  static Slot& OnListenerAdding(int id, const std::type_info& type, bool handlerEmpty);
  static Slot* OnListenerRemoving(int id, const std::type_info& type, bool handlerEmpty);
  static void OnListenerRemoved(int id);
  static const Slot* OnBroadcasting(int id, bool dontRequireListener);
  static MessengerBroadcastException CreateBroadcastSignatureException(int id);
  static void ReportListenerError(int id, std::exception_ptr error);
  static void TraceBroadcast(int id, int value);
  static inline std::atomic<bool> trace_{false};

  template <class... A>
  static Callback<A...> Stored(const Slot& slot) {
    Callback<A...> c;
    c.list_ = std::static_pointer_cast<const std::vector<typename Callback<A...>::Callable>>(slot.list);
    return c;
  }
  template <class... A>
  static void Store(Slot& slot, const Callback<A...>& value) {
    if (value.empty()) {
      slot.list.reset();
      slot.count = 0;
      return;
    }
    slot.type = &typeid(Callback<A...>);
    slot.list = value.list_;
    slot.count = value.size();
  }
};

}  // namespace kestrel
