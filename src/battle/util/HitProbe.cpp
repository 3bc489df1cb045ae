/*
 * Casts shots and segments into the scene and sorts what they meet into character targets and
 * world geometry. ProbeShot feeds muzzle overlaps, then sorted ray hits, to HandleShotCollider,
 * with one ShotState carrying what the shot has met so far. World geometry does not end the walk:
 * it is noted and passed to the target handler as worldSeen. ProbeSegment looks at a single hit
 * and keeps no such state. Both call done last, after any handler.
 */
#include "battle/util/HitProbe.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "battle/BattleManager.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "settings/BattleSettings.h"
#include "settings/GameLayers.h"

namespace kestrel::battle {

namespace {
HitProbe::Tally& ProbeTally() {
  static HitProbe::Tally tally;
  return tally;
}

// A shot passes through trigger volumes (doorway triggers, indoor floor boxes): only solid colliders stop it.
constexpr auto kShotTriggers = engine::QueryTriggerInteraction::Ignore;
using engine::Collider;
using engine::RaycastHit;
using engine::Ref;

/// The per-call flags of a shot.
struct ShotState {
  bool decal = false;
  bool reported = false;
  bool worldSeen = false;
  bool stopped = false;
};

HitTargetView* ViewOf(const Collider& collider) {
  engine::GameObject* object = collider.gameObject().get();
  return object ? object->GetComponentInParent<HitTargetView>().get() : nullptr;
}

void Report(ShotState& s, const Ref<Collider>& collider, const RaycastHit& hit) {
  // At most one impact for each shot. The flag and the tally change only once a battle manager
  // exists, so a shot without one counts no impact.
  if (s.reported) return;
  BattleManager* manager = BattleManager::GetInstance();
  if (!manager) return;
  s.reported = true;
  ++ProbeTally().impacts;
  manager->PlayBulletImpact(collider, s.decal, hit.point, hit.normal);
}

/// True when the collider took the shot.
bool HandleShotCollider(ShotState& s, const HitProbe::ShotHitHandler& onTarget, const RaycastHit& hit,
                        const Ref<Collider>& collider) {
  const Collider* c = collider.get();
  if (!c) return false;
  engine::GameObject* object = c->gameObject().get();
  if (object && object->layer() == HitProbe::HitTargetLayer()) {
    const std::optional<uint8_t> kind = HitProbe::GetSurfaceKind(c);
    // A collider on the hit-target layer with none of the known tags is passed over; it does not
    // count as world either.
    if (!kind) return false;
    const bool stopping = HitProbe::IsStopping(*kind);
    if (stopping) Report(s, collider, hit);
    HitTargetView* view = ViewOf(*c);
    if (!view) {
      Log::Error("HitProbe: a hit-target collider without a character view is ignored");
      return false;
    }
    // Kinds 4 and 5 skip the view's shape test. For the other kinds a miss lets the shot go on to
    // the next collider.
    if (!stopping && !view->HitTest(hit.point)) return false;
    s.stopped = true;
    if (onTarget) onTarget(view, collider, hit, *kind, s.worldSeen);
    return true;
  }
  // Only the first world collider matters. With a wall at 3 and a body at 5, the wall starts the
  // impact, then the body's handler gets worldSeen true.
  if (s.worldSeen) return false;
  s.worldSeen = true;
  Report(s, collider, hit);
  return false;
}
}  // namespace

std::optional<uint8_t> HitProbe::GetSurfaceKind(const engine::Collider* collider) {
  engine::GameObject* object = collider ? collider->gameObject().get() : nullptr;
  if (!object) return std::nullopt;
  for (int i = 0; i < 5; ++i) {
    // The two arrays run in parallel: a match at index 2 gives kind 1, while indexes 3 and 4 give
    // the stopping kinds 4 and 5.
    if (object->CompareTag(kTags[i])) return kTagKinds[i];
  }
  return std::nullopt;
}

const HitProbe::Tally& HitProbe::GetTally() { return ProbeTally(); }

int HitProbe::HitTargetLayer() { return settings::GameLayers::Get(0); }

void HitProbe::ProbeShot(const ShotHitHandler& onTarget, const std::function<void()>& done, bool decal,
                         engine::Vector3 origin, engine::Vector3 direction, float range) {
  // Checked before the tally, so a refused call is not counted as a shot.
  if (!done) throw std::invalid_argument("HitProbe: a shot probe needs its done callback");
  const int mask = settings::BattleSettings::GetInstance().LayerMasks.ShotLayers;
  ++ProbeTally().shots;
  ShotState s;
  s.decal = decal;
  std::array<Ref<Collider>, kBufferSize> colliders;
  const int overlapping = engine::Physics::OverlapSphereNonAlloc(origin, kOverlapRadius, colliders, mask, kShotTriggers);
  if (overlapping > 0) {
    RaycastHit atMuzzle;
    atMuzzle.point = origin;
    atMuzzle.normal = -direction;
    atMuzzle.distance = 0;
    // An overlapping world collider does not set stopped, so the ray below is still cast, with
    // worldSeen already true.
    for (int i = 0; i < overlapping && !s.stopped; ++i) {
      atMuzzle.collider = colliders[static_cast<size_t>(i)];
      HandleShotCollider(s, onTarget, atMuzzle, colliders[static_cast<size_t>(i)]);
    }
  }
  if (!s.stopped) {
    std::array<RaycastHit, kBufferSize> hits;
    const int count = engine::Physics::RaycastNonAlloc(origin, direction, hits, range, mask, kShotTriggers);
    // HandleShotCollider depends on the order, nearest first, for worldSeen and for which target
    // takes the shot. Only the first count entries were filled.
    std::sort(hits.begin(), hits.begin() + count,
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    for (int i = 0; i < count && !s.stopped; ++i) HandleShotCollider(s, onTarget, hits[static_cast<size_t>(i)], hits[static_cast<size_t>(i)].collider);
  }
  done();
}

void HitProbe::ProbeSegment(const SegmentTargetHandler& onTarget, const SegmentWorldHandler& onWorld,
                            const std::function<void()>& done, engine::Vector3 from, engine::Vector3 to) {
  const engine::Vector3 d = to - from;
  // Equal ends give no direction to cast along; done still runs.
  if (!(d == engine::Vector3())) {
    const int mask = settings::BattleSettings::GetInstance().LayerMasks.SegmentLayers;
    RaycastHit hit;
    if (engine::Physics::Raycast(from, d.normalized(), hit, d.magnitude(), mask,
                                 engine::QueryTriggerInteraction::Ignore)) {
      const Collider* c = hit.collider.get();
      engine::GameObject* object = c ? c->gameObject().get() : nullptr;
      if (object && object->layer() == HitTargetLayer()) {
        // Without a known tag neither handler is called, since onWorld belongs to colliders off
        // the hit-target layer.
        if (const std::optional<uint8_t> kind = GetSurfaceKind(c)) {
          HitTargetView* view = ViewOf(*c);
          if (!view) {
            Log::Error("HitProbe: a hit-target collider without a character view is ignored");
          } else {
            const bool result = view->HitTest(hit.point);
            // HitTest is asked for every kind, but a stopping kind reaches the handler even when
            // it answers false. The handler's own result is not used.
            if (onTarget && (IsStopping(*kind) || result)) (void)onTarget(view, hit.collider, hit, *kind);
          }
        }
      } else if (onWorld) {
        (void)onWorld(hit);
      }
    }
  }
  if (done) done();
}

}  // namespace kestrel::battle
