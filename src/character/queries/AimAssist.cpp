/*
 * Runs every candidate point through one chain of tests and keeps the survivor nearest the screen
 * centre. FindTarget owns the running best (point, score and parameter set) and hands it by
 * reference to EvaluatePoint, so characters and objects compete on the same score. The chain is
 * view, swipe side, cone, occlusion ray, score, then sight volumes. ShouldRelease uses the same
 * swipe projection on a point already held, without the other tests.
 */
#include "character/queries/AimAssist.h"

#include <cmath>
#include <limits>
#include <map>

#include "battle/BattleContext.h"
#include "battle/IBattleSystem.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/util/ScreenSpace.h"
#include "character/core/Character.h"
#include "character/core/ICharacterView.h"
#include "character/queries/VisibleTargets.h"
#include "core/GameObjectUtil.h"
#include "engine/physics/Physics.h"

namespace kestrel::character {

const engine::Vector2 AimAssist::kScreenCentre{0.5f, 0.5f};

namespace {

const settings::BattleSettings::LayerMaskGroup& Masks() { return settings::BattleSettings::GetInstance().LayerMasks; }

// Which side of the screen centre the viewport point lies on, seen along the swipe.
float SwipeSide(engine::Vector2 swipe, engine::Vector3 v) {
  // Positive means ahead of the swipe, negative behind it, zero level with the centre. For swipe
  // (1, 0) a point at x 0.7 gives 0.2. The value scales with the swipe's length, so only its sign
  // is meaningful.
  return engine::Vector2::Dot(swipe, engine::Vector2(v.x, v.y) - AimAssist::kScreenCentre);
}

// Null without a local agent; IsSightBlocked then answers false, so the sight volumes hide
// nothing.
const battle::IBattleCharacter* LocalPlayer(battle::BattleContext& context) {
  battle::IBattleAgent* agent = context.GetLocalAgent();
  return agent ? agent->GetCharacter() : nullptr;
}

}  // namespace

const AimAssist::Params& AimAssist::CharacterParams() {
  return settings::BattleSettings::GetInstance().AimAssistParameters;
}
// The same object as CharacterParams returns, so the pointer FindTarget hands back does not tell a
// character from an object.
const AimAssist::Params& AimAssist::ObjectParams() { return settings::BattleSettings::GetInstance().AimAssistParameters; }

engine::Ref<engine::Transform> AimAssist::FindTarget(const engine::Ref<engine::Camera>& camera, int32_t localTeam,
                                                     const Params*& params, engine::Vector2 swipe) {
  params = nullptr;
  engine::Ref<engine::Transform> best;
  // Infinity lets the first passing point win with its score. Later ones must be strictly lower,
  // so on a tie the order of the loops decides: head, bones, then objects.
  float bestScore = std::numeric_limits<float>::infinity();
  if (!camera) return nullptr;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const bool head = settings::BattleSettings::GetInstance().AimAssistSwitches.GetAssistHead();
  const Params* characterSet = &CharacterParams();
  // Gives the loop nothing to walk when there is no battle; the aimable objects are still tried
  // afterwards.
  static std::map<int, battle::IBattleAgent*> kNoPlayers;
  for (const auto& [id, agent] : context ? context->GetPlayers() : kNoPlayers) {
    auto* c = dynamic_cast<Character*>(agent ? agent->GetCharacter() : nullptr);
    if (!c || c->IsBlocked() || VisibleTargets::TeamOf(*c) == localTeam) continue;
    if (head) {
      ICharacterView* view = c->GetView();
      // A missing view gives a null point, which EvaluatePoint discards. Characters pass no parts
      // of their own, so a hit outside the pass-through layers hides the point whatever it belongs
      // to.
      EvaluatePoint(view ? view->GetMainBone() : nullptr, nullptr, camera, characterSet, bestScore, best, params,
                    swipe);
    }
    for (const BoneRef& bone : c->GetViewBones())
      EvaluatePoint(bone, nullptr, camera, characterSet, bestScore, best, params, swipe);
  }
  // With the switch on, a passing character point wins even over an object nearer the centre. With
  // it off, objects must beat the character's score.
  if (settings::BattleSettings::GetInstance().AimAssistSwitches.PreferCharacters && best) return best;
  const Params* objectSet = &ObjectParams();
  for (const auto& [type, system] : battle::BattleSystemList::All()) {
    if (!system || !system->IsAimable() || system->GetSystemTeamId() == localTeam) continue;
    const Transforms* points = system->GetAimPoints();
    if (!points) continue;
    for (const engine::Ref<engine::Transform>& point : *points)
      EvaluatePoint(point, system->GetOwnTransforms(), camera, objectSet, bestScore, best, params, swipe);
  }
  return best;
}

void AimAssist::EvaluatePoint(const engine::Ref<engine::Transform>& point, const Transforms* own,
                              const engine::Ref<engine::Camera>& camera, const Params* params, float& bestScore,
                              engine::Ref<engine::Transform>& bestPoint, const Params*& bestParams,
                              engine::Vector2 swipe) {
  if (!point || !camera || !params) return;
  const engine::Vector3 p = point->position();
  engine::Vector3 v;
  if (!battle::ScreenSpace::IsInView(camera, p, v)) return;
  const bool swiping = swipe.sqrMagnitude() >= kMinSwipeSq;
  // A point exactly level with the centre is not picked during a swipe, yet ShouldRelease keeps a
  // held one there, since it lets go only below zero.
  if (settings::BattleSettings::GetInstance().AimAssistSwitches.DragShiftsTarget && swiping &&
      SwipeSide(swipe, v) <= 0)
    return;
  const engine::Ref<engine::Transform> eyeTransform = camera->transform();
  const engine::Vector3 eye = eyeTransform->position();
  // The spot on the line of sight at the point's own depth. Its distance to the point is the
  // sideways offset the cone is compared with.
  const engine::Vector3 onSight = eye + eyeTransform->forward() * v.z;
  if (!IsInsideCone(*params, eye, p, engine::Vector3::Distance(onSight, p))) return;
  if (IsOccluded(own, eye, p)) return;
  const float score = (engine::Vector2(v.x, v.y) - kScreenCentre).magnitude();
  // The negated form turns down a NaN score as well as a tie.
  if (!(score < bestScore)) return;
  // The sight volumes come last: they are the dearest test.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext();
      context && VisibleTargets::IsSightBlocked(LocalPlayer(*context), eye, p))
    return;
  // The three change together and only after the last test, so the returned set belongs to the
  // returned point.
  bestPoint = point;
  bestParams = params;
  bestScore = score;
}

