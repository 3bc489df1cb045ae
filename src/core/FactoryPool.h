#pragma once
// An object pool over a create function, with optional callbacks when an
// object is handed out and when it comes back. T is a handle (pointer or
// shared pointer). Releasing an object the pool already holds is an error,
// raised after the release callback ran. Not locked.

#include <functional>
#include <stdexcept>
#include <utility>

#include "core/ObjectStack.h"

namespace kestrel {

template <class T>
class FactoryPool {
 public:
  using Create = std::function<T()>;
  using Callback = std::function<void(const T&)>;

  explicit FactoryPool(Create create, Callback onGet = nullptr, Callback onRelease = nullptr)
      : create_(std::move(create)), onGet_(std::move(onGet)), onRelease_(std::move(onRelease)) {
    if (!create_) throw std::invalid_argument("FactoryPool needs a create function");
  }

  T Get() {
    T item = idle_.GetCount() > 0 ? idle_.Pop() : T();
    if (!item) item = create_();
    if (onGet_) onGet_(item);
    return item;
  }

  void Release(T item) {
    if (onRelease_) onRelease_(item);
    if (idle_.Contains(item)) throw std::invalid_argument("FactoryPool: an object was released twice");
    idle_.Push(std::move(item));
  }

  void Clear() {
    if (idle_.GetCount() > 0) idle_.Clear();
  }
  int IdleCount() const { return idle_.GetCount(); }

 private:
  ObjectStack<T> idle_;
  Create create_;
  Callback onGet_;
  Callback onRelease_;
};

}  // namespace kestrel
