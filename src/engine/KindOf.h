#pragma once
// Kind tests that remember their answer per dynamic type. A dynamic_cast
// that misses walks the whole class tree of the object, comparing type
// names as strings on the way; per-frame scans over
// components, graph nodes and equipment ask the same question of the same
// few types again and again. Whether an object is a T depends on its dynamic
// type alone, so the answer is kept per type_info (a few direct-mapped slots
// per T, each one word: races between threads only ever store a right answer).

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace kestrel::engine {

namespace detail {
template <class T>
struct KindSlots {
  static constexpr uintptr_t kSlots = 16;  // the top four bits of the hash pick one
  // A type_info's address with the answer in its lowest bit (type_info objects are word-aligned).
  static inline std::atomic<uintptr_t> slot[kSlots] = {};
};
}  // namespace detail

/// Whether `object` (null: false) is a T, as dynamic_cast would say.
template <class T, class From>
bool IsKind(const From* object) {
  static_assert(std::is_polymorphic_v<From>);
  if (!object) return false;
  const auto key = reinterpret_cast<uintptr_t>(&typeid(*object));
  using Slots = detail::KindSlots<const T>;
  // Multiplicative hashing: type_info objects sit side by side, a few words apart.
  std::atomic<uintptr_t>& slot = Slots::slot[(uint64_t{key} * 0x9E3779B97F4A7C15u) >> 60];
  const uintptr_t seen = slot.load(std::memory_order_relaxed);
  if ((seen & ~uintptr_t{1}) == key) return (seen & 1) != 0;
  const bool is = dynamic_cast<const T*>(object) != nullptr;
  slot.store(key | (is ? 1 : 0), std::memory_order_relaxed);
  return is;
}

/// dynamic_cast<T*>(object), with the misses answered by IsKind.
template <class T, class From>
T* KindCast(From* object) {
  return IsKind<T>(object) ? dynamic_cast<T*>(object) : nullptr;
}
template <class T, class From>
const T* KindCast(const From* object) {
  return IsKind<T>(object) ? dynamic_cast<const T*>(object) : nullptr;
}

}  // namespace kestrel::engine
