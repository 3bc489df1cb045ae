#pragma once
// The two physics probes the client runs for presentation and local
// decisions: the shot probe for every ray of a local shot and the segment
// probe for thrown and placed objects. Colliders on the hit-target layer
// belong to character views and are sorted by their tag into surface kinds;
// every other collider is world geometry. The first world hit (or stopping
// hit) starts the battle manager's impact. Stateless; main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/Vector.h"
#include "engine/physics/Physics.h"

namespace kestrel::battle {

/// The character view side of a hit-target collider (on the collider's object or a parent).
class HitTargetView : public engine::Behaviour {
 public:
  /// Whether a hit at the point counts (the view's own shape test).
  virtual bool HitTest(engine::Vector3 point) const {
    (void)point;
    return accepts;
  }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<HitTargetView>(*this); }
  bool accepts = true;
};

class HitProbe {
 public:
  /// The hit-target tags in the order they are tested, and the kinds they give.
  static constexpr const char* kTags[5] = {"HitHead", "HitBody", "HitLimb", "HitArmor", "HitShield"};
  static constexpr uint8_t kTagKinds[5] = {2, 3, 1, 4, 5};
  static constexpr int kBufferSize = 16;
  static constexpr float kOverlapRadius = 0.001f;

  using ShotHitHandler = std::function<void(HitTargetView* view, const engine::Ref<engine::Collider>& collider,
                                            const engine::RaycastHit& hit, int kind, bool worldSeen)>;
  using SegmentTargetHandler = std::function<bool(HitTargetView* view, const engine::Ref<engine::Collider>& collider,
                                                  const engine::RaycastHit& hit, int kind)>;
  using SegmentWorldHandler = std::function<bool(const engine::RaycastHit& hit)>;
  using IntHandler = std::function<void(int)>;

  /// The collider's surface kind by its tag (1 to 5); none for other tags.
  static std::optional<uint8_t> GetSurfaceKind(const engine::Collider* collider);
  /// Kinds 4 and 5 always take the shot.
  static bool IsStopping(int kind) { return kind == 4 || kind == 5; }
  /// The hit-target layer (the game layers' first entry).
  static int HitTargetLayer();

  /// What the shot probes of the process did (the run's summary reads it).
  struct Tally {
    int shots = 0;    ///< shot probes run
    int impacts = 0;  ///< impact effects they started
  };
  static const Tally& GetTally();

  /// A shot from `origin`: what overlaps the muzzle first (a hit at the
  /// origin facing back), else the ray's hits by distance (16 at most), until
  /// a target takes it. `done` is required and always runs at the end
  /// (std::invalid_argument without it).
  static void ProbeShot(const ShotHitHandler& onTarget, const std::function<void()>& done, bool decal,
                        engine::Vector3 origin, engine::Vector3 direction, float range);
  /// One ray from `from` to `to` (triggers ignored); nothing is cast when they are equal. `done` may be empty.
  static void ProbeSegment(const SegmentTargetHandler& onTarget, const SegmentWorldHandler& onWorld,
                           const std::function<void()>& done, engine::Vector3 from, engine::Vector3 to);
};

}  // namespace kestrel::battle
