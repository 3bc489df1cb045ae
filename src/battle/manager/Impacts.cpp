// The battle manager's hit presentation: surface impacts of bullets and thrown
// objects (effect by surface kind, bullet hole, impact sound with its surface
// switch), indexed impacts, body hits and the shot tracer with its fade.

#include <memory>
#include <stdexcept>
#include <string>

#include "battle/BattleManager.h"
#include "battle/audio/BattleAudio.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/manager/BulletHolePool.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "engine/Enumerator.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "settings/BattleSettings.h"
#include "settings/SceneSettings.h"

namespace kestrel::battle {

namespace {
// Bullet and body impacts sound through the first slot; thrown-object and indexed impacts use the
// second.
constexpr int kImpactSlot = 1;
constexpr int kProjectileSlot = 2;

// Surface switch states by name.
constexpr int B1 = 1, B3 = 3, B5 = 5, B7 = 7, B9 = 9, B11 = 11;
// These numbers are indices, not switch states themselves: A picks from kProjectileStates and B
// from kImpactStates.
constexpr int A1 = 1, A2 = 2, A3 = 3, A4 = 4;

/// One row of the surface table: the effect entry for bullets and for thrown
/// objects (-1 keeps the default), the base of the hole kind (-1 keeps the
/// default range), the two switch states.
struct SurfaceRow {
  int bulletEntry;
  int projectileEntry;
  int holeBase;
  int stateB;
  int stateA;
};

// Looks up the row of a surface kind. Kind 10, for example, plays entry 7 for a bullet and 8 for a
// thrown object. A kind without a row gives nullopt, and the caller then keeps its default effect
// and switch states.
std::optional<SurfaceRow> RowOf(int kind) {
  switch (kind) {
    case 1: return SurfaceRow{13, 13, 6, B3, A2};
    case 2: return SurfaceRow{25, 25, 6, B3, A2};
    case 3: return SurfaceRow{24, 24, 4, B7, A4};
    case 4: return SurfaceRow{26, 26, 0, B11, A4};
    case 6:
    case 23: return SurfaceRow{0, 1, 2, B11, A4};
    case 7: return SurfaceRow{2, 2, 2, B11, A4};
    case 8: return SurfaceRow{4, 4, 2, B11, A4};
    case 9: return SurfaceRow{5, 5, 2, B11, A4};
    case 10: return SurfaceRow{7, 8, 2, B11, A4};
    case 11: return SurfaceRow{9, 9, 2, B11, A4};
    case 12: return SurfaceRow{11, 12, 6, B11, A4};
    case 13:
    case 14: return SurfaceRow{15, 15, 2, B11, A4};
    case 16: return SurfaceRow{23, 23, 6, B3, A4};
    case 17: return SurfaceRow{27, 27, 8, B11, A4};
    case 20:
    case 21:
    case 22: return SurfaceRow{19, 19, 10, B5, A1};
    case 24: return SurfaceRow{5, 6, 2, B11, A4};
    case 25: return SurfaceRow{9, 10, 2, B11, A4};
    case 26: return SurfaceRow{13, 21, 6, B3, A2};
    case 30: return SurfaceRow{24, 24, 4, B9, A4};
    default: return std::nullopt;
  }
}

// Null without scene settings, so callers test the result before reading any effect list or tracer
// value.
const settings::SceneEffects* Effects() {
  const settings::SceneSettings* scene = settings::SceneSettings::GetInstance();
  return scene ? &scene->Effects : nullptr;
}

engine::Quaternion Facing(engine::Vector3 normal) { return engine::Quaternion::LookRotation(normal); }

void SwitchOn(const EmitterRef& emitter, uint32_t group, uint32_t state) {
  BattleAudio::SetSwitch(static_cast<int32_t>(group), static_cast<int32_t>(state), emitter);
}

/// The tracer's fade: in over the first fade-in seconds, out over the last fade-out seconds.
class TracerFade final : public engine::IEnumerator {
 public:
  TracerFade(engine::Ref<engine::LineRenderer> line, float duration) : line_(line), remaining_(duration) {}
  // Each step counts the remaining time down and writes the matching fade value to the line. The
  // first step only sets up and takes no time off, so the fade starts from the full duration. It
  // ends when the time runs out or the line is gone.
  bool MoveNext() override {
    if (state_ == 0) {
      state_ = 1;
      block_ = ListPool::Get<engine::MaterialPropertyBlock>();
      // Starts from the properties the line already has, so that writing the block back changes
      // only the fade value.
      if (engine::LineRenderer* line = line_.get()) line->GetPropertyBlock(*block_);
      const settings::SceneEffects* fx = Effects();
      fadeIn_ = fx ? fx->TracerFadeIn : 0;
      fadeOut_ = fx ? fx->TracerFadeOut : 0;
      fadeInEnd_ = remaining_ - fadeIn_;
    } else {
      remaining_ -= engine::Time::deltaTime();
    }
    engine::LineRenderer* line = line_.get();
    if (remaining_ > 0 && line) {
      // With a duration of 1, a fade-in of 0.2 and a fade-out of 0.3, fadeInEnd_ is 0.8: at 0.9
      // remaining the value is 0.5, and at 0.15 it is 0.5 again on the way out. Between the two
      // windows the block keeps its last value. Should they overlap, the fade-in is tested first
      // and wins.
      if (remaining_ > fadeInEnd_) {
        block_->SetFloat(BattleManager::FadePropertyId(), fadeIn_ > 0 ? 1 - (remaining_ - fadeInEnd_) / fadeIn_ : 1);
      } else if (remaining_ <= fadeOut_) {
        block_->SetFloat(BattleManager::FadePropertyId(), fadeOut_ > 0 ? remaining_ / fadeOut_ : 0);
      }
      line->SetPropertyBlock(*block_);
      return true;
    }
    // The block is borrowed from the pool, so it is cleared before going back and the next user
    // does not inherit the tracer's values.
    if (block_) {
      block_->Clear();
      ListPool::Release(std::move(block_));
    }
    return false;
  }
  const engine::YieldValue& Current() const override { return current_; }
  void Reset() override { throw engine::NotSupportedError("a tracer fade cannot restart"); }

