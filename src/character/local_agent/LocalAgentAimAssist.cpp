// The local agent's aim assist: the interaction target under the crosshair,
// the look target (held for a while after a shot, or tracked and searched
// once per interval), the look correction toward it, the aim correction onto
// a point, and the aim blend's report to the server.

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "battle/session/ActiveBattle.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/buffs/BuffSet.h"
#include "battle/session/InputState.h"
#include "character/core/Character.h"
#include "character/input/AimTargetQuery.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/local_agent/LookCandidate.h"
#include "character/queries/AimAssist.h"
#include "character/queries/AimPoints.h"
#include "character/queries/VisibleTargets.h"
#include "config/ConfigTables.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/misc_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "engine/DebugDraw.h"
#include "engine/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {

using Params = AimAssist::Params;
// Turns the field-of-view values in ComputeLookCorrection into radians. The angles passed to
// AngleAxis and compared with theta stay in degrees.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
/// How far the crosshair's interaction search reaches (metres).
constexpr float kInteractionSearchRange = 100.0f;

const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }
// The look assist's switches among the aim-assist switches: the target is held after a shot while
// the assist runs only while firing, and movement input drops it unless the assist runs while moving.
bool LockTarget() { return Settings().AimAssistSwitches.OnlyWhileFiring; }
bool DropOnMoveInput() { return !Settings().AimAssistSwitches.WhileMoving; }
// A push of overlapping characters is a force on the body: it cancels the assist's drag when set.
bool DropOnOverlap() { return Settings().AimAssistSwitches.ForceCancelsDrag; }
float SearchInterval() { return Settings().AimAssistSwitches.CheckInterval; }
float StepAngleLimit() { return Settings().AimAssistSwitches.ResistanceAngle; }
/// The aim correction's divisor (the first value of the second aim-assist group); unset divides by 1.
float CorrectionScale() {
  const float v = Settings().AimAssistGroupB.V[0];
  return v > 0 ? v : 1.0f;
}

// Looked up afresh on every call. The result is null when the manager, the camera object or its
// camera component is missing, so whoever takes it must be ready for null.
engine::Ref<engine::Camera> BattleCamera() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  engine::Ref<engine::GameObject> go = manager ? manager->GetBattleCamera() : nullptr;
  return go ? go->GetComponent<engine::Camera>() : nullptr;
}

// Expects an angle already wrapped into 0 to 360, as Repeat gives it, and returns the same turn
// between -180 and 180: 350 becomes -10, while 180 stays 180.
float Signed(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

// (yaw, pitch) that the rotation R adds to the view V, measured in the look rotation's frame.
engine::Vector2 DeltaIn(engine::Quaternion look, engine::Quaternion view, engine::Quaternion r) {
  // Both views are brought into the look rotation's frame before their Euler angles are compared.
  // A yaw going from 350 to 10 differs by -340, which Repeat makes 20 and Signed leaves at 20;
  // without the wrap it would read as almost a full turn the other way. The pitch difference is
  // negated, so its sign is opposite to the engine's x angle.
  const engine::Quaternion inv = engine::Quaternion::Inverse(look);
  const engine::Vector3 e0 = (inv * view).eulerAngles();
  const engine::Vector3 e1 = (inv * r * view).eulerAngles();
  return {Signed(engine::Mathf::Repeat(e1.y - e0.y, 360.0f)), -Signed(engine::Mathf::Repeat(e1.x - e0.x, 360.0f))};
}

}  // namespace

// Casts from the camera, not from the character's eye. Without a character or camera the previous
// target, relation and correction all stay as they were.
void LocalCharacterAgent::UpdateInteractionTarget() {
  Character* c = GetCharacter();
  engine::Ref<engine::Camera> camera = BattleCamera();
  if (!c || !camera) return;
  const engine::Vector3 origin = camera->transform()->position();
  const engine::Vector3 direction = camera->transform()->forward();
  Character* target = nullptr;
  engine::Vector3 point;
  int relation =
      AimTargetQuery::IsAimTargetRelevant(c->GetTeamId(), target, point, c, origin, direction, kInteractionSearchRange);
  // A zone between the camera and the point hides what lies behind it.
  if (relation != 0 && VisibleTargets::IsSightBlocked(c, origin, point)) {
    relation = 0;
    target = nullptr;
  }
  currentInteractable_ = target;
  SetViewIntParam(relation);
  // Worked out last and stored; the call can also clear lookTarget_ once the aim is close enough,
  // so it is more than a query.
  lookCorrection_ = ComputeLookCorrection(camera);
}

void LocalCharacterAgent::UpdateLookTarget() {
  if (LockTarget())
    HoldLookTarget();
  else
    TrackLookTarget();
}

