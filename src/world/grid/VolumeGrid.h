#pragma once
// Chooses, at a fixed rate, which trigger volumes test which observers. Volumes
// that do not move are entered into a uniform grid of 4 m cells, so an observer
// that moved is tested only against the volumes whose cells its sample points
// touch, plus the cells of its own previous pass so that a volume sees it
// leave; moving volumes test every observer on every pass. The inside/outside
// test and the enter and exit bookkeeping belong to the volumes.
//
// Observers that are engine objects are held by weak handle: a destroyed one is
// dropped, never visited. Main thread only.

#include <cstddef>
#include <compare>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Singleton.h"
#include "core/SystemGroup.h"
#include "engine/Object.h"
#include "engine/Vector.h"
#include "world/grid/GridMembers.h"

namespace kestrel::world {

struct GridCell {
  int32_t x = 0, y = 0, z = 0;
  bool operator==(const GridCell&) const = default;
  auto operator<=>(const GridCell&) const = default;
};

struct GridCellHash {
  size_t operator()(const GridCell& c) const {
    uint64_t h = static_cast<uint32_t>(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint32_t>(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint32_t>(c.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
  }
};

class VolumeGrid final : public ISystem, public Singleton<VolumeGrid> {
 public:
  static constexpr float kPassInterval = 0.033333335f;
  static constexpr float kCellSize = 4.0f;
  /// A static volume covering more cells than this is tested as a moving one
  /// (a stray point far away must not fill memory with cells).
  static constexpr int64_t kMaxCellsPerVolume = 1 << 16;

  /// The cell of a world point (floor of each coordinate over the cell size);
  /// false for a point that is not finite.
  static bool CellOf(engine::Vector3 point, GridCell& cell);

  static bool IsEnabled() { return enabled_; }
  static void SetEnabled(bool enabled) { enabled_ = enabled; }

  void AddVolume(IGridVolume* volume);
  void RemoveVolume(IGridVolume* volume);
  /// After a change of shape or place.
  void RefreshVolume(IGridVolume* volume);
  /// Registering an observer twice makes it tested twice per pass.
  void AddObserver(IGridObserver* observer);
  /// Drops every listing of the observer and tells each volume to forget it.
  void ForgetObserver(IGridObserver* observer);

  /// Installs the trigger boxes' shape hook (zones on a box follow it).
  void Init() override;
  void Update() override;
  void Release() override;
  /// One pass now, whatever the time.
  void RunPass();

  bool IsRegistered(const IGridVolume* volume) const;
  bool IsDynamic(const IGridVolume* volume) const;
  int ObserverCount() const;
  int VolumeCount() const { return static_cast<int>(registered_.size()); }
  /// The static volumes listed in a cell (null when the cell has no list).
  const std::vector<IGridVolume*>* CellVolumes(const GridCell& cell) const;
  size_t CellCount() const { return cells_.size(); }

 private:
  friend class Singleton<VolumeGrid>;
  VolumeGrid() = default;

  struct ObserverEntry {
    IGridObserver* observer = nullptr;
    /// Set for observers that are engine objects.
    engine::Ref<engine::Object> handle;
    bool isObject = false;
    /// The cells of this observer's points at its last pass.
    std::vector<GridCell> previousCells;
  };

  bool EnterCells(IGridVolume* volume);
  bool Alive(const ObserverEntry& entry) const;
  void TestEach(const std::vector<IGridVolume*>& volumes, IGridObserver* observer);
  void Compact();

  std::unordered_map<GridCell, std::vector<IGridVolume*>, GridCellHash> cells_;
  std::unordered_set<IGridVolume*> registered_;
  std::unordered_set<IGridVolume*> dynamicVolumes_;
  std::vector<ObserverEntry> observers_;
  // Scratch of one observer's step, kept sorted and unique; vectors so that
  // a warm pass allocates nothing.
  std::vector<GridCell> currentCells_;
  std::vector<GridCell> newCells_;
  std::vector<IGridVolume*> candidates_;
  std::vector<IGridVolume*> scratch_;
  float elapsed_ = 0.0f;
  int passDepth_ = 0;
  bool needsCompact_ = false;

  static inline bool enabled_ = true;
};

}  // namespace kestrel::world
