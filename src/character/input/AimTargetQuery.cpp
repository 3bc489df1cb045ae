#include "character/input/AimTargetQuery.h"

#include "battle/ObjectOwner.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "engine/physics/Physics.h"

namespace kestrel::character {

int AimTargetQuery::Classify(int teamId, int& targetKind, Character*& target, engine::Vector3& hitPoint,
                             const Character* querying, engine::Vector3 origin, engine::Vector3 direction,
                             float maxDistance) {
  targetKind = 0;
  target = nullptr;
  hitPoint = {};
  engine::RaycastHit hit;
  if (maxDistance <= 0 || !engine::Physics::Raycast(origin, direction, hit, maxDistance)) return 0;
  hitPoint = hit.point;
  auto* c = dynamic_cast<Character*>(battle::ObjectOwner::FromCollider(hit.collider));
  if (!c || c == querying) return 0;
  targetKind = 1;
  target = c;
  const battle::CharacterSpawnInfo* spawn = c->GetSpawnInfo();
  const int team = spawn ? spawn->GetTeamId() : c->GetTeamId();
  return team == teamId ? 2 : 1;
}

}  // namespace kestrel::character