// Nothing is searched here: the target comes from AcquireLookTarget, which also stamps the time.
// With a FiringWait of 0.5 and a shot at time 10, the target is let go on the first frame after
// 10.5.
void LocalCharacterAgent::HoldLookTarget() {
  const Params& tuning = lookTuning_ ? *lookTuning_ : AimAssist::CharacterParams();
  if (lookTarget_ && engine::Time::time() > lookAcquiredTime_ + tuning.FiringWait) lookTarget_ = nullptr;
}

// The two early returns also skip the search, so no new target is picked up while the body is
// being pushed or, with that switch set, while the player moves.
void LocalCharacterAgent::TrackLookTarget() {
  if (pendingOverlap_ && DropOnOverlap()) {
    lookTarget_ = nullptr;
    return;
  }
  const engine::Vector2 move = battle::InputState::GetInstance().GetMoveVector();
  if (DropOnMoveInput() && (move.x != 0 || move.y != 0)) {
    lookTarget_ = nullptr;
    return;
  }
  const bool looking = lookInput_.x != 0 || lookInput_.y != 0;
  // Looking away means the look input points against the target's offset from the middle of the
  // screen. A target at viewport (0.7, 0.5) has offset (0.2, 0); input (-1, 0) gives a dot product
  // of -0.2, so it is dropped. Input at a right angle gives 0 and keeps it.
  if (lookTarget_ && looking && dropAssistWhenLookingAway) {
    if (engine::Ref<engine::Camera> camera = BattleCamera()) {
      const engine::Vector3 v = camera->WorldToViewportPoint(lookTarget_->position());
      // The viewport test needs the depth check as well, because a point behind the camera can
      // still project into the 0 to 1 square.
      const bool inView = v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z > 0 && v.z <= camera->farClipPlane();
      if (inView && engine::Vector2::Dot(lookInput_, engine::Vector2(v.x - 0.5f, v.y - 0.5f)) < 0) lookTarget_ = nullptr;
    }
  }
  // The next time is set before searching, so a search that finds nothing also waits out the full
  // interval. A target dropped just above can be found again in this same frame when the interval
  // has run out.
  if (engine::Time::time() > nextLookSearchTime_) {
    nextLookSearchTime_ = engine::Time::time() + SearchInterval();
    SearchLookTarget();
  }
}

void LocalCharacterAgent::SearchLookTarget() {
  Character* c = GetCharacter();
  if (!c) return;
  // A blocking effect stops the search but leaves a target already held in place.
  if (const battle::BuffSet* buffs = c->GetBuffSet(); buffs && buffs->HasBlockingEffect()) return;
  // An enemy already under the crosshair needs no search.
  if (!lookTarget_ && viewIntParam_ == 1) return;
  // The result replaces the old target even when it is null, so a search that finds nothing also
  // releases the target.
  lookTarget_ = AimAssist::FindTarget(BattleCamera(), c->GetTeamId(), lookTuning_, lookInput_);
}

// Starts a held target: stamps the time that HoldLookTarget measures from, searches at once, and
// freezes the body rotation that GetAimReferenceRotation returns while the target is held.
engine::Quaternion LocalCharacterAgent::AcquireLookTarget() {
  lookAcquiredTime_ = engine::Time::time();
  SearchLookTarget();
  const Character* c = GetCharacterRef();
  cachedAimRotation_ = c ? c->GetRotation() : engine::Quaternion::identity();
  return cachedAimRotation_;
}

// While the target is held, the rotation frozen by AcquireLookTarget is used, so later turns of
// the body do not shift the reference. Otherwise the body's current rotation is used.
engine::Quaternion LocalCharacterAgent::GetAimReferenceRotation() const {
  if (LockTarget()) return cachedAimRotation_;
  const Character* c = GetCharacterRef();
  return c ? c->GetRotation() : engine::Quaternion::identity();
}

