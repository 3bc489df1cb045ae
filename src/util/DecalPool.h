#pragma once
// The battle's decals on scenery (impact marks): a pool that places them. It
// keeps what it placed, in order, up to its capacity (oldest dropped first).
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::util {

class DecalPool {
 public:
  /// Decal kinds.
  static constexpr uint8_t kHitDecal = 1;

  struct Placement {
    uint8_t Kind = 0;
    int Variant = 0;
    engine::Vector3 Point;
    engine::Quaternion Rotation;
    float Size = 0;
    float Delay = 0;
    float Lifetime = 0;
  };

  explicit DecalPool(size_t capacity = 64) : capacity_(capacity) {}
  /// The battle's pool; null when none is installed.
  static DecalPool* GetInstance() { return Current(); }
  static void Install(DecalPool* pool) { Current() = pool; }

  void Place(uint8_t kind, int variant, engine::Vector3 point, engine::Quaternion rotation, float size, float delay,
             float lifetime) {
    if (capacity_ == 0) return;
    if (placed_.size() == capacity_) placed_.pop_front();
    placed_.push_back({kind, variant, point, rotation, size, delay, lifetime});
  }
  const std::deque<Placement>& Placements() const { return placed_; }

 private:
  static DecalPool*& Current() {
    static DecalPool* pool = nullptr;
    return pool;
  }
  size_t capacity_;
  std::deque<Placement> placed_;
};

}  // namespace kestrel::util