 private:
  engine::Ref<engine::LineRenderer> line_;
  float remaining_;
  std::unique_ptr<engine::MaterialPropertyBlock> block_;
  float fadeInEnd_ = 0, fadeOut_ = 0, fadeIn_ = 0;
  int state_ = 0;
  engine::YieldValue current_;
};
}  // namespace

// Shared path of bullet and thrown-object impacts; variant 1 means thrown, other values are
// treated as bullets. It starts from defaults, lets the surface component replace them, then plays
// the effect, places the hole and starts the sound. The choice made is kept in lastImpact_.
void BattleManager::PlaySurfaceImpact(engine::GameObject* hitObject, const engine::Ref<engine::Collider>& collider,
                                      int variant, bool placeHole, engine::Vector3 position, engine::Vector3 normal) {
  ImpactChoice c;
  c.path = kDefaultImpactEffect;
  c.duration = 1.0f;
  // The upper bound is exclusive, so this picks tile 2 or 3. The same holds for the ranges below;
  // the highest base in the table, 10, gives 10 or 11, the last of the twelve tiles.
  c.holeKind = engine::Random::Range(2, 4);
  int stateB = B11, stateA = A4;
  bool allowDecal = false, attachDecal = false;
  ImpactSurface* surface = hitObject ? hitObject->GetComponent<ImpactSurface>().get() : nullptr;
  ImpactSurface::Surface answer;
  if (surface && surface->TryGetSurface(collider, answer)) {
    c.surfaceKind = answer.kind;
    allowDecal = answer.allowDecal;
    attachDecal = answer.attachDecal;
    // Kinds 0 and 29 have no row in the table, so they change only the hole tile and keep the
    // default effect and sound.
    if (answer.kind == 0) c.holeKind = engine::Random::Range(6, 8);
    if (answer.kind == 29) c.holeKind = engine::Random::Range(0, 2);
    if (std::optional<SurfaceRow> row = RowOf(answer.kind)) {
      c.holeKind = engine::Random::Range(row->holeBase, row->holeBase + 2);
      stateB = row->stateB;
      stateA = row->stateA;
      const int entry = variant == 1 ? row->projectileEntry : row->bulletEntry;
      const settings::SceneEffects* fx = Effects();
      // Only the upper end needs a test because no row holds a negative entry. When the settings
      // list is too short, the default effect plays, but the hole tile and switch states of the
      // row still apply.
      if (fx && entry < static_cast<int>(fx->ImpactEffects.size())) {
        c.path = fx->ImpactEffects[entry].Path;
        c.duration = fx->ImpactEffects[entry].Duration;
      } else {
        Log::ErrorFormat("BattleManager: no impact effect {0} for surface {1}; the default plays", entry, answer.kind);
      }
    }
  }
  c.stateB = kImpactStates[stateB];
  c.stateA = kProjectileStates[stateA];
  if (!c.path.empty()) EffectSpawner::PlayEffect(c.path, std::nullopt, true, position, Facing(normal), c.duration);
  // Moved before the bullet sound below, which reads its position back from the anchor.
  if (impactAnchor_) impactAnchor_->transform()->SetPosition(position);
  // Thrown objects stop here: they sound at the hit point itself and leave no bullet hole.
  if (variant == 1) {
    lastImpact_ = c;
    SwitchOn(BattleAudio::PlayAt(kProjectileSlot, kProjectileImpactEvent, position), kProjectileSwitchGroup, c.stateA);
    return;
  }
  // A surface component has the last word: if it gives no answer for this collider, allowDecal is
  // still false and no hole is made. An object without the component takes the caller's wish as it
  // is.
  c.hole = surface ? placeHole && allowDecal : placeHole;
  if (c.hole && bulletHoles_) {
    // Lifted slightly off the surface so the decal does not lie in the same plane; the normal is
    // normalized here so the lift does not depend on its length.
    bulletHoles_->Spawn(collider, static_cast<uint32_t>(c.holeKind), surface != nullptr && attachDecal,
                        position + normal.normalized() * 0.001f, normal);
  }
  lastImpact_ = c;
  const engine::Vector3 at = impactAnchor_ ? impactAnchor_->transform()->position() : position;
  SwitchOn(BattleAudio::PlayAt(kImpactSlot, kImpactEvent, at), kImpactSwitchGroup, c.stateB);
}

void BattleManager::PlayProjectileImpact(engine::GameObject* hitObject, const engine::Ref<engine::Collider>& collider,
                                         engine::Vector3 position, engine::Vector3 normal) {
  PlaySurfaceImpact(hitObject, collider, 1, false, position, normal);
}

void BattleManager::PlayImpact(engine::GameObject* hitObject, const engine::Ref<engine::Collider>& collider,
                               engine::Vector3 position, engine::Vector3 normal) {
  PlaySurfaceImpact(hitObject, collider, 0, false, position, normal);
}

void BattleManager::PlayBulletImpact(const engine::Ref<engine::Collider>& collider, bool placeHole,
                                     engine::Vector3 position, engine::Vector3 normal) {
  engine::Collider* c = collider.get();
  // The hit object is taken from the collider, so a missing one cannot be handled by defaults as
  // in PlayImpact, which accepts a null object.
  if (!c) throw std::invalid_argument("BattleManager: a bullet impact without a collider");
  PlaySurfaceImpact(c->gameObject().get(), collider, 0, placeHole, position, normal);
}

// Picks the effect from the object's SurfaceKindMarker, not from the ImpactSurface used above.
// Without a marker, or with a kind not listed, the default effect plays for 3 seconds and there is
// no sound.
void BattleManager::PlayProjectileHit(engine::GameObject* hitObject, engine::Vector3 position, engine::Vector3 normal) {
  std::string path = kDefaultProjectileHitEffect;
  float duration = 3.0f;
  const SurfaceKindMarker* marker = hitObject ? hitObject->GetComponent<SurfaceKindMarker>().get() : nullptr;
  int entry = -1, state = 0;
  switch (marker ? marker->surfaceKind : -1) {
    case 1: entry = 7, state = A2; break;
    case 6:
    case 9: entry = 8, state = A3; break;
    case 23:
    case 24:
    case 25: entry = 9, state = A3; break;
    case 26: entry = 10, state = A2; break;
    default: break;
  }
  // A kind that is listed still sounds when its effect entry is missing from the settings; kind
  // 24, for example, asks for entry 9 and state A3.
  if (entry >= 0) {
    const settings::SceneEffects* fx = Effects();
    if (fx && entry < static_cast<int>(fx->ProjectileHitEffects.size())) {
      path = fx->ProjectileHitEffects[entry].Path;
      duration = fx->ProjectileHitEffects[entry].Duration;
    } else {
      Log::ErrorFormat("BattleManager: no projectile hit effect {0}; the default plays", entry);
    }
    SwitchOn(BattleAudio::PlayAt(kProjectileSlot, kProjectileImpactEvent, position), kProjectileSwitchGroup,
             kProjectileStates[state]);
  }
  if (!path.empty()) EffectSpawner::PlayEffect(path, std::nullopt, true, position, Facing(normal), duration);
}

void BattleManager::PlayIndexedImpact(int index, engine::Vector3 position, engine::Vector3 normal) {
  const settings::SceneEffects* fx = Effects();
  // An index outside the list is ignored without a log entry, and neither effect nor sound plays.
  if (!fx || index < 0 || index >= static_cast<int>(fx->IndexedImpactEffects.size())) return;
  const settings::ImpactEffectEntry& e = fx->IndexedImpactEffects[index];
  engine::Ref<engine::GameObject> effect =
      EffectSpawner::SpawnEffect(e.Path, nullptr, std::nullopt, true, position, Facing(normal), e.Duration);
  // Entries marked Turn are spun half a turn about the vertical axis after they were aimed along
  // the normal.
  if (e.Turn && effect) effect->transform()->Rotate(engine::Vector3(0, 180, 0));
  const EmitterRef emitter = BattleAudio::PlayAt(kProjectileSlot, kProjectileImpactEvent, position);
  switch (index) {
    case 8: case 17: case 18: case 19: case 21: case 22: case 23: case 27: case 28: case 30:
      SwitchOn(emitter, kProjectileSwitchGroup, kProjectileStates[A4]);
      break;
    // These indices play the event twice on one emitter: state A4 is set before the second play
    // and A2 after it, so the order of the three calls matters.
    case 20: case 24: case 26: case 31: case 32:
      SwitchOn(emitter, kProjectileSwitchGroup, kProjectileStates[A4]);
      BattleAudio::Play(kProjectileImpactEvent, emitter);
      SwitchOn(emitter, kProjectileSwitchGroup, kProjectileStates[A2]);
      break;
    default: SwitchOn(emitter, kProjectileSwitchGroup, kProjectileStates[A2]); break;
  }
}

void BattleManager::PlayBodyHit(engine::Vector3 position, engine::Vector3 normal) {
  const auto& fx = settings::BattleSettings::GetInstance().EffectSettings;
  // The effect is optional, but the hit sound plays either way.
  if (!fx.BodyHitEffect.empty())
    EffectSpawner::PlayEffect(fx.BodyHitEffect, std::nullopt, true, position, Facing(normal), fx.BodyHitDuration);
  SwitchOn(BattleAudio::PlayAt(kImpactSlot, kImpactEvent, position), kImpactSwitchGroup, kImpactStates[B1]);
}

// Spawns the first entry of the list only, without a sound, and hands the object back to the
// caller; null when the list is empty.
engine::Ref<engine::GameObject> BattleManager::PlayBodyHitListEffect(engine::Vector3 position, engine::Vector3 normal) {
  const auto& list = settings::BattleSettings::GetInstance().EffectSettings.BodyHitEffects;
  if (list.empty()) {
    Log::Error("BattleManager: no body-hit list effect to play");
    return nullptr;
  }
  return EffectSpawner::SpawnEffect(list[0].Path, nullptr, std::nullopt, true, position, Facing(normal),
                                    list[0].Duration);
}

// False means the shot was too short or there are no scene settings. True does not promise a
// visible line: it is also returned when the spawned effect has no line renderer.
bool BattleManager::DrawTracer(engine::Behaviour* host, engine::Vector3 start, engine::Vector3 end) {
  const settings::SceneEffects* fx = Effects();
  const float keep = fx ? fx->TracerMinLength : 0;
  // The line needs room for a piece of length keep at each end. With keep at 2, a shot of 3 is
  // refused, while one of 10 gets points at 0, 2, 8 and 10 along its way. Below twice that length
  // the two inner points would cross.
  if (engine::Vector3::Distance(start, end) < 2 * keep || !fx) return false;
  engine::Ref<engine::GameObject> tracer = EffectSpawner::SpawnEffect(
      fx->TracerEffect, nullptr, std::nullopt, true, engine::Vector3(), engine::Quaternion::identity(), fx->TracerDuration);
  engine::Ref<engine::LineRenderer> line = tracer ? tracer->GetComponent<engine::LineRenderer>() : nullptr;
  if (!line) return true;
  lastTracer_ = line;
  line->SetPositionCount(4);
  line->SetPosition(0, start);
  line->SetPosition(1, engine::Vector3::MoveTowards(start, end, keep));
  line->SetPosition(2, engine::Vector3::MoveTowards(end, start, keep));
  line->SetPosition(3, end);
  // The fade runs for the same duration the effect was spawned with. Without a host the line is
  // still drawn, but nothing fades it.
  if (host) host->StartCoroutine(std::make_shared<TracerFade>(line, fx->TracerDuration));
  return true;
}

}  // namespace kestrel::battle
