#pragma once
// Fixed-length arrays for data that job code reads off the main thread. A
// native array is a handle: copies share one buffer (a job holds a copy of
// what the main thread made), Dispose frees the buffer for every copy. New
// arrays are zero-cleared. With debug checks, using a disposed array (or an
// index outside it) raises instead of touching freed memory; release builds
// index directly.
//
//   NativeArray<float> samples(4, Allocator::Persistent);
//   auto forJob = samples;   // the same buffer
//   samples.Dispose();       // forJob.IsCreated() is false now

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace kestrel::engine {

/// How long the memory is meant to live (recorded; all are plain heap memory here).
enum class Allocator { None = 0, Temp = 2, TempJob = 3, Persistent = 4 };

/// Persistent native buffers not yet freed (neither disposed nor dropped with their last copy),
/// across arrays and lists: what a test compares at its end to find a leak.
class NativeAllocations {
 public:
  static int LivePersistent() { return live_.load(); }

 private:
  template <class>
  friend class NativeArray;
  template <class>
  friend class NativeList;
  template <class>
  friend class NativeHashSet;
  static void Allocated(Allocator a) {
    if (a == Allocator::Persistent) live_.fetch_add(1);
  }
  static void Freed(Allocator a) {
    if (a == Allocator::Persistent) live_.fetch_sub(1);
  }
  static inline std::atomic<int> live_{0};
};

/// Use of a native array after its Dispose (debug checks only).
class NativeArrayDisposedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

template <class T>
class NativeArray {
 public:
  NativeArray() = default;
  /// A zero-cleared buffer of `length` elements; a negative length is taken as 0.
  NativeArray(int length, Allocator allocator) : state_(std::make_shared<State>()) {
    state_->length = length < 0 ? 0 : length;
    state_->data.reset(new T[static_cast<size_t>(state_->length)]());
    state_->allocator = allocator;
    NativeAllocations::Allocated(allocator);
  }

  /// True from construction to Dispose, on every copy.
  bool IsCreated() const { return state_ && state_->data != nullptr; }
  int Length() const { return IsCreated() ? state_->length : 0; }
  Allocator allocator() const { return state_ ? state_->allocator : Allocator::None; }

  T& operator[](int index) const {
#if KESTREL_DEBUG_CHECKS
    Check(index);
#endif
    return state_->data[static_cast<size_t>(index)];
  }
  T* data() const { return IsCreated() ? state_->data.get() : nullptr; }

  /// Frees the buffer for this handle and all its copies; disposing again does nothing.
  void Dispose() {
    if (state_) state_->Free();
  }

 private:
  struct State {
    std::unique_ptr<T[]> data;
    int length = 0;
    Allocator allocator = Allocator::None;
    void Free() {
      if (data) NativeAllocations::Freed(allocator);
      data.reset();
    }
    ~State() { Free(); }
  };
  void Check(int index) const {
    if (!IsCreated()) throw NativeArrayDisposedError("The native array has been disposed or was never created.");
    if (index < 0 || index >= state_->length)
      throw std::out_of_range("Index " + std::to_string(index) + " is outside the native array of " +
                              std::to_string(state_->length) + ".");
  }
  std::shared_ptr<State> state_;
};

}  // namespace kestrel::engine
