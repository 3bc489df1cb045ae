#pragma once
// The keyed status store of one battle object (characters, networked physics
// objects, scene items, props): float values by int key, each with the session
// time of the write that last changed it, and change callbacks by key. Every
// write calls the key's callbacks with the written value, also when nothing
// changed; only a change re-stamps the time (NaN never equals, so it always
// does). Callback lists are pooled and given back once empty. Main thread only.
//
// Keys read by fixed number: 7 and 26 disable (the later change time of the
// two starts the disabling state), 15 reads with default 1 (0 means set), 41
// halves the speed while non-zero.

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include "core/Callback.h"

namespace kestrel::battle {

class StatusBoard {
 public:
  using Listener = Callback<float>;
  static constexpr int kDisabling = 7;
  static constexpr int kUnsetFlag = 15;
  static constexpr int kDisablingB = 26;
  static constexpr int kSlowed = 41;

  struct StatusEntry {
    float Value = 0;
    float ChangeTime = 0;
  };

  StatusBoard();
  ~StatusBoard();
  StatusBoard(const StatusBoard&) = delete;
  StatusBoard& operator=(const StatusBoard&) = delete;

  /// The stored value, or `defaultValue` for a key never written.
  float GetValue(int32_t key, float defaultValue) const;
  /// The session time of the key's last change; 0 for a key never written.
  float GetChangeTime(int32_t key) const;
  /// Stores the value (stamped with the running session's time, 0 outside a
  /// battle) and calls the key's callbacks in order; callbacks added meanwhile
  /// run in the same pass.
  void SetValue(int32_t key, float value);
  /// Adds a callback unless an equal one is registered under the key.
  void AddListener(int32_t key, const Listener& listener);
  /// Removes an equal callback (the last one takes its place).
  void RemoveListener(int32_t key, const Listener& listener);
  int ListenerCount(int32_t key) const;
  /// Drops every value and callback; the lists go back to the pool.
  void Dispose();

 private:
  using List = std::vector<Listener>;
  std::pmr::unsynchronized_pool_resource memory_;  // recycles the maps' nodes
  std::pmr::unordered_map<int32_t, std::unique_ptr<List>> listeners_;
  std::pmr::unordered_map<int32_t, StatusEntry> values_;
};

/// What generic battle code reaches any owner's board through.
class IStatusHolder {
 public:
  virtual ~IStatusHolder() = default;
  virtual void SetValue(int32_t key, float value) = 0;
  virtual float GetValue(int32_t key, float defaultValue) const = 0;
};

}  // namespace kestrel::battle
