#pragma once
// How bound C++ objects live inside script userdata.
//
// Every bound object is a Box in a full userdata: the class it was pushed as
// and a holder that resolves to the object, or to null once the object is
// gone. Holders: a value owned by the script (constructed from Lua or
// returned by value), a shared_ptr, a borrowed raw pointer, or any weak
// handle type that specialises HandleTraits (the engine's object handles),
// so that a destroyed engine object reads as gone.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace kestrel::script::binding {

/// Process-wide description of a bound class; one per C++ type.
struct ClassInfo {
  std::string name;
  const ClassInfo* parent = nullptr;
  void* (*toParent)(void*) = nullptr;
  void* (*fromParent)(void*) = nullptr;
};

template <class T>
ClassInfo& InfoOf() {
  static ClassInfo info;
  return info;
}

/// True when `cls` is `target` or derives from it.
inline bool IsA(const ClassInfo* cls, const ClassInfo* target) {
  for (; cls; cls = cls->parent)
    if (cls == target) return true;
  return false;
}

/// Converts an object pointer of class `from` to class `to` (an ancestor); null when unrelated.
inline void* UpCast(void* p, const ClassInfo* from, const ClassInfo* to) {
  while (from && from != to) {
    p = from->toParent(p);
    from = from->parent;
  }
  return from ? p : nullptr;
}

/// Customisation point for weak handles: specialise with
///   using Type = T;  static T* Resolve(const H&);   // null once destroyed
template <class H>
struct HandleTraits;

template <class H, class = void>
struct IsHandle : std::false_type {};
template <class H>
struct IsHandle<H, std::void_t<typename HandleTraits<H>::Type>> : std::true_type {};

/// Converts an object pointer of class `from` down to `to` (a descendant the object is known to be).
void* DownCast(void* p, const ClassInfo* from, const ClassInfo* to);

struct Box {
  static constexpr uint64_t kMagic = 0x4B65737472656C42ull;
  uint64_t magic = kMagic;
  /// The class Get() answers as; `declared` is the holder's static class.
  const ClassInfo* cls = nullptr;
  const ClassInfo* declared = nullptr;
  /// The object as class `cls` when the holder can never lose it (set once
  /// the box is finished); calls on such objects skip the holder.
  void* fixed = nullptr;
  /// Values, shared and borrowed pointers keep one address for the box's life.
  bool stable = false;
  Box() = default;
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  virtual ~Box() = default;
  /// The object as class `cls`, or null once it is gone.
  void* Get() const {
    if (fixed) return fixed;
    void* p = Raw();
    return (p && cls != declared) ? DownCast(p, declared, cls) : p;
  }
  /// The shared owner of the object, whatever class the holder was made for;
  /// null when the box does not share ownership.
  virtual std::shared_ptr<const void> Owner() const { return nullptr; }

 protected:
  virtual void* Raw() const = 0;
};

template <class T>
struct ValueBox final : Box {
  template <class... A>
  explicit ValueBox(A&&... a) : value(std::forward<A>(a)...) { stable = true; }
  T value;

 protected:
  void* Raw() const override { return const_cast<T*>(&value); }
};

template <class T>
struct SharedBox final : Box {
  explicit SharedBox(std::shared_ptr<T> p) : ptr(std::move(p)) { stable = true; }
  std::shared_ptr<T> ptr;
  std::shared_ptr<const void> Owner() const override { return ptr; }

 protected:
  void* Raw() const override { return const_cast<std::remove_const_t<T>*>(ptr.get()); }
};

template <class T>
struct PointerBox final : Box {
  explicit PointerBox(T* p) : ptr(p) { stable = true; }
  T* ptr;

 protected:
  void* Raw() const override { return const_cast<std::remove_const_t<T>*>(ptr); }
};

template <class H>
struct HandleBox final : Box {
  explicit HandleBox(H h) : handle(std::move(h)) {}
  H handle;

 protected:
  void* Raw() const override {
    return const_cast<std::remove_const_t<typename HandleTraits<H>::Type>*>(HandleTraits<H>::Resolve(handle));
  }
};

}  // namespace kestrel::script::binding
