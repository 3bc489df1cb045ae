/*
 * Makes a melee strike by casting a fan of rays for an enemy and, only when none is struck, a
 * single forward ray for a surface to play impact effects on. A strike needs both a weapon row,
 * which gives the reach, and a melee row, which gives the fan and the effects. The result goes to
 * the battle server whether or not anything was hit. A character hit is written to one static
 * record shared by all sweeps, so it has to be copied before the next one.
 */
#include "character/items/MeleeSweep.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "battle/ObjectOwner.h"
#include "battle/RequestSender.h"
#include "battle/effects/CommonEffectIds.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/manager/SceneEffects.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/util/HitProbe.h"
#include "character/core/Character.h"
#include "character/core/ICharacterView.h"
#include "config/ConfigTables.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/misc_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::RaycastHit;
using engine::Vector3;

/// A row kept while its table stays the loaded one (a reload looks it up again).
template <class Table, class Row>
class KeptRow {
 public:
  // The key counts only when the table has changed, so one instance must be asked for the same key
  // each time; a second key would get the first key's row. A row that was not found is kept as
  // null in the same way.
  const Row* Get(const std::shared_ptr<Table>& table, int32_t key) {
    if (table != table_) {
      table_ = table;
      row_ = table ? table->GetRow(key) : nullptr;
    }
    return row_;
  }

 private:
  // Holding the table keeps the row pointer valid and stops a reloaded table from reusing the old
  // address, which would make the comparison miss the reload.
  std::shared_ptr<Table> table_;
  const Row* row_ = nullptr;
};

KeptRow<config::WeaponTable, config::WeaponRow>& KeptWeapon() {
  static KeptRow<config::WeaponTable, config::WeaponRow> kept;
  return kept;
}
KeptRow<config::ConfigTable91, config::ConfigRow91>& KeptMelee() {
  static KeptRow<config::ConfigTable91, config::ConfigRow91> kept;
  return kept;
}

// Overwritten by each character hit, so a pointer to it is good only until the next one.
net::NetShotHit& HitRecord() {
  static net::NetShotHit record;
  return record;
}

net::NetVector3 ToNet(Vector3 v) { return net::NetVector3{v.x, v.y, v.z}; }

// The spawn info's team takes precedence; the character's own is used only without it.
int TeamOf(const Character& c) {
  const battle::CharacterSpawnInfo* spawn = c.GetSpawnInfo();
  return spawn ? spawn->GetTeamId() : c.GetTeamId();
}

/// The enemy character whose body part the hit struck, or none.
Character* StruckEnemy(const RaycastHit& hit, int attackerTeam, uint8_t& bodyPart) {
  const engine::Ref<engine::GameObject> object = hit.gameObject();
  if (!object || object->layer() != battle::HitProbe::HitTargetLayer()) return nullptr;
  const std::optional<uint8_t> part = battle::HitProbe::GetSurfaceKind(hit.collider.get());
  if (!part) return nullptr;
  auto* target = dynamic_cast<Character*>(battle::ObjectOwner::FromCollider(hit.collider));
  // Teammates are refused here, and so is the attacker's own body, being on the same team.
  if (!target || TeamOf(*target) == attackerTeam) return nullptr;
  ICharacterView* view = target->GetView();
  // The view can refuse a point on the collider as no real hit; a character without a view is
  // accepted. The body part is written only after this last test, so a refused hit leaves it
  // untouched.
  if (view && !view->IsHitPoint(hit.point)) return nullptr;
  bodyPart = *part;
  return target;
}

void FillRecord(net::NetShotHit& r, const RaycastHit& hit, Character& target, uint8_t bodyPart, Vector3 origin,
                Vector3 direction) {
  r.Ray.Field1 = ToNet(origin);
  r.Ray.Field2 = ToNet(direction);
  r.Distance = hit.distance;
  const battle::CharacterSpawnInfo* spawn = target.GetSpawnInfo();
  r.Hit.Field1 = spawn ? spawn->GetCharacterId() : uint8_t{0};
  r.Hit.Field2 = static_cast<int32_t>(bodyPart);
  ICharacterView* view = target.GetView();
  r.Hit.Field3 = static_cast<uint8_t>(view ? view->GetHitPart(hit.collider) : 0);
  const engine::Ref<engine::Transform> at = hit.transform();
  // Point and normal are stored relative to the struck transform, so they still fit the body part
  // after it moves. Without a transform they stay in world space.
  r.Hit.LocalPoint = ToNet(at ? at->InverseTransformPoint(hit.point) : hit.point);
  r.Hit.LocalNormal = ToNet(at ? at->InverseTransformDirection(hit.normal) : hit.normal);
}

battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

}  // namespace

Vector3 MeleeSweep::FanDirection(Quaternion rotation, float offsetDegrees) {
  // The offset turns about the attacker's own up axis because it is applied before the rotation.
  // An offset of 90 turns forward into right, and the rotation then carries that into the world.
  return rotation * (Quaternion::AngleAxis(offsetDegrees, Vector3::up()) * Vector3::forward());
}

