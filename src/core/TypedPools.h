#pragma once
// Type-keyed helpers of the framework.
//
// TypeStackPool<TBase>: released objects wait on one stack per run-time type;
// Get<T> hands out a stored T (after its reuse hook) or a new one. This is the
// type-to-stack map, not ListPool's per-type TypePool<T>.
// ServiceRegistry: one object per type; the first registration wins.
// TypedInvoker<T> and CallbackHolder: calls of typed callbacks with untyped
// (std::any) arguments.

#include <any>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Callback.h"
#include "core/CollectionErrors.h"

namespace kestrel {

/// Base of the objects a TypeStackPool hands out.
class TypePooledObject {
 public:
  enum PoolState { kNotPooled = 0, kInUse = 1, kReleased = 2 };
  virtual ~TypePooledObject() = default;
  int GetPoolState() const { return poolState_; }
  void SetPoolState(int state) { poolState_ = state; }
  /// Called when a stored object is handed out again.
  virtual void OnReuse() {}

 private:
  int poolState_ = kNotPooled;
};

template <class TBase>
class TypeStackPool {
 public:
  template <class T>
  static std::unique_ptr<T> Get() {
    auto& stacks = Stacks();
    auto it = stacks.find(std::type_index(typeid(T)));
    if (it != stacks.end() && !it->second.empty()) {
      std::unique_ptr<TBase> obj = std::move(it->second.back());
      it->second.pop_back();
      T* typed = dynamic_cast<T*>(obj.get());
      if (!typed) throw InvalidCastError("TypeStackPool: stored object is not of the asked type");
      (void)obj.release();
      std::unique_ptr<T> out(typed);
      out->OnReuse();
      out->SetPoolState(TypePooledObject::kInUse);
      return out;
    }
    auto out = std::make_unique<T>();
    out->SetPoolState(TypePooledObject::kInUse);
    return out;
  }

  /// Stores the object on the stack of its run-time type; null is ignored.
  static void Release(std::unique_ptr<TBase> obj) {
    if (!obj) return;
    obj->SetPoolState(TypePooledObject::kReleased);
    TBase& ref = *obj;
    Stacks()[std::type_index(typeid(ref))].push_back(std::move(obj));
  }

  template <class T>
  static size_t StoredCount() {
    auto& stacks = Stacks();
    auto it = stacks.find(std::type_index(typeid(T)));
    return it == stacks.end() ? 0 : it->second.size();
  }
  static void Clear() { Stacks().clear(); }

 private:
  static std::unordered_map<std::type_index, std::vector<std::unique_ptr<TBase>>>& Stacks() {
    static std::unordered_map<std::type_index, std::vector<std::unique_ptr<TBase>>> stacks;
    return stacks;
  }
};

class ServiceRegistry {
 public:
  /// Registers the instance under T unless T already has one (which is kept).
  template <class T>
  void Register(std::shared_ptr<T> instance) {
    services_.try_emplace(std::type_index(typeid(T)), std::move(instance));
  }
  /// The instance registered under T, or null.
  template <class T>
  std::shared_ptr<T> Get() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }
  template <class T>
  bool Has() const {
    return services_.count(std::type_index(typeid(T))) != 0;
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
};

/// A callback with one argument of type T.
template <class T>
using TypedCallback = Callback<T>;

template <class T>
class TypedInvoker {
 public:
  TypedInvoker() = default;
  explicit TypedInvoker(Callback<T> callback) : callback_(std::move(callback)) {}
  void SetCallback(Callback<T> callback) { callback_ = std::move(callback); }

  /// Nothing without a callback; an argument that is no T raises InvalidCastError.
  void Invoke(const std::any& argument) const {
    if (callback_.empty()) return;
    const T* value = std::any_cast<T>(&argument);
    if (!value) throw InvalidCastError("TypedInvoker: argument of another type");
    callback_(*value);
  }

 private:
  Callback<T> callback_;
};

class CallbackHolder {
 public:
  template <class T>
  void Store(Callback<T> callback) {
    stored_ = std::move(callback);
  }
  void ClearStored() { stored_.reset(); }

  /// Calls the stored callback; none raises NullReferenceError, one of another
  /// argument type InvalidCastError.
  template <class T>
  void InvokeStored(const T& argument) const {
    if (!stored_.has_value()) throw NullReferenceError("CallbackHolder: no stored callback");
    const Callback<T>* cb = std::any_cast<Callback<T>>(&stored_);
    if (!cb) throw InvalidCastError("CallbackHolder: stored callback takes another argument type");
    if (cb->empty()) throw NullReferenceError("CallbackHolder: no stored callback");
    (*cb)(argument);
  }

 private:
  std::any stored_;
};

}  // namespace kestrel
