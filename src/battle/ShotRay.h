#pragma once
// One ray of a local shot, cast at once against the scene: the hit callback
// hears the first collider in range (with the battle object that owns it, the
// hit kind of its surface and a flag), the completion callback always runs
// after. The same ray then goes through the shot probe, which starts the
// impact effect where the shot meets the world (with a bullet hole when
// `decal` is set). The team is the shooter's, for casts that pass their own
// side. Main thread only.

#include <functional>

#include "engine/Vector.h"
#include "engine/physics/Physics.h"

namespace kestrel::battle {

class IBattleObject;

class ShotRay {
 public:
  /// (the hit, the object that owns the collider or null, the surface's hit kind or 0, a flag)
  using HitCallback = std::function<void(const engine::RaycastHit& hit, IBattleObject* object, int kind, bool flag)>;
  using DoneCallback = std::function<void()>;
  static void Cast(engine::Vector3 origin, engine::Vector3 direction, float range, int team, const HitCallback& onHit,
                   const DoneCallback& onDone, bool decal);
};

}  // namespace kestrel::battle
