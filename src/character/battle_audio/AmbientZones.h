#pragma once
// Ambient sound zones: boxes in the scene, each with a zone state, start,
// stop and exit events and an ambience value. One AmbientZoneSystem per
// listener picks the zone the listener stands in and plays its ambience on
// the default emitter; it looks at the zones on even frames only and applies
// at most one change a frame. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "core/SystemGroup.h"

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Transform.h"

namespace kestrel::character {

class AmbientZone final : public engine::Behaviour {
 public:
  /// Box size around the object's position.
  engine::Vector3 size{1, 1, 1};
  /// Takes over from any current zone.
  bool priority = false;
  /// While current, only a priority zone takes over.
  bool exclusive = false;
  /// The zone's state of the zone state group.
  uint32_t state = 0;
  uint32_t startEvent = 0;
  /// 0: the ambience is stopped by its playing handle.
  uint32_t stopEvent = 0;
  uint32_t exitEvent = 0;
  float ambience = 0;
  /// Set while the zone is (or was made) the current zone and the listener has not left it.
  bool entered = false;

  engine::Bounds GetBounds() const;
  /// The enabled zones in the order they were enabled.
  static const std::vector<AmbientZone*>& All();

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

class AmbientZoneSystem {
 public:
  /// The zone state group: entry 16 of the sound event id table.
  static constexpr int kZoneGroupEntry = 16;

  /// Zone changes of the process: zones made current, zones the listener left.
  struct Tally {
    int taken = 0;
    int left = 0;
  };

  explicit AmbientZoneSystem(engine::Ref<engine::Transform> listener) : listener_(std::move(listener)) {}
  void Update();
  static const Tally& GetTally() { return tally_; }
  AmbientZone* GetCurrent() const { return current_.get(); }
  /// The ambience value of the zone last applied (0 before any); kept for the
  /// battle, cleared with ResetAmbience when a battle ends.
  static float GetAmbience();
  static void ResetAmbience();
  uint32_t GetActiveStart() const { return activeStart_; }

 private:
  void Apply(AmbientZone& zone);
  static Tally tally_;
  engine::Ref<engine::Transform> listener_;
  engine::Ref<AmbientZone> current_;
  uint32_t activeStart_ = 0;
  uint32_t activeStop_ = 0;
  uint32_t activePlaying_ = 0;
  int appliedFrame_ = -1;
};

/// The battle's ambient zones for the listener object (SoundListenerHolder's),
/// a member of the battle's sound service group. A new listener object gets a
/// fresh zone system; release forgets it and the ambience value.
class ListenerAmbience final : public ISystem, public Singleton<ListenerAmbience> {
 public:
  void Init() override {}
  void Update() override;
  void Release() override;
  AmbientZoneSystem* GetSystem() const { return system_.get(); }

 private:
  friend class Singleton<ListenerAmbience>;
  ListenerAmbience() = default;
  engine::Ref<engine::Transform> listener_;
  std::unique_ptr<AmbientZoneSystem> system_;
};

}  // namespace kestrel::character
