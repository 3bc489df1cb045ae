#pragma once
// The battle's zones that block sight and interaction lines while they
// exist: each a pooled collider volume under the packed id of the object that
// made it. A segment is blocked when it reaches through any zone; the whole
// test can be switched off. Main thread only.

#include <map>
#include <memory>

#include "battle/volumes/ColliderVolumes.h"
#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class TriggerZoneEntry {
 public:
  TriggerZoneEntry(ecs::PackedId id, std::unique_ptr<CompositeVolume> volume)
      : id_(id), volume_(std::move(volume)) {}
  ecs::PackedId GetId() const { return id_; }
  /// The segment as a ray of its length through the volume.
  bool Test(engine::Vector3 from, engine::Vector3 to) const;
  void VisitParts() const;
  /// The volume's colliders back to the pool.
  void Dispose();
  const CompositeVolume* GetVolume() const { return volume_.get(); }

 private:
  ecs::PackedId id_;
  std::unique_ptr<CompositeVolume> volume_;
};

/// An object with a zone test of its own (asked before the zones).
class IZoneBlocker {
 public:
  virtual ~IZoneBlocker() = default;
  virtual bool IsInsideOwnZone(engine::Vector3 from, engine::Vector3 to) const = 0;
};

class TriggerZoneSet {
 public:
  TriggerZoneSet() = default;
  TriggerZoneSet(const TriggerZoneSet&) = delete;
  TriggerZoneSet& operator=(const TriggerZoneSet&) = delete;
  ~TriggerZoneSet();

  /// A null entry and an id already held are logged; the first entry stays (the refused one is disposed).
  void Add(std::unique_ptr<TriggerZoneEntry> entry);
  /// Removes and disposes the entry; nothing for an absent id.
  void Remove(ecs::PackedId id);
  /// False without an object or while switched off; the object's own zone test, else any zone.
  bool IsBlocked(const IZoneBlocker* object, engine::Vector3 from, engine::Vector3 to) const;
  /// False while switched off; true at the first zone (in id order) the segment reaches through.
  bool AnyZoneHit(engine::Vector3 from, engine::Vector3 to) const;
  void SetEnabled(bool on) { enabled_ = on; }
  bool IsEnabled() const { return enabled_; }
  size_t Count() const { return zones_.size(); }
  bool Contains(ecs::PackedId id) const { return zones_.count(id) != 0; }
  /// Every entry disposed.
  void Clear();

  /// The zone shape of a zone config: a sphere of the config's first radius
  /// and a flat box (2r, r, 2r) half a radius above it, both from the pool.
  /// Null, with a log, for an unknown config or one without a radius.
  static std::unique_ptr<CompositeVolume> CreateVolume(int32_t configId, engine::Vector3 position,
                                                       engine::Quaternion rotation);

 private:
  std::map<ecs::PackedId, std::unique_ptr<TriggerZoneEntry>> zones_;
  bool enabled_ = true;
};

}  // namespace kestrel::battle
