#pragma once
// Growable arrays for job data: a handle like NativeArray (copies share one
// list, Dispose frees it for every copy). The capacity given at creation is
// reserved, so a list filled within it never reallocates; Clear keeps the
// capacity. With debug checks an index outside the length raises. A list
// may grow without setting its new elements (ResizeUninitialized) when the
// caller writes them all before reading.

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/NativeArray.h"

namespace kestrel::engine {

template <class T>
class NativeList {
 public:
  NativeList() = default;
  NativeList(int capacity, Allocator allocator) : state_(std::make_shared<State>()) {
    state_->items.reserve(static_cast<size_t>(capacity < 0 ? 0 : capacity));
    state_->allocator = allocator;
    state_->created = true;
    NativeAllocations::Allocated(allocator);
  }

  bool IsCreated() const { return state_ && state_->created; }
  int Length() const { return IsCreated() ? static_cast<int>(state_->items.size()) : 0; }
  int Capacity() const { return IsCreated() ? static_cast<int>(state_->items.capacity()) : 0; }
  Allocator allocator() const { return state_ ? state_->allocator : Allocator::None; }

  void Add(const T& value) { Items().push_back(value); }
  /// New elements are value-initialised.
  void Resize(int length) { Items().resize(static_cast<size_t>(length < 0 ? 0 : length), T()); }
  /// New elements are left as they come (default-initialised: unset for plain values).
  void ResizeUninitialized(int length) { Items().resize(static_cast<size_t>(length < 0 ? 0 : length)); }
  void Clear() { Items().clear(); }

  T& operator[](int index) const {
#if KESTREL_DEBUG_CHECKS
    if (index < 0 || index >= Length())
      throw std::out_of_range("Index " + std::to_string(index) + " is outside the native list of " +
                              std::to_string(Length()) + ".");
#endif
    return state_->items[static_cast<size_t>(index)];
  }
  T* data() const { return IsCreated() ? state_->items.data() : nullptr; }

  /// Frees the list for this handle and all its copies; disposing again does nothing.
  void Dispose() {
    if (state_) state_->Free();
  }

 private:
  /// Default-initialises where the vector would value-initialise, so a plain resize leaves values unset.
  template <class U>
  struct DefaultInit : std::allocator<U> {
    template <class V>
    struct rebind {
      using other = DefaultInit<V>;
    };
    DefaultInit() = default;
    template <class V>
    DefaultInit(const DefaultInit<V>&) {}
    template <class V>
    void construct(V* p) {
      ::new (static_cast<void*>(p)) V;
    }
    template <class V, class... A>
    void construct(V* p, A&&... args) {
      ::new (static_cast<void*>(p)) V(std::forward<A>(args)...);
    }
  };
  using Items_ = std::vector<T, DefaultInit<T>>;
  struct State {
    Items_ items;
    Allocator allocator = Allocator::None;
    bool created = false;
    void Free() {
      if (created) NativeAllocations::Freed(allocator);
      items = Items_();
      created = false;
    }
    ~State() { Free(); }
  };
  Items_& Items() const {
    if (!IsCreated()) throw NativeArrayDisposedError("The native list has been disposed or was never created.");
    return state_->items;
  }
  std::shared_ptr<State> state_;
};

}  // namespace kestrel::engine
