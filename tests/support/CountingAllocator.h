#pragma once
// Counts every global heap allocation of the binary that includes it, so tests
// and benchmarks can show that a steady state allocates nothing. It replaces
// the global operator new and delete: include it in exactly one source file
// of a binary.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace kestrel::testing {

inline std::atomic<long> gAllocationCount{0};

/// Allocations made so far by this process.
inline long AllocationCount() { return gAllocationCount.load(std::memory_order_relaxed); }

}  // namespace kestrel::testing

// GCC cannot see that these free() calls pair with the malloc() below.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  kestrel::testing::gAllocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
// The non-throwing forms too (std::stable_sort's buffer), so every block is freed where it was made.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  kestrel::testing::gAllocationCount.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