// Turns the view toward the look target by a speed that grows with the miss. It gives back both
// the plain step of this frame and the step limited so that it does not pass the target. An empty
// correction means there is no target, character or camera, or that the aim is already close
// enough.
LocalCharacterAgent::LookCorrection LocalCharacterAgent::ComputeLookCorrection(
    const engine::Ref<engine::Camera>& camera) {
  const Character* c = GetCharacterRef();
  if (!lookTarget_ || !c || !camera) return {};
  const Params& tuning = lookTuning_ ? *lookTuning_ : AimAssist::CharacterParams();
  const engine::Vector3 eye = c->GetLeanedViewPoint();
  const engine::Quaternion look = c->GetLookRotation();
  const engine::Quaternion view = look * c->GetAimRotationValue() * GetAimReferenceRotation();
  const engine::Vector3 d = view * engine::Vector3::forward();
  const engine::Vector3 p = lookTarget_->position();
  // The miss is the distance from the target to the nearest point on the view line, found by
  // projecting the target onto the view direction.
  const float miss = engine::Vector3::Distance(p, eye + d * engine::Vector3::Dot(p - eye, d));
  if (miss <= tuning.ReleaseDistance) {
    lookTarget_ = nullptr;
    return {};
  }
  const float range = engine::Vector3::Distance(p, eye);
  const float w = c->GetWeight();
  // The weight blends from the hip values at 0 to the sight values at 1.
  const float gain = engine::Mathf::Lerp(tuning.GetHipA(), tuning.GetSightA(), w);
  const float base = engine::Mathf::Lerp(tuning.GetHipB(), tuning.GetSightB(), w);
  // A zero reference field of view would divide by zero: the camera's own is taken then.
  const float reference = tuning.FormulaAngle > 0 ? tuning.FormulaAngle : camera->fieldOfView();
  // Degrees per second; the two conversions to radians cancel out. With both fields of view at 60,
  // a miss of 1 at range 10, a gain of 100 and a base of 5, the speed is 0.1 * 100 + 5 = 15, so a
  // frame of 0.02 seconds steps 0.3 degrees. A narrower camera view slows the turn in proportion.
  const float speed = camera->fieldOfView() * kDegToRad * ((range > 0 ? miss / range : 0) * gain + base) /
                      (reference * kDegToRad);
  const float step = speed * engine::Time::deltaTime();
  float theta = 0;
  engine::Vector3 axis;
  engine::Quaternion::FromToRotation(d, (p - eye).normalized()).ToAngleAxis(theta, axis);
  const engine::Quaternion toStep = engine::Quaternion::AngleAxis(step, axis);
  // A step that would reach or pass the target is replaced by the remaining angle less
  // StopDistance, and never below 0. With 2 degrees left, a step of 3 and a StopDistance of 0.5,
  // the turn is 1.5 degrees.
  const engine::Quaternion applied =
      step < theta ? toStep : engine::Quaternion::AngleAxis(std::max(0.0f, theta - tuning.StopDistance), axis);
  LookCorrection out;
  // Beyond the angle limit only stepAngle becomes 0; the two deltas are still filled in.
  out.stepAngle = theta < StepAngleLimit() ? step : 0.0f;
  out.stepDelta = DeltaIn(look, view, toStep);
  out.appliedDelta = DeltaIn(look, view, applied);
  return out;
}

// Finds the yaw and pitch that would bring the aim onto the point, measured in the look rotation's
// frame and divided by the configured scale. A yaw error of 20 with a scale of 2 gives 10. It
// changes no state; ProbeAimAssist stores the result.
engine::Vector2 LocalCharacterAgent::ComputeAimCorrection(engine::Vector3 point) const {
  const Character* c = GetCharacterRef();
  if (!c) return {};
  const engine::Vector3 dir = (point - c->GetViewPoint()).normalized();
  const engine::Vector3 local = engine::Quaternion::Inverse(c->GetLookRotation()) * dir;
  const engine::Quaternion aim = c->GetAimRotationValue();
  const engine::Quaternion r = engine::Quaternion::FromToRotation(aim * engine::Vector3::forward(), local);
  const engine::Vector3 e0 = aim.eulerAngles();
  const engine::Vector3 e1 = (r * aim).eulerAngles();
  const float yaw = Signed(engine::Mathf::Repeat(e1.y - e0.y, 360.0f));
  const float pitch = -Signed(engine::Mathf::Repeat(e1.x - e0.x, 360.0f));
  // The pitch is negated a second time, so the returned y has the sign of the engine's x angle,
  // opposite to the pitch from DeltaIn.
  return engine::Vector2(yaw, -pitch) / CorrectionScale();
}