bool AimAssist::IsInsideCone(const Params& params, engine::Vector3 eye, engine::Vector3 point, float offset) {
  constexpr float kDegToRad = 3.14159265358979f / 180.0f;
  // With range A at 2 degrees, range B at 0.3 and a distance of 10, the limit is about 0.65: an
  // offset of 0.6 is inside, 0.7 is not.
  return engine::Vector3::Distance(eye, point) * std::tan(params.GetRangeA() * kDegToRad) + params.GetRangeB() >
         offset;
}

bool AimAssist::IsOccluded(const Transforms* own, engine::Vector3 eye, engine::Vector3 point) {
  const engine::Vector3 d = point - eye;
  const float length = d.magnitude();
  // Guards the division by length below.
  if (length <= 0) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(eye, d / length, hit, length, Masks().Masks[kOcclusionMask],
                                engine::QueryTriggerInteraction::Ignore))
    return false;
  engine::Ref<engine::GameObject> go = hit.gameObject();
  // On these layers the tag alone decides, before the target's own parts are considered.
  if (go && GameObjectUtil::IsInLayerMask(go, Masks().Masks[kPassThroughMask]))
    return go->CompareTag(kBlockingTagA) || go->CompareTag(kBlockingTagB);
  if (!own) return true;
  const engine::Ref<engine::Transform> t = hit.transform();
  // Meeting one of the target's own parts means the ray arrived. The match is on the exact
  // transform, so an unlisted child still hides the point.
  for (const engine::Ref<engine::Transform>& part : *own)
    if (part && part == t) return false;
  return true;
}

bool AimAssist::ShouldRelease(const engine::Ref<engine::Camera>& camera, const engine::Ref<engine::Transform>& target,
                              engine::Vector2 swipe) {
  if (!target || swipe.sqrMagnitude() < kMinSwipeSq) return false;
  engine::Vector3 v;
  if (!battle::ScreenSpace::IsInView(camera, target->position(), v)) return false;
  if (!settings::BattleSettings::GetInstance().AimAssistSwitches.DragShiftsTarget) return false;
  return SwipeSide(swipe, v) < 0;
}

}  // namespace kestrel::character
