// The down sequence's data: blocked state, fall trajectory, revive, and the
// links to a scene item and a prop link. The agent moves the character along
// the trajectory and steps the blocked state on the battle clock.

#include <algorithm>
#include <limits>

#include "battle/BattleContext.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/ICharacterView.h"
#include "render/props/SceneProp.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "engine/Mathf.h"
#include "engine/physics/Physics.h"
#include "net/lobby/ConnectionHolder.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
constexpr int kStandingCountEvent = 39;
constexpr float kProbeLift = 0.05f;
constexpr float kProbeLength = 100.0f;

const settings::BattleSettings::DownGroup& DownSettings() {
  return settings::BattleSettings::GetInstance().CharacterCore.Down;
}
}  // namespace

void Character::SetBlockedState(int32_t state) {
  // Snapshots and remote reports carry this value: refuse what the sequence has no step for.
  if (state < 0 || state > 3) {
    Log::ErrorFormat("Character: blocked state {0} is out of range", state);
    return;
  }
  blockedState_ = state;
  BlockedStateChanged.Raise();
}

float Character::GetDownProgress() const {
  switch (blockedState_) {
    case 0:
      return 0;
    case 1: {
      const float e = CharacterCommander::GetNow() - downStartTime_;
      const auto& down = DownSettings();
      if (IsInStateGroupA()) {
        const float r = down.RopeDownTime;
        const float x = down.RopeExtraTime;
        const float d = downTrajectory_.DownDuration;
        // On the rope, the first d seconds are scaled onto r and later time counts one to one.
        // With r = 1, x = 0.5 and d = 2, e = 1 gives h = 0.5 and progress 0.33, while e = 2.25
        // gives h = 1.25 and progress 0.83.
        const float h = e > d ? r + (e - d) : (d > 0 ? r * e / d : r);
        return r + x > 0 ? engine::Mathf::Clamp01(h / (r + x)) : 1.0f;
      }
      return down.DownDuration > 0 ? engine::Mathf::Clamp01(e / down.DownDuration) : 1.0f;
    }
    default:
      return 1;
  }
}

// Keeps the id of the item being replaced, or an empty id when there was none. Setting the same
// item again returns early, so the remembered id survives a repeated clear.
void Character::SetLinkedObject(battle::ISceneItem* item) {
  if (item == linkedObject_) return;
  specialModeData_ = linkedObject_ ? linkedObject_->GetId() : ecs::PackedId{};
  linkedObject_ = item;
}

void Character::SetCameraAnchor(engine::Ref<engine::Component> link) {
  if (link == cameraAnchor_) return;
  // The outgoing link is examined before it is overwritten, because specialModeId_ is taken from
  // it; another component type, or no link, gives 0.
  engine::Component* old = cameraAnchor_.get();
  if (const auto* prop = dynamic_cast<const render::ScenePropBase*>(old)) {
    specialModeId_ = prop->id;  // the scene id: a member may name its own GetId for another id
  } else if (const auto* link = dynamic_cast<const render::ScenePropLink*>(old)) {
    specialModeId_ = link->GetId();
  } else {
    specialModeId_ = 0;
  }
  cameraAnchor_ = link;
}

void Character::StartDown(int32_t a, int32_t b, const engine::Vector3& direction) {
  SetLinkedObject(nullptr);
  SetCameraAnchor({});
  // Set before the state change, whose event can lead a listener to GetDownProgress, which
  // measures from this time. The trajectory is filled only later, so such a listener still sees
  // the previous one.
  downStartTime_ = CharacterCommander::GetNow();
  SetBlockedState(1);
  displayPair_ = IdPair::Empty;
  lifeStage_ = 1;
  downDirection_ = direction;
  downParamB_ = static_cast<uint16_t>(b);
  downParamA_ = a;

  const settings::BattleSettings& settings = settings::BattleSettings::GetInstance();
  const auto& down = settings.CharacterCore.Down;
  DownTrajectory& t = downTrajectory_;
  t.StartViewPoint = viewPoint_;
  t.StartPosition = GetPosition();
  // Downward speed as a positive number: a vertical velocity of -3 gives 3, and a rising character
  // starts from 0.
  t.InitialFallSpeed = std::max(0.0f, -velocity_.y);
  const bool onRope = IsInStateGroupA();
  // On the rope the body may be tilted, so the probe starts half the probe length along the body's
  // own up axis instead of at the position.
  const engine::Vector3 o = onRope ? GetRotation() * engine::Vector3(0, down.BodyProbeLength * 0.5f, 0)
                                   : engine::Vector3{};
  engine::RaycastHit hit;
  const engine::Vector3 origin = t.StartPosition + o + engine::Vector3(0, kProbeLift, 0);
  if (engine::Physics::Raycast(origin, engine::Vector3(0, -1, 0), hit, kProbeLength,
                               settings.PhysicsQuerySettings.GroundLayers,
                               engine::Physics::QTI::Ignore)) {
    // Takes the probe's sideways offset back out, so the landing point lies straight below the
    // start position at the height of the hit.
    t.LandingPoint = hit.point - engine::Vector3(o.x, 0, o.z);
    const float d = (t.LandingPoint - t.StartPosition).magnitude();
    // Solves for the time t at which half the acceleration times t squared, plus the initial speed
    // times t, equals d. With acceleration 10, speed 5 and d = 10, t is 1.
    const float root = MathUtil::SolveQuadratic(down.FallAcceleration / 2, t.InitialFallSpeed, -d).first;
    t.FallTime = root > 0 ? root : 0;  // NaN and negative roots alike
    // A roped character stays in the down phase at least until it lands; otherwise the settings
    // fix the duration, however long the fall takes.
    t.DownDuration = onRope ? std::max(t.FallTime, down.RopeDownTime) : down.DownDuration;
  } else {
    t.LandingPoint = t.StartPosition;
    t.FallTime = down.RopeDownTime;
    Log::Error("Character: no ground below the downed character at " + t.StartPosition.ToString());
    t.DownDuration = onRope ? down.RopeDownTime : down.DownDuration;
  }
  t.ExtraTime = onRope ? down.RopeExtraTime : 0;

  CloseRopeWindow(0);
  SetFlagA(false);
  if (view_) {
    view_->OnDownStarted();
    view_->OnDownStartedSecond();
  }

  // The standing members of another team: this one is already blocked.
  const int team = GetTeamId();
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  // A downed member of the session's own team sends no count; without session info the count still
  // goes out.
  if (info && info->GetTeamId() == team) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context) return;
  int standing = 0;
  for (const auto& [id, agent] : context->GetPlayers()) {
    auto* c = agent ? dynamic_cast<Character*>(agent->GetCharacter()) : nullptr;
    if (c && c->GetTeamId() == team && !c->IsBlocked()) ++standing;
  }
  EventMessenger::Broadcast<int>(EventIds::At(kStandingCountEvent), standing);
}

void Character::Revive(IdPair displayPair, int32_t lifeStage, battle::ISceneItem* linkedObject,
                       engine::Ref<engine::Component> cameraAnchor) {
  SetLinkedObject(linkedObject);
  SetCameraAnchor(cameraAnchor);
  downStartTime_ = std::numeric_limits<float>::infinity();
  // The event is raised here, before the display pair and life stage below are set.
  SetBlockedState(0);
  displayPair_ = displayPair;
  lifeStage_ = lifeStage;
  downDirection_ = {};
  downParamB_ = 0;
  downParamA_ = 0;
  SetFlagA(true);
  if (view_) view_->OnRevived();
}

}  // namespace kestrel::character
