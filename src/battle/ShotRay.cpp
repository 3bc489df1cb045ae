#include "battle/ShotRay.h"

#include "battle/ObjectOwner.h"
#include "battle/util/HitProbe.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {

void ShotRay::Cast(engine::Vector3 origin, engine::Vector3 direction, float range, int team, const HitCallback& onHit,
                   const DoneCallback& onDone, bool decal) {
  (void)team;
  const auto done = [&onDone] {
    if (onDone) onDone();
  };
  if (!(range > 0)) {
    done();
    return;
  }
  // The report names the first collider the ray meets, as the server expects; the probe below
  // sorts what the ray meets for the shot's effects.
  engine::RaycastHit hit;
  // The shot layers leave out what no shot meets (the indoor floors' volumes); triggers take no shot.
  const int mask = settings::BattleSettings::GetInstance().LayerMasks.ShotLayers;
  if (engine::Physics::Raycast(origin, direction, hit, range, mask, engine::QueryTriggerInteraction::Ignore)) {
    const std::optional<uint8_t> kind = HitProbe::GetSurfaceKind(hit.collider.get());
    if (onHit) onHit(hit, ObjectOwner::FromCollider(hit.collider), kind ? *kind : 0, false);
  }
  HitProbe::ProbeShot(nullptr, done, decal, origin, direction, range);
}

}  // namespace kestrel::battle
