#pragma once
// The engine profiler's memory readings, in bytes. The headless engine has no
// allocator of its own to watch: the host (or a test) sets the figures.

#include <atomic>
#include <cstdint>

namespace kestrel::engine {

class Profiler {
 public:
  static int64_t GetTotalReservedMemory() { return reserved_; }
  static int64_t GetTotalAllocatedMemory() { return allocated_; }
  static int64_t GetTotalUnusedReservedMemory() { return unused_; }
  static int64_t GetManagedHeapSize() { return heapSize_; }
  static int64_t GetManagedHeapUsed() { return heapUsed_; }

  static void SetReadings(int64_t reserved, int64_t allocated, int64_t unused, int64_t heapSize, int64_t heapUsed) {
    reserved_ = reserved;
    allocated_ = allocated;
    unused_ = unused;
    heapSize_ = heapSize;
    heapUsed_ = heapUsed;
  }

 private:
  static inline std::atomic<int64_t> reserved_{0}, allocated_{0}, unused_{0}, heapSize_{0}, heapUsed_{0};
};

}  // namespace kestrel::engine