// Answers whether something lies in the line of fire. A visible aim point near the ray also stores
// the correction onto it in aimCorrection_; the later answers leave that field untouched.
bool LocalCharacterAgent::ProbeAimAssist(const config::WeaponRow& row) {
  const Character* c = GetCharacterRef();
  if (!c) return false;
  const float range = config::TargetDistance(c->GetMotionState(), row.GetColumn11(), config::ConfigTables::GetConstantTable().get());
  const engine::Vector3 eye = c->GetViewPoint();
  const engine::Vector3 aim = c->GetAimDirection();
  const float maxRadius = Settings().AimAssistGroupB.V[1];
  // Half the range is the upper limit, so that the capsule's two centres cannot pass each other.
  // Range 10 with a maximum of 2 puts them at 2 and 8; range 3 gives radius 1.5 and both centres
  // at 1.5, which is a sphere.
  const float radius = std::max(0.0f, std::min(maxRadius, range * 0.5f));
  const std::vector<engine::Ref<engine::Collider>> found =
      engine::Physics::OverlapCapsule(eye + aim * radius, eye + aim * (range - radius), radius,
                                      Settings().SceneObjectSettings.AimProbeLayers,
                                      engine::QueryTriggerInteraction::Ignore);
  const int32_t sight = Settings().LayerMasks.Masks[VisibleTargets::kSightMask];
  std::optional<engine::Vector3> best;
  float bestScore = 0;
  for (const engine::Ref<engine::Collider>& collider : found) {
    engine::Ref<engine::GameObject> go = collider ? collider->gameObject() : nullptr;
    engine::Ref<AimTarget> target = go ? go->GetComponent<AimTarget>() : nullptr;
    const AimPointSet* set = target ? target->GetSet() : nullptr;
    const std::optional<engine::Vector3> point = set ? set->GetAimPoint(collider) : std::nullopt;
    // The capsule can return colliders without an aim point, or with one behind the eye; both are
    // passed over.
    if (!point || engine::Vector3::Dot(*point - eye, aim) < 0) continue;
    engine::RaycastHit hit;
    // A hit on the collider itself counts as a clear line, because its own surface may lie in
    // front of its aim point.
    if (engine::Physics::Linecast(eye, *point, hit, sight, engine::QueryTriggerInteraction::Ignore) &&
        hit.collider != collider)
      continue;
    const engine::Vector3 onRay = eye + aim * engine::Vector3::Dot(*point - eye, aim);
    // Squared distance from the aim ray, so the point nearest the crosshair wins however far away
    // it is. On a tie the first one found stays.
    const float score = (*point - onRay).sqrMagnitude();
    if (!best || score < bestScore) best = point, bestScore = score;
  }
  if (best) {
    aimCorrection_ = ComputeAimCorrection(*best);
    engine::DebugDraw::DrawLine(eye, *best, engine::Color(0, 1, 0, 1), 1.0f);
    return true;
  }
  // An item in use answers the probe itself (a hit).
  if (c->GetActiveEquipment()) return true;
  return engine::Physics::Raycast(eye, aim, range, Settings().LayerMasks.AimRayLayers,
                                 engine::QueryTriggerInteraction::Ignore);
}

Character* LocalCharacterAgent::GetCurrentInteractable() const {
  if (!currentInteractable_) return nullptr;
  // Kept between searches: answered only while an agent of the battle still has that character.
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return nullptr;
  for (const auto& [id, entry] : context->GetPlayers()) {
    (void)id;
    const auto* agent = dynamic_cast<const CharacterAgent*>(entry);
    // The kept pointer is only compared, not followed, so a character that has since gone cannot
    // be read through it.
    if (agent && agent->GetCharacterRef() == currentInteractable_) return currentInteractable_;
  }
  return nullptr;
}

// Gives the largest minor value when there is no point or no character, and otherwise weighs the
// point's squared distance from the aim line and its squared distance along with it.
int32_t LocalCharacterAgent::LookTestMinor(std::optional<engine::Vector3> point) const {
  const Character* c = GetCharacterRef();
  if (!point || !c) return OrderKey::MaxValue().Minor;
  const world::ReachCandidate r =
      world::PhysicsQuery::GetRayPointDistance(c->GetViewPoint(), c->GetAimDirection(), *point);
  return WeightedSum::Compute(r.lineDistanceSq, r.distanceSq);
}

void LocalCharacterAgent::TestLookTarget(ILookCandidate& target, std::optional<engine::Vector3> point) const {
  // Only the minor part of the target's own key is replaced. Without a point or a character the
  // whole key is the maximum.
  OrderKey key = point && GetCharacterRef() ? target.GetOrderKey() : OrderKey::MaxValue();
  key.Minor = LookTestMinor(point);
  target.SetOrderKey(key);
}

void LocalCharacterAgent::TestLookTarget(ILookTargetRequester& request, std::optional<engine::Vector3> point) const {
  request.SetPriorityMinor(LookTestMinor(point));
}

void LocalCharacterAgent::ReportAimBlend(bool on, float seconds) {
  net::NetArgLists data;
  data.IntArgs.emplace().Add(net::NetU64(on ? 1u : 0u));
  data.FloatArgs.emplace().Add(net::NetF32(seconds));
  // A sender of another class, or none, means the report is dropped without a log line.
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage463(1, data);
}

}  // namespace kestrel::character
