#pragma once
// The battle's bullet-hole decals: a fixed set of decal objects made up front
// and recycled oldest first. Each placed hole faces into the surface with a
// random roll, carries its decal tile in a shared property block, may stick to
// the hit object and sits a little further out along the normal the younger it
// is, so overlapping holes do not flicker. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ObjectStack.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Vector.h"
#include "engine/physics/Collider.h"

namespace kestrel::battle {

class BulletHole {
 public:
  /// Loads the decal prefab and makes its own copy of it.
  BulletHole();
  engine::Ref<engine::Collider> surface;
  engine::Ref<engine::GameObject> gameObject;
  engine::Ref<engine::Renderer> renderer;
  engine::Vector3 normal;
  engine::Vector3 worldPosition;
  engine::Vector3 localPosition;
  bool attached = false;
};

class BulletHolePool {
 public:
  static constexpr const char* kDecalPath = "Effects/BulletHole";
  static constexpr const char* kColorProperty = "_TileOffset";
  static constexpr int kTileCount = 12;
  /// How far each younger hole sits out along its normal.
  static constexpr float kLayerStep = 0.0002f;

  /// Makes `count` holes and parks them; their parked scale is (size, size, 1).
  BulletHolePool(int count, float size);
  BulletHolePool(const BulletHolePool&) = delete;
  BulletHolePool& operator=(const BulletHolePool&) = delete;

  /// Places a hole; the oldest is taken back first when all are placed. A
  /// tile outside the table is logged and tile 0 used.
  void Spawn(const engine::Ref<engine::Collider>& surface, uint32_t tile, bool attach, engine::Vector3 position,
             engine::Vector3 normal);
  /// Takes back the holes whose surface is gone, inactive or disabled.
  void Prune();
  void Park(BulletHole* hole);
  /// A parked hole, activated; null when none is parked.
  BulletHole* TakeFree();

  const std::vector<BulletHole*>& GetActive() const { return active_; }
  int GetFreeCount() const { return free_.GetCount(); }
  int GetMaxCount() const { return maxCount_; }
  engine::Vector3 GetParkedScale() const { return parkedScale_; }
  static int ColorPropertyId();
  /// Holes placed by every pool of the process (the run's summary reads it).
  static int GetPlacedTotal() { return placedTotal_; }

 private:
  void Relayer();

  std::vector<BulletHole*> active_;  ///< oldest first; never grows past maxCount
  ObjectStack<BulletHole*> free_;
  int maxCount_ = 0;
  float tileValues_[kTileCount][2] = {};
  engine::MaterialPropertyBlock block_;
  float lastRed_ = 0;
  float lastGreen_ = 0;
  engine::Vector3 parkedScale_;
  std::vector<std::unique_ptr<BulletHole>> holes_;
  static inline int placedTotal_ = 0;
};

}  // namespace kestrel::battle
