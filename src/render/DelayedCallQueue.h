#pragma once
// The time-ordered queue behind the delayed-call service. It knows no clock:
// callers pass due times and the current time on one time base. Add and the
// removal of due entries hold the queue's lock; callbacks run outside it, so a
// callback may add entries. Entries with equal times keep the order added.

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/RingBuffer.h"

namespace kestrel::render {

class DelayedCallEntry {
 public:
  using Callback = std::function<void()>;

  /// The pool's form: pooled, not cancelled.
  DelayedCallEntry() = default;
  /// A handle's form: neither pooled nor cancelled.
  DelayedCallEntry(Callback callback, float due) : Due(due), OnDue(std::move(callback)), Pooled(false) {}

  void Init(Callback callback, float due) {
    OnDue = std::move(callback);
    Due = due;
    Cancelled = false;
    Pooled = true;
  }
  void Reset() {
    OnDue = nullptr;
    Cancelled = false;
  }
  bool IsPooled() const { return Pooled; }
  /// Negative, 0 or positive as this entry is due before, with or after `other`.
  int CompareTo(const DelayedCallEntry& other) const { return Due < other.Due ? -1 : (Due > other.Due ? 1 : 0); }
  std::string ToString() const;

  float Due = 0;
  Callback OnDue;
  /// Set by the holder of a handle; the entry is then skipped when due.
  bool Cancelled = false;
  bool Pooled = true;
};

class DelayedCallQueue {
 public:
  static constexpr float kNone = std::numeric_limits<float>::max();

  DelayedCallQueue() = default;
  ~DelayedCallQueue();
  DelayedCallQueue(const DelayedCallQueue&) = delete;
  DelayedCallQueue& operator=(const DelayedCallQueue&) = delete;

  /// Takes a pooled entry (the queue gives it back to the pool once it ran).
  void Add(std::unique_ptr<DelayedCallEntry> entry);
  /// Keeps a handle's entry alive until it ran.
  void Add(std::shared_ptr<DelayedCallEntry> entry);

  /// Runs every entry due strictly before `now`, in due order, each guarded:
  /// a callback that throws is logged and the rest still run. Returns the time
  /// from `now` to the earliest entry left, as the queue was before the
  /// callbacks ran, or kNone.
  float RunDue(float now);

  int Count() const;
  /// Drops every entry unrun (pooled ones go back to the pool).
  void Clear();

 private:
  struct Node {
    DelayedCallEntry* entry = nullptr;
    std::shared_ptr<DelayedCallEntry> held;  // handles only
  };
  void Insert(Node node);
  static void Finish(Node& node);
  mutable std::mutex mutex_;
  // By due time; equal times keep the order added (a multimap inserts at the
  // end of its equal range), and an insert costs a search, not a shift.
  std::multimap<float, Node> nodes_;
  RingBuffer<Node> due_;  // the due entries of one RunDue; storage reused
};

}  // namespace kestrel::render