int MeleeSweep::Sweep(const net::NetShotHit*& record, const Character& attacker, const config::ConfigRow91& meleeRow,
                      Impact& impact, Vector3 origin, Quaternion rotation, float reach) {
  record = nullptr;
  impact = Impact{};
  const settings::BattleSettings& settings = settings::BattleSettings::GetInstance();
  const float angle = meleeRow.GetSweepAngle();
  // The length of the arc at full reach in steps of 0.1: 90 degrees at a reach of 2 gives about
  // 31.4. It serves only as a gate, as the rays come from the layout below; a zero angle still
  // passes, and only a clearly negative product skips the fan.
  const double n = static_cast<double>(angle) * std::numbers::pi / 180.0 * reach / 0.1;
  if (!(n < -1)) {
    const config::SweepLayout fan = config::SweepOf(meleeRow, reach);
    const int fanMask = settings.LayerMasks.Mask(6);
    const int team = TeamOf(attacker);
    // Each side keeps its own limit, so something close on the left does not shorten the rays on
    // the right.
    float sideReach[2] = {reach, reach};  // left, right
    for (int32_t i = 0; i <= fan.Half; ++i) {
      for (int s = 0; s < 2; ++s) {
        const Vector3 direction = FanDirection(rotation, fan.AngleOf(i, s == 0 ? -1 : 1));
        RaycastHit hit;
        if (!engine::Physics::Raycast(origin, direction, hit, sideReach[s], fanMask,
                                     engine::QueryTriggerInteraction::Ignore)) continue;
        // Whatever was hit, enemy or not, caps the later rays on this side. With a reach of 2 and
        // a wall hit at 1.2, the next ray there is 1.2 long and cannot strike an enemy standing at
        // 1.5.
        sideReach[s] = hit.distance;
        uint8_t bodyPart = 0;
        Character* target = StruckEnemy(hit, team, bodyPart);
        if (!target) continue;
        FillRecord(HitRecord(), hit, *target, bodyPart, origin, direction);
        record = &HitRecord();
        // The first enemy in ray order wins, left before right at each step, even if a later ray
        // would find a nearer one. Leaving here also means that a character hit plays no surface
        // effect.
        return kCharacterHit;
      }
    }
  }

  const int surfaceMask = settings.LayerMasks.Mask(3);
  RaycastHit hit;
  if (!engine::Physics::Raycast(origin, rotation * Vector3::forward(), hit, reach, surfaceMask,
                                   engine::QueryTriggerInteraction::Ignore)) return kMissed;
  const engine::Ref<engine::GameObject> object = hit.gameObject();
  if (!object || (surfaceMask & (1 << object->layer())) == 0) return kMissed;

  battle::ImpactSurface* surface = object->GetComponent<battle::ImpactSurface>().get();
  battle::ImpactSurface::Surface answer;
  // Without a surface component, or when it gives no answer, the code stays at its default and the
  // effect is chosen by that.
  if (surface && surface->TryGetSurface(hit.collider, answer)) impact.surfaceCode = answer.kind;
  const bool firstPerson = attacker.IsViewInFirstMode();
  std::optional<int> layer;
  // A scene without the effects layer keeps the effect on its prefab's own layer.
  if (const int effects = engine::LayerMask::NameToLayer(kEffectLayerName); !firstPerson && effects >= 0) layer = effects;
  impact.rotation = Quaternion::LookRotation(hit.normal);
  // A tagged object gets the common impact effect in addition to the one from the melee row, not
  // instead of it.
  if (object->CompareTag(kImpactTag)) {
    battle::EffectSpawner::PlayConfiguredEffect(battle::CommonEffectIds::ImpactEffect, hit.point, impact.rotation,
                                                layer);
  }
  battle::EffectSpawner::PlayConfiguredEffect(config::SweepEffectId(meleeRow, impact.surfaceCode, firstPerson),
                                              hit.point, impact.rotation, layer);
  impact.point = hit.point;
  return kSurfaceHit;
}

const config::WeaponRow* MeleeSweep::GetWeaponRow() {
  return KeptWeapon().Get(config::ConfigTables::GetWeaponTable(), kAttackId);
}

const config::ConfigRow91* MeleeSweep::GetMeleeRow() {
  return KeptMelee().Get(config::ConfigTables::GetConfigTable91(), kAttackId);
}

void MeleeSweep::Attack(Vector3 origin, Quaternion rotation, const Character& attacker) {
  Strike(kAttackId, GetWeaponRow(), GetMeleeRow(), origin, rotation, attacker);
}

void MeleeSweep::AttackAlternate(Vector3 origin, Quaternion rotation, const Character& attacker) {
  // Looked up directly, because the kept rows hold only the main attack's key. These locals also
  // keep both tables alive while Strike uses the raw row pointers.
  auto weapons = config::ConfigTables::GetWeaponTable();
  auto melee = config::ConfigTables::GetConfigTable91();
  Strike(kAlternateAttackId, weapons ? weapons->GetRow(kAlternateAttackId) : nullptr,
         melee ? melee->GetRow(kAlternateAttackId) : nullptr, origin, rotation, attacker);
}

void MeleeSweep::Strike(int32_t attackId, const config::WeaponRow* weapon, const config::ConfigRow91* melee,
                        Vector3 origin, Quaternion rotation, const Character& attacker) {
  if (!weapon || !melee) {
    Log::Error("MeleeSweep: no " + std::string(!weapon ? "weapon" : "melee") + " row " + std::to_string(attackId) +
               ", the strike is not made");
    return;
  }
  const net::NetShotHit* record = nullptr;
  Impact impact;
  // The reach comes from the weapon row, while the fan and effects come from the melee row.
  const int result = Sweep(record, attacker, *melee, impact, origin, rotation, weapon->GetColumn11());
  if (battle::RequestSender* sender = Sender()) {
    std::optional<net::NetShotHit> hit;
    // The record is set only for a character hit, so it is read only then, and it is copied
    // because the static one will be reused. A surface hit or a miss is sent with no hit at all.
    if (result == kCharacterHit) hit = *record;
    // Message 37 is the melee attack: attack id, origin, forward direction and the optional hit.
    sender->SendMessage37(static_cast<uint32_t>(weapon->GetId()), origin, rotation * Vector3::forward(),
                            std::move(hit));
  }
}

}  // namespace kestrel::character
