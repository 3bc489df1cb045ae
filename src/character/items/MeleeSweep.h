#pragma once
// What a melee strike hits. A flat fan of rays ahead of the attacker, one per
// 0.1 m of the swing's arc, is searched from the centre outwards, left then
// right; each side stops at the nearest thing it met, so nothing behind a
// wall is struck. The first enemy body part that accepts the hit wins. With
// none, one ray straight ahead finds the surface, whose impact effects play.
// The strike goes to the battle server with the hit, or without one.
//
// The rows of the usual attack and the hit record are kept between strikes
// (the rows while their tables stay loaded). Main thread only.

#include <cstdint>
#include <memory>

#include "engine/Behaviour.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/data.gen.h"

namespace kestrel::config {
class ConfigRow91;
class ConstantRow;
class WeaponRow;
}  // namespace kestrel::config

namespace kestrel::character {

class Character;

class MeleeSweep : public engine::Behaviour {
 public:
  static constexpr int32_t kAttackId = 20000;
  static constexpr int32_t kAlternateAttackId = 20012;
  static constexpr int32_t kConstantRowId = 21;
  /// Objects with this tag also show the shared impact effect.
  static constexpr const char* kImpactTag = "MeleeImpact";
  /// The layer the effects of a third-person strike play on (first person: the default).
  static constexpr const char* kEffectLayerName = "ThirdPersonEffects";

  enum Result : int { kMissed = 0, kCharacterHit = 1, kSurfaceHit = 2 };

  /// Where a strike that met a surface landed.
  struct Impact {
    engine::Vector3 point;
    engine::Quaternion rotation = engine::Quaternion::identity();
    int32_t surfaceCode = 0;
  };

  /// One strike from `origin` turned by `rotation`, `reach` metres long, with
  /// the melee row's swing angle and effects. `record` is the kept hit record
  /// for a character hit, else null; `impact` is set for a surface hit (and
  /// cleared otherwise).
  static int Sweep(const net::NetShotHit*& record, const Character& attacker, const config::ConfigRow91& meleeRow,
                   Impact& impact, engine::Vector3 origin, engine::Quaternion rotation, float reach);

  /// The usual strike (weapon and melee rows 20000) and the alternate one
  /// (rows 20012, looked up each time); each sends the attack. Without the
  /// rows the strike is logged and nothing is sent.
  static void Attack(engine::Vector3 origin, engine::Quaternion rotation, const Character& attacker);
  static void AttackAlternate(engine::Vector3 origin, engine::Quaternion rotation, const Character& attacker);

  /// The kept rows of the usual strike and constant 21; null while absent.
  static const config::WeaponRow* GetWeaponRow();
  static const config::ConfigRow91* GetMeleeRow();

  /// Forward under `rotation`, first turned `offsetDegrees` about the vertical (negative: to the left).
  static engine::Vector3 FanDirection(engine::Quaternion rotation, float offsetDegrees);

  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<MeleeSweep>(*this); }

 private:
  static void Strike(int32_t attackId, const config::WeaponRow* weapon, const config::ConfigRow91* melee,
                     engine::Vector3 origin, engine::Quaternion rotation, const Character& attacker);
};

}  // namespace kestrel::character
