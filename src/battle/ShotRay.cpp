#include "battle/ShotRay.h"

#include "battle/ObjectOwner.h"
#include "battle/util/HitProbe.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {

void ShotRay::Cast(engine::Vector3 origin, engine::Vector3 direction, float range, int team, const HitCallback& onHit,
                   const DoneCallback& onDone, bool flag) {
  (void)team, (void)flag;
  engine::RaycastHit hit;
  // The shot layers leave out what no shot meets (the indoor floors' volumes); triggers take no shot.
  const int mask = settings::BattleSettings::GetInstance().LayerMasks.ShotLayers;
  if (range > 0 && engine::Physics::Raycast(origin, direction, hit, range, mask, engine::QueryTriggerInteraction::Ignore)) {
    const std::optional<uint8_t> kind = HitProbe::GetSurfaceKind(hit.collider.get());
    if (onHit) onHit(hit, ObjectOwner::FromCollider(hit.collider), kind ? *kind : 0, false);
  }
  if (onDone) onDone();
}

}  // namespace kestrel::battle
