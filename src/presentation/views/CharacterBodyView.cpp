/*
 * Keeps one character's animated body in step with its game state. Awake finds the animator and
 * animation graph, Init sorts the child bones into hit zones and attachment points, and Attach
 * subscribes to the bound character, whose change callbacks then write named parameters into the
 * graph. Tick adds what has to be sampled over time: turn rate, room on the ground, nearness of
 * walls and the blend weights of the hands, which OnAnimatorIK later applies. Hits and deaths run
 * through the same graph and may hand the body over to a rag-doll, which reviving takes back. The
 * order of hitZones_ is shared state: hits, bone lists and the death push index into it by zone
 * number.
 */
#include "presentation/views/CharacterBodyView.h"

#include "engine/Resources.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/ObjectOwner.h"
#include "battle/audio/BattleAudio.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/util/LevelActivity.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/AnimatorUtil.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "core/animgraph/ParamName.h"
#include "engine/Mathf.h"
#include "engine/Random.h"
#include "engine/SkinnedMesh.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "platform/SoundIds.h"
#include "presentation/graph/AnimGraph.h"
#include "presentation/graph/LookAtNode.h"
#include "presentation/graph/RagdollNode.h"
#include "render/models/ModelAssembler.h"
#include "render/quality/QualityManager.h"
#include "render/SceneCaptureRig.h"
#include "render/scenery/Decals.h"
#include "settings/BattleSettings.h"
#include "settings/GameLayers.h"
#include "ui/AudioHelper.h"
#include "world/GameMain.h"
#include "world/PhysicsStepper.h"
#include "world/queries/BodyQuery.h"

namespace kestrel::presentation {

using character::Equipment;
using character::HandProfile;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;

// Grows by one for each view that wakes with an animator and a graph, and gives that view its
// starting frame count.
int CharacterBodyView::instanceCounter_ = 0;

// The order must match the order of the int fields in ParamIds, because Get fills the fields by
// position and not by name. A name put in the wrong place would send one parameter's values to
// another.
const char* const CharacterBodyView::ParamIds::kNames[kCount] = {
    "BattleTime",   "DownProgress", "MotionStateId", "MotionStateValue", "MotionStateVariant", "ActionValue",
    "ActionVariant", "ActionKind",  "MoveSpeed",     "MoveX",            "MoveDirection",      "WallProximity",
    "SideOffset",   "AimPitch",     "AimYaw",        "MoveY",            "TurnRate",           "GroundProbe",
    "PlaybackScale", "HitDirection", "DeathTime",    "DeathKind",        "DeathVariant",       "AimBlendState",
    "AimBlend",     "AimBlendTime", "ReactionKind",  "ReactionDetail",   "ActionScale"};

// Resolves the names once, on first use, and walks the fields as an array that starts at
// BattleTime. A new parameter therefore needs a field and a name at the same position, and kCount
// raised to match.
const CharacterBodyView::ParamIds& CharacterBodyView::ParamIds::Get() {
  static const ParamIds ids = [] {
    ParamIds p{};
    int* fields = &p.BattleTime;
    for (int i = 0; i < kCount; ++i) fields[i] = ParamName::ToId(kNames[i]);
    return p;
  }();
  return ids;
}

namespace {

const CharacterBodyView::ParamIds& P() { return CharacterBodyView::ParamIds::Get(); }

const settings::BattleSettings::CharacterViewGroup& ViewSettings() {
  return settings::BattleSettings::GetInstance().CharacterViews;
}

// The battle settings' body controller; none for an empty path, and a path that names none is logged.
engine::Ref<engine::RuntimeAnimatorController> BodyController() {
  const std::string& path = ViewSettings().BodyViewController;
  if (path.empty()) return {};
  auto controller = engine::Resources::Load<engine::RuntimeAnimatorController>(path);
  if (!controller) Log::ErrorFormat("Character body: no animator controller at {0}", path);
  return controller;
}

// The camera bone's axes turned into the camera's.
const Quaternion& CameraCorrection() {
  // A quaternion product applies its right side first, so the turn about Z comes before the turn
  // about Y; swapping the two gives a different rotation.
  static const Quaternion q = Quaternion::Euler(0, -90, 0) * Quaternion::Euler(0, 0, -90);
  return q;
}

// Euler angles come as 0 to 360, while the graph is given signed angles: 350 becomes -10, 90 stays
// 90 and 180 stays 180. It takes off one turn at most, so the input must already lie in that
// range.
float Wrap180(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

bool InList(int v, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

int QualityOption() { return render::QualityManager::GetInstance().GetQualityOption(); }

// At least 1, because Tick uses the result as the divisor of a remainder.
int PresentationInterval() {
  const int n = world::GameMain::GetInstance().GetPresentationInterval();
  return n > 0 ? n : 1;
}

}  // namespace

CharacterBodyView::CharacterBodyView() { (void)P(); }

CharacterBodyView::~CharacterBodyView() { render::RendererVisibility::ActiveViews().Remove(this); }

// ---- lifecycle ----

void CharacterBodyView::Awake() {
  // Read once and kept for the ground probe and the decal ray; StepWallProximity reads its layers
  // from the settings at each step instead.
  obstacleMask_ = ViewSettings().ObstacleLayers;
  CharacterViewBase::Awake();
  SetAnimator(GetComponent<engine::Animator>());
  graph_ = GetComponent<AnimGraph>();
  if (!animator_ || !graph_) {
    // Without both the view cannot pose the body; it stays off rather than failing every frame.
    Log::ErrorFormatWithContext(this, "Character body {0} has no {1}", gameObject()->name(),
                                animator_ ? "animation graph" : "animator");
    // Tick stops early on this flag, and the null graph_ turns the parameter writes elsewhere into
    // no-ops, so callbacks may still arrive without harm to the graph.
    broken_ = true;
    graph_ = nullptr;
    SetEnabled(false);
    return;
  }
  AnimatorUtil::SetController(animator_, BodyController());
  // Both reaction parameters start at -2. For the detail this is also what KillZoneOf gives for a
  // kill without a zone; for the kind it differs from the -1 that OnDisplayPairChanged writes when
  // no reason is given.
  graph_->SetInt(P().ReactionDetail, -2);
  graph_->SetInt(P().ReactionKind, -2);
  // The callback captures this view, so the handle is kept and OnDestroy takes the callback off
  // the graph.
  updatedHandle_ = graph_->AddUpdated([this] { UpdateTimeParameters(); });
  // Without this the animator would fall back to its default state and parameters whenever the
  // object is disabled.
  animator_->SetKeepAnimatorControllerStateOnDisable(true);
  for (const auto& c : GetComponentsInChildren<engine::Component>(true)) {
    // The first provider found among the children wins, inactive ones included. With none, cover_
    // stays null and IsInFrontOfCover answers true.
    if (auto* provider = dynamic_cast<ICoverPlaneProvider*>(c.get())) {
      cover_ = provider;
      break;
    }
  }
  // These arrays are what ApplyMaterials restores when a highlight ends, so they must be read
  // while no highlight is on the renderers; otherwise the highlight itself would become the stored
  // look.
  for (auto& [renderer, array] : materials_) {
    if (renderer) array = renderer->sharedMaterials();
  }
  for (size_t i = 0; i < extraBones_.size(); ++i) extraBones_[i] = TransformUtil::FindDeep(transform(), kExtraBones[i]);
  // Consecutive views start one count apart, which spreads the costlier steps of Tick over frames.
  // At an interval of 2, views starting at 0 and 1 take turns.
  frameCounter_ = instanceCounter_++;
}

// Gathers renderers, materials and named bones from the whole child tree, inactive objects
// included. A zone's number is its place in hitZones_, which follows the order in which the
// transforms are visited, so reordering the bones of a model renumbers its zones.
void CharacterBodyView::Init() {
  HandIKRotationOffset = Vector3(8.8f, -91.9f, -181.9f);
  std::vector<engine::Ref<engine::Renderer>> renderers = GetComponentsInChildren<engine::Renderer>(true);
  std::vector<engine::Ref<engine::Renderer>> skinned;
  for (const auto& r : GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) skinned.emplace_back(r);
  materials_.clear();
  // Has to run before the list is moved into SetRenderers below, which leaves the local vector
  // without its contents.
  for (const auto& r : renderers) materials_.emplace_back(r, r->sharedMaterials());
  SetRenderers(std::move(renderers));
  SetSkinnedRenderers(std::move(skinned));
  hitZones_.clear();
  zoneIndex_.clear();
  // Both lookups are derived from hitZones_, so they are marked stale here and rebuilt on the next
  // request.
  zoneIndexBuilt_ = false;
  hitTransformsBuilt_ = false;
  auto colliderOf = [](const engine::Ref<engine::Transform>& t) { return t->gameObject()->GetComponent<engine::Collider>(); };
  for (const auto& t : GetComponentsInChildren<engine::Transform>(true)) {
    const std::string& name = t->name();
    if (name == kCameraBone) {
      cameraBone_ = t;
    } else if (name == kHeldBone) {
      SetHeldBone(t);
    } else if (name == kSecondBone) {
      SetSecondBone(t);
    } else if (name == kEmitterBone) {
      SetEmitterBone(t);
    } else if (name == kFourthBone) {
      SetFourthBone(t);
    } else if (name == kMarkerBone) {
      markerBone_ = t;
    } else if (name == kSpecialHitZoneBone) {
      // A bone without a collider adds no zone, and the zones after it move down by one number.
      // The bone itself is still remembered on the next line.
      if (auto c = colliderOf(t)) hitZones_.push_back(c);
      specialZone_ = t;
    } else if (name == kIgnoredBone) {
      continue;
    } else {
      for (const char* zone : kHitZoneBones) {
        if (name == zone) {
          if (auto c = colliderOf(t)) hitZones_.push_back(c);
          break;
        }
      }
    }
  }
}

CharacterBodyView::Assembly CharacterBodyView::GetAssembly() const {
  Assembly a;
  a.cameraBone = static_cast<bool>(cameraBone_);
  a.hitZones = hitZones_.size();
  for (const auto& [renderer, array] : materials_) a.materials += array.size();
  return a;
}

// Adds the motion set of each item the character carries, so the graph knows them before
// ActivateItemAnimation picks one. Items whose animation asset is not a MotionSet are passed over.
void CharacterBodyView::RegisterItemAnimations(character::Character& character) {
  if (!graph_) return;
  for (const auto& [slot, item] : character.GetItems()) {
    if (!item) continue;
    if (auto set = item->GetAnimationAsset().As<MotionSet>()) graph_->AddMotionSet(set);
  }
}

void CharacterBodyView::OnEnable() {
  CharacterViewBase::OnEnable();
  render::RendererVisibility::ActiveViews().Add(this);
  battle::BattleAudio::RegisterEmitter(gameObject(), false);
}

void CharacterBodyView::OnDisable() {
  render::RendererVisibility::ActiveViews().Remove(this);
  if (!ProcessExiting()) battle::BattleAudio::UnregisterEmitter(gameObject());
  CharacterViewBase::OnDisable();
}

void CharacterBodyView::OnDestroy() {
  CharacterViewBase::OnDestroy();
  if (graph_ && updatedHandle_) graph_->RemoveUpdated(updatedHandle_);
  // Cleared so that a second call does not remove the handle again.
  updatedHandle_ = 0;
}

// Index of the manager's view set for this body: 0 for enemies, 1 for others and for a character
// without spawn info. Adding and removing both go through it, so the answer must stay the same
// while the view is in a set.
int CharacterBodyView::SideOf() const {
  const battle::CharacterSpawnInfo* spawn = character_ ? character_->GetSpawnInfo() : nullptr;
  return spawn && spawn->IsEnemy ? 0 : 1;
}

void CharacterBodyView::Attach(character::Character* character) {
  CharacterViewBase::Attach(character);
  if (!character_) return;
  // A shot meeting one of the hit zones finds the bound character through the owner above it.
  engine::Ref<battle::ObjectOwner> owner = GetComponent<battle::ObjectOwner>();
  if (!owner) owner = gameObject()->AddComponent<battle::ObjectOwner>();
  owner->SetObject(character_);
  // A body that keeps the state it was made in hears no change of it: it tracks its motion from the start.
  TrackMoveTargetIn(character_->GetMotionState());
  // The local player's own body sits on the layer of its own view, which its own shots and aim rays pass.
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const battle::CharacterSpawnInfo* spawn = character_->GetSpawnInfo();
  const bool own = session && spawn && spawn->GetCharacterId() == session->GetLocalPlayerId();
  for (const auto& zone : hitZones_) {
    if (zone && own) zone->gameObject()->SetLayer(settings::GameLayers::Get(2));
  }
  // Remove before add: re-attaching keeps one subscription of each.
  const auto aim = Handler<>::Bind<&CharacterBodyView::UpdateAimAngles>(*this);
  const auto blocked = Handler<>::Bind<&CharacterBodyView::OnBlockedChanged>(*this);
  const auto blend = Handler<float>::Bind<&CharacterBodyView::SetAimBlend>(*this);
  character_->AimOffsetChanged.Remove(aim);
  character_->AimOffsetChanged.Add(aim);
  character_->BlockedStateChanged.Remove(blocked);
  character_->BlockedStateChanged.Add(blocked);
  // The body mode's change refreshes as the blocked state's does.
  character_->BodyModeChanged.Remove(blocked);
  character_->BodyModeChanged.Add(blocked);
  character_->WeightChanged.Remove(blend);
  character_->WeightChanged.Add(blend);
  // Tells Detach that there are subscriptions to take back.
  handlersSubscribed_ = true;
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
    const auto apply = Handler<>::Bind<&CharacterBodyView::ApplyMaterials>(*this);
    manager->GetHighlightRegistry().RemoveListener(apply);
    manager->GetHighlightRegistry().AddListener(apply);
  }
  // The listener hears only later changes, so a highlight that is already on is applied here.
  ApplyMaterials();
}

// Takes back what Attach set up, and must do so before the base call at the end: the handlers are
// removed through character_, and SideOf reads its spawn info to find the right view set.
void CharacterBodyView::Detach() {
  if (engine::Ref<battle::ObjectOwner> owner = GetComponent<battle::ObjectOwner>()) owner->SetObject(nullptr);
  if (character_ && handlersSubscribed_) {
    character_->AimOffsetChanged.Remove(Handler<>::Bind<&CharacterBodyView::UpdateAimAngles>(*this));
    character_->BlockedStateChanged.Remove(Handler<>::Bind<&CharacterBodyView::OnBlockedChanged>(*this));
    character_->BodyModeChanged.Remove(Handler<>::Bind<&CharacterBodyView::OnBlockedChanged>(*this));
    character_->WeightChanged.Remove(Handler<float>::Bind<&CharacterBodyView::SetAimBlend>(*this));
    handlersSubscribed_ = false;
  }
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  if (manager) manager->GetHighlightRegistry().RemoveListener(Handler<>::Bind<&CharacterBodyView::ApplyMaterials>(*this));
  // A blocked character is skipped here; OnDownStarted makes the same removal when the character
  // goes down.
  if (character_ && manager && render::RendererVisibility::GetDetailLevel() <= 4 && !character_->IsBlocked())
    manager->GetViewSet(SideOf()).Remove(this);
  CharacterViewBase::Detach();
}

void CharacterBodyView::OnBlockedChanged() { GuardedRefresh(); }

// ---- answers ----

engine::Vector3 CharacterBodyView::GetMarkerPoint() {
  return markerBone_ ? markerBone_->position() : CharacterViewBase::GetMarkerPoint();
}
engine::Vector3 CharacterBodyView::GetEyePosition() {
  return cameraBone_ ? cameraBone_->position() : CharacterViewBase::GetEyePosition();
}
engine::Quaternion CharacterBodyView::GetEyeRotation() {
  return cameraBone_ ? cameraBone_->rotation() * CameraCorrection() : CharacterViewBase::GetEyeRotation();
}
std::vector<character::BoneRef> CharacterBodyView::GetBones() { return GetHitTransforms(); }
engine::Vector3 CharacterBodyView::GetFocusPoint() {
  return character_ ? character_->GetViewPoint() : Vector3();
}

// Entry i belongs to hit zone i, followed by the extra bones. Missing colliders and bones stay in
// the list as null so that the positions keep matching. The list is built at the first call from
// the bones known by then, and Init is what marks it stale.
std::vector<engine::Ref<engine::Transform>> CharacterBodyView::GetHitTransforms() {
  if (!hitTransformsBuilt_) {
    hitTransforms_.clear();
    hitTransforms_.reserve(hitZones_.size() + extraBones_.size());
    for (const auto& c : hitZones_) hitTransforms_.push_back(c ? c->transform() : nullptr);
    for (const auto& b : extraBones_) hitTransforms_.push_back(b);
    hitTransformsBuilt_ = true;
  }
  return hitTransforms_;
}

// Gives the zone number OnHit expects. The map is filled on first use and keeps the first entry if
// a collider occurs twice; numbers are stored in 8 bits, which holds zones 0 to 255. A collider
// that is not a zone gives 0, the same answer as the first zone.
int32_t CharacterBodyView::GetHitZoneIndex(const engine::Ref<engine::Component>& collider) {
  if (!zoneIndexBuilt_) {
    zoneIndex_.reserve(10);
    for (size_t i = 0; i < hitZones_.size(); ++i) zoneIndex_.emplace(hitZones_[i].get(), static_cast<uint8_t>(i));
    zoneIndexBuilt_ = true;
  }
  auto it = zoneIndex_.find(collider.get());
  return it == zoneIndex_.end() ? 0 : it->second;
}

// ---- graph parameters ----

void CharacterBodyView::SetIntIfChanged(int id, int value) {
  if (graph_ && graph_->GetInt(id) != value) graph_->SetInt(id, value);
}
void CharacterBodyView::SetFloatIfChanged(int id, float value) {
  if (graph_ && graph_->GetFloat(id) != value) graph_->SetFloat(id, value);
}

// Slot 0 speaks through its item's first-hand profile and slot 1 through its item's second-hand
// profile. With a single item in use both slots hold it, and the hook then reaches both of its
// profiles.
void CharacterBodyView::ForHandProfiles(void (HandProfile::*hook)(character::ICharacterView&)) {
  if (handItems_[0]) (handItems_[0]->GetFirstHandProfile().*hook)(*this);
  if (handItems_[1]) (handItems_[1]->GetSecondHandProfile().*hook)(*this);
}

void CharacterBodyView::Tick() {
  CharacterViewBase::Tick();
  if (!character_ || broken_) return;
  UpdateMoveTarget();
  const int n = PresentationInterval();
  // A hidden body is sampled a third as often. With an interval of 2, a shown body steps when its
  // count is 0, 2, 4 and a hidden one when it is 0, 6, 12.
  const int every = IsShown() ? n : 3 * n;
  if (frameCounter_ % every == 0) {
    StepTurnRate();
    StepGroundProbe();
    StepWallProximity();
    // The graph gets an eased value while wall_ keeps the raw one. At 0.02 seconds a frame the
    // factor is 0.2, so when wall_ jumps from 0 to 1 the steps give 0.2, then 0.36.
    smoothedWall_ = engine::Mathf::Lerp(smoothedWall_, wall_, engine::Time::deltaTime() * 10);
    if (graph_) graph_->SetFloat(P().WallProximity, smoothedWall_);
  }
  // Outside the interval test, so hand blends and aim advance each frame and stay smooth whatever
  // the sampling rate.
  UpdateHandStates();
  AimLookAtJob();
  ++frameCounter_;
}

void CharacterBodyView::AimLookAtJob() {
  // The look-at may sit anywhere in the set's tree (a layer over the body's states).
  auto* look = graph_ ? graph_->FindActiveNode<LookAtNode>() : nullptr;
  if (!look) return;
  // The weights and the angle limit are read from the node and written back unchanged; only the
  // target point is new.
  const LookAtJob job = look->GetJobData();
  // The same far point along the aim as the animator's look-at pass.
  look->SetTarget(job.HeadWeight, job.SpineWeight, job.AngleLimit, transform()->position() + lookDirection_ * 1000.0f);
  if (!lookAtAimed_) Log::Info("body view " + gameObject()->name() + ": its look-at job follows the aim");
  // Keeps the message above to one per view although the target is set each frame.
  lookAtAimed_ = true;
}

void CharacterBodyView::StepTurnRate() {
  const float dt = engine::Time::deltaTime();
  if (dt <= 0) return;  // no time passed: no rate (and no division by zero)
  // DeltaAngle takes the short way round, so a turn from 350 to 10 counts as +20 and not -340;
  // over 0.02 seconds that is a rate of 1000 degrees a second. RefreshPresentation seeds
  // previousYaw_, so a refresh does not show up as a turn.
  const float yaw = character_->GetRotation().eulerAngles().y;
  // The change covers every frame since the last step but is divided by the
  // last frame's time, as the graph assets are tuned to.
  SetTurnRate(engine::Mathf::DeltaAngle(previousYaw_, yaw) / dt);
  previousYaw_ = yaw;
}

// Small differences are dropped so that a steady body does not keep calling the profiles. Unlike
// ForHandProfiles, this tells both profiles of the selected item, whatever the hand slots hold.
void CharacterBodyView::SetTurnRate(float x) {
  if (engine::Mathf::Approximately(x, turnRate_)) return;
  turnRate_ = x;
  if (graph_) graph_->SetFloat(P().TurnRate, x);
  if (Equipment* item = character_ ? character_->GetSelectedEquipment() : nullptr) {
    item->GetFirstHandProfile().OnTurnRate(*this);
    item->GetSecondHandProfile().OnTurnRate(*this);
  }
}

// Condenses the space around a body into one number for the graph. In motion state 4 it is 2
// without room behind, 1 when there is room but an obstacle touches the sphere behind the body,
// and 0 otherwise. In state 5 it is 3 without room ahead, else 0. Other states give 0.
void CharacterBodyView::StepGroundProbe() {
  const auto& s = ViewSettings();
  int a = 0;
  const int state = character_->GetMotionState();
  if (state == 4) {
    if (!world::BodyQuery::HasProneRoomBehind(*own_, obstacleMask_, s.LyingRoomRadius)) {
      a = 2;
    } else {
      const Vector3 at = own_->position() - own_->forward() * s.GroundProbeDistance + Vector3(0, 0.4f, 0);
      a = engine::Physics::CheckSphere(at, s.GroundProbeRadius, obstacleMask_) ? 1 : 0;
    }
  } else if (state == 5) {
    a = world::BodyQuery::HasProneRoomAhead(*own_, obstacleMask_, s.LyingRoomRadius) ? 0 : 3;
  }
  // The graph is written only when the answer changes, since the probe itself repeats at each
  // sampling step.
  if (a != lastGroundProbe_) {
    lastGroundProbe_ = a;
    if (graph_) graph_->SetInt(P().GroundProbe, a);
  }
}

void CharacterBodyView::StepWallProximity() {
  const auto& s = ViewSettings();
  float w = 0;
  Equipment* item = character_->GetSelectedEquipment();
  const int state = character_->GetMotionState();
  const int action = character_->GetActionId();
  if (item && item->UsesWallTest() && InList(state, {1, 3, 4}) && action != 5 && action != 6) {
    const Vector3 eye = character_->GetViewPoint();
    // The line starts above the view point but ends on the aim line from the view point itself, so
    // it slopes towards the aim. The distance below is measured from the raised start.
    const Vector3 from = eye + Vector3(0, s.WallStartHeight, 0);
    const Vector3 to = eye + character_->GetAimDirection() * s.WallReach;
    engine::RaycastHit hit;
    // Only steep surfaces count. A dot product of 0.9 or more means a normal within about 26
    // degrees of straight up or down, which leaves out floors and ceilings.
    if (engine::Physics::Linecast(from, to, hit, s.ObstacleLayers) &&
        std::fabs(Vector3::Dot(Vector3::up(), hit.normal)) < 0.9f) {
      const float d = (hit.point - from).magnitude();
      // Maps distance to nearness: 1 at WallNear or closer, 0 at WallFar or beyond. With 0.5 and
      // 1.5, a hit at 0.75 gives 1 - 0.25 = 0.75. When the span is not positive the result
      // switches at WallNear, which avoids a division by zero.
      const float span = s.WallFar - s.WallNear;
      w = span > 0 ? 1 - engine::Mathf::Clamp01((d - s.WallNear) / span) : (d <= s.WallNear ? 1.0f : 0.0f);
    }
  }
  // The profiles hear of raw changes only; the eased value that Tick computes goes to the graph
  // alone.
  if (w != wall_) {
    wall_ = w;
    ForHandProfiles(&HandProfile::OnWallProximity);
  }
}

void CharacterBodyView::OnActionChanged() {
  Note("OnActionChanged");
  if (!character_ || !graph_) return;
  // Runs before the early return below, so the hands learn of each new action even when the graph
  // keeps its current one.
  ForHandProfiles(&HandProfile::OnAction);
  const battle::ActionRecord& r = character_->GetActionRef();
  const int a = r.ActionId;
  int k = a;
  // Actions 40, 41 and 42 share kind 6. If 41 or 42 arrives while the graph already shows kind 6,
  // the start time and variant are left alone and the running motion goes on instead of starting
  // over. Action 40 writes them again.
  if (a == 41 || a == 42) {
    if (graph_->GetInt(P().ActionKind) == 6) return;
    k = 6;
  } else if (a == 37) {
    k = 0;
  } else if (a == 40) {
    k = 6;
  }
  graph_->SetInt(P().ActionKind, k);
  SetIntIfChanged(P().ActionVariant, r.PreviousActionId);
  SetFloatIfChanged(P().ActionValue, r.StartTime);
  SetFloatIfChanged(P().PlaybackScale, character_->GetInverseScale());
  if (k == 3 || k == 51 || k == 53) {
    graph_->Evaluate(0);  // the new pose shows at once
  } else if (k == 4) {
    // Takes in profile changes already marked Dirty now, without waiting for the next Tick.
    UpdateHandStates();
    // The same two numbers serve as duration and scale of the hand blend in UpdateHandStates; here
    // their product goes out, so 0.5 and 2 give 1.
    graph_->SetFloat(P().ActionScale, r.Params.First * r.Params.Second);
  }
}

void CharacterBodyView::TrackMoveTargetIn(int32_t motionState) {
  SetMoveTargetTracking(InList(motionState, {1, 2, 3, 4, 5, 18, 19, 27, 28, 41, 46}));
}

void CharacterBodyView::OnMotionStateChanged(int32_t previous) {
  CharacterViewBase::OnMotionStateChanged(previous);
  if (!character_ || !graph_) return;
  const battle::MotionStateRecord& m = character_->GetMotionStateRef();
  SetFloatIfChanged(P().MotionStateValue, m.StartTime);
  SetIntIfChanged(P().MotionStateVariant, m.FromGroup);
  TrackMoveTargetIn(m.Id);
  // The graph receives a mapped id, while tracking above and the probes in Tick compare the
  // character's own id. The two numberings must not be mixed.
  SetIntIfChanged(P().MotionStateId, character::Character::MapMotionState(m.Id));
  ForHandProfiles(&HandProfile::OnMotionState);
}

void CharacterBodyView::OnPlanarVectorChanged() {
  Note("OnPlanarVectorChanged");
  if (!character_ || !graph_) return;
  const Vector2 v = character_->GetPlanarVectorRef();
  graph_->SetFloat(P().MoveX, v.x);
  graph_->SetFloat(P().MoveY, v.y);
  // With x as the first argument, 0 is straight ahead and angles grow to the right: (1, 0) gives
  // 90, (-1, 0) gives -90 and (0, -1) gives 180. A zero vector gives 0.
  float direction = std::atan2(v.x, v.y) * (180.0f / std::numbers::pi_v<float>);
  if (direction > 180) direction -= 360;
  graph_->SetFloat(P().MoveDirection, direction);
  graph_->SetFloat(P().MoveSpeed, v.magnitude());
  ForHandProfiles(&HandProfile::OnMoveVector);
}

void CharacterBodyView::SmoothMoveVector() {
  if (!character_) return;
  // moveVelocity_ carries the speed of the easing from call to call and must not be reset between
  // them. Each call advances by one frame's time, so calling twice in a frame would move the
  // vector twice.
  const Vector2 next = Vector2::SmoothDamp(character_->GetPlanarVectorRef(), GetMoveTarget(), moveVelocity_,
                                           ViewSettings().PlanarSmoothingTime, engine::Mathf::Infinity,
                                           engine::Time::deltaTime());
  character_->SetPlanarVector(next);
}

void CharacterBodyView::OnPoseSynced() {
  Note("OnPoseSynced");
  SmoothMoveVector();
}

void CharacterBodyView::OnPositionSet() {
  Note("OnPositionSet");
  if (character_ && own_) own_->SetPosition(character_->GetPosition());
}

void CharacterBodyView::OnRotationSet() {
  Note("OnRotationSet");
  if (character_ && own_) own_->SetRotation(character_->GetRotation());
}

void CharacterBodyView::OnAimChanged() {
  Note("OnAimChanged");
  // Both look-at paths, AimLookAtJob and layer 1 of OnAnimatorIK, place their target 1000 units
  // along this direction.
  if (character_) lookDirection_ = character_->GetAimRotationValue() * Vector3::forward();
}

void CharacterBodyView::UpdateAimAngles() {
  // A change that comes before the animator is ready is dropped; the next aim change or
  // RefreshPresentation writes the angles.
  if (!character_ || !graph_ || !AnimatorReady()) return;
  const Vector3 e = character_->GetAimRotationA().eulerAngles();
  graph_->SetFloat(P().AimPitch, Wrap180(e.x));
  graph_->SetFloat(P().AimYaw, Wrap180(e.y));
}

void CharacterBodyView::OnLeanChanged() {
  Note("OnLeanChanged");
  if (character_ && graph_) graph_->SetFloat(P().SideOffset, character_->GetLeanAmount());
}

void CharacterBodyView::SetAimBlend(float x) {
  if (!character_ || !graph_) return;
  graph_->SetFloat(P().AimBlend, x);
  // State 0 is fully off, 2 fully on and 1 on the way between. The comparison is exact, so 0.999
  // still counts as on the way, and the blend has to end on precisely 0 or 1.
  const int s = x == 0 ? 0 : (x == 1 ? 2 : 1);
  SetIntIfChanged(P().AimBlendState, s);
  // Only a blend under way needs a time. It is a tenth of the character's blend duration, so 0.3
  // gives 0.03.
  if (s == 1) graph_->SetFloat(P().AimBlendTime, character_->GetWeightBlendDuration() * 0.1f);
}

void CharacterBodyView::RefreshPresentation() {
  CharacterViewBase::RefreshPresentation();
  // Needs a bound character. Taking the current yaw as the previous one keeps StepTurnRate from
  // reporting a jump from an old facing.
  previousYaw_ = character_->GetRotation().eulerAngles().y;
  UpdateAimAngles();
  NotifyHandProfilesRefresh();
  SetAimBlend(character_->GetWeight());
}

// Called by the graph through the callback set in Awake. DownProgress is written only while the
// character is blocked and otherwise keeps its last value.
void CharacterBodyView::UpdateTimeParameters() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (!session || !graph_) return;
  graph_->SetFloat(P().BattleTime, session->GetNow());
  if (character_ && character_->IsBlocked()) graph_->SetFloat(P().DownProgress, character_->GetDownProgress());
}

void CharacterBodyView::OnShot(int32_t signal, bool local) {
  CharacterViewBase::OnShot(signal, local);
  if (signal != 2 || !graph_) return;
  // The current kind must be copied before it is overwritten two lines below. A shot during kind 6
  // leaves variant 6 and kind 44; a second shot right after leaves 44 in both.
  graph_->SetInt(P().ActionVariant, graph_->GetInt(P().ActionKind));
  graph_->SetFloat(P().ActionValue, BattleNow());
  graph_->SetInt(P().ActionKind, 44);
}

void CharacterBodyView::SetReactionKindFive() {
  if (graph_) graph_->SetInt(P().ReactionKind, 5);
}

void CharacterBodyView::OnItemStateChanged() {
  Note("OnItemStateChanged");
  ActivateItemAnimation();
}

void CharacterBodyView::ActivateItemAnimation() {
  if (!character_ || !graph_ || !character_->GetFlagB()) return;
  Equipment* item = character_->GetSelectedEquipment();
  // Without an item, or with an asset of another type, the graph keeps the motion set it has.
  if (auto set = item ? item->GetAnimationAsset().As<MotionSet>() : nullptr) graph_->SetActiveMotionSet(set);
}

// ---- hands ----

void CharacterBodyView::OnSelectedItemChanged() {
  CharacterViewBase::OnSelectedItemChanged();
  ReassignHandItems();
}

void CharacterBodyView::OnActiveItemChanged() {
  CharacterViewBase::OnActiveItemChanged();
  ReassignHandItems();
}

// Decides which item drives each hand. With no active item the selected one takes both slots.
// Otherwise the two share them, and the selected item's table row decides whether it comes first;
// without a row the active item does.
void CharacterBodyView::ReassignHandItems() {
  if (!character_) return;
  const std::array<Equipment*, 2> before = handItems_;
  Equipment* starting = character_->GetSelectedEquipment();
  Equipment* inUse = character_->GetActiveEquipment();
  if (inUse) {
    const config::EquipmentRow* row = starting ? starting->GetConfig() : nullptr;
    if (row && config::StartingItemIsMainInView(*row)) {
      handItems_ = {starting, inUse};
    } else {
      handItems_ = {inUse, starting};
    }
  } else {
    handItems_ = {starting, starting};
  }
  // Profiles are applied only to a slot whose item changed, so a blend under way in the other hand
  // is not disturbed.
  if (handItems_[0] != before[0] && handItems_[0])
    HandProfile::Apply(handItems_[0]->GetFirstHandProfile(), *this, hands_[0]);
  if (handItems_[1] != before[1] && handItems_[1])
    HandProfile::Apply(handItems_[1]->GetSecondHandProfile(), *this, hands_[1]);
}

void CharacterBodyView::OnItemBound(Equipment* item) {
  Note("OnItemBound");
  if (!item) return;
  // Applied although the slot still holds the same item, since the item has just been bound. Both
  // lines may run, because one item can fill both slots.
  if (item == handItems_[0]) HandProfile::Apply(item->GetFirstHandProfile(), *this, hands_[0]);
  if (item == handItems_[1]) HandProfile::Apply(item->GetSecondHandProfile(), *this, hands_[1]);
}

float CharacterBodyView::StepHandWeight(float w, bool active, float duration, float limit, float scale, float dt) {
  const float span = std::min(duration, limit) * scale;
  if (active && w < 1) {
    // A blend without length snaps (a division by it would put NaN in the IK weights).
    return span > 0 ? std::min(1.0f, w + dt / span) : 1.0f;
  }
  if (!active && w > 0) return span > 0 ? std::max(0.0f, w - dt / span) : 0.0f;
  return w;
}

void CharacterBodyView::UpdateHandStates() {
  if (!character_) return;
  const auto& s = ViewSettings();
  const battle::FloatPair& f = character_->GetActionRef().Params;
  const float dt = engine::Time::deltaTime();
  for (int i = 0; i < 2; ++i) {
    Equipment* item = handItems_[static_cast<size_t>(i)];
    character::HandState& h = hands_[static_cast<size_t>(i)];
    // The profile is asked only after something marked the hand, not each frame. The flag is
    // cleared before the question, so a mark set while the profile answers survives to the next
    // update.
    if (h.Dirty) {
      h.Dirty = false;
      h.Active = item && (i == 0 ? item->GetFirstHandProfile() : item->GetSecondHandProfile()).IsEngaged(*this);
    }
    h.Weight = StepHandWeight(h.Weight, h.Active, f.First, h.Active ? s.HandBlendInMax : s.HandBlendOutMax,
                              f.Second, dt);
  }
}

void CharacterBodyView::NotifyHandProfilesRefresh() { ForHandProfiles(&HandProfile::OnRefresh); }

void CharacterBodyView::OnAnimatorIK(int layer) {
  if (!animator_) return;
  // Animator layer 1 does the look-at and layer 0 the hands; other layers pass through unchanged.
  if (layer == 1) {
    if (!LookAtEnabled) return;
    animator_->SetLookAtWeight(1, 1, 1, 0, 1);
    animator_->SetLookAtPosition(transform()->position() + lookDirection_ * 1000.0f);
    return;
  }
  if (layer != 0) return;
  const Quaternion offset = Quaternion::Euler(HandIKRotationOffset);
  for (int i = 0; i < 2; ++i) {
    const float w = hands_[static_cast<size_t>(i)].Weight;
    Equipment* item = handItems_[static_cast<size_t>(i)];
    if (w <= 0 || !item) continue;
    engine::Ref<engine::Transform> t = i == 0 ? item->GetFirstHandTarget() : item->GetSecondHandTarget();
    if (!t) continue;
    // Slot 0 drives the left hand and slot 1 the right, matching the first and second targets
    // chosen above.
    const auto goal = i == 0 ? engine::AvatarIKGoal::LeftHand : engine::AvatarIKGoal::RightHand;
    animator_->SetIKPositionWeight(goal, w);
    animator_->SetIKRotationWeight(goal, w);
    animator_->SetIKPosition(goal, t->position());
    // The offset is multiplied on the right, so it turns within the target's own axes and holds
    // however the item is oriented.
    animator_->SetIKRotation(goal, t->rotation() * offset);
  }
}

// ---- highlight and attached object ----

bool CharacterBodyView::ShouldHighlight() const {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  if (!manager || !character_) return false;
  const battle::HighlightRegistry& registry = manager->GetHighlightRegistry();
  if (!registry.IsOn()) return false;
  const battle::CharacterSpawnInfo* spawn = character_->GetSpawnInfo();
  // The registry's own team is left unmarked. A character without spawn info cannot be matched to
  // a team and counts as one to highlight.
  if (spawn && registry.GetTeamId() == spawn->GetTeamId()) return false;
  if (character_->IsBlocked()) return false;
  return isActiveAndEnabled();
}

void CharacterBodyView::ApplyMaterials() {
  if (!isActiveAndEnabled()) return;
  if (ShouldHighlight()) {
    // The manager can be used without a check here because ShouldHighlight answers false when
    // there is none.
    const engine::Ref<engine::Material>& highlight = battle::BattleManager::GetInstance()->GetHighlightRegistry().Material;
    const bool layered = QualityOption() > 1;
    for (auto& [renderer, stored] : materials_) {
      if (!renderer) continue;
      // Starts from what the renderer shows now and leaves the stored array untouched for the
      // restore below. Running twice changes nothing more: the highlight is replaced by itself.
      // Materials whose name contains the keep part stay, and empty slots are filled.
      std::vector<engine::Ref<engine::Material>> array = renderer->sharedMaterials();
      for (auto& m : array) {
        if (!m || m->name().find(kKeepMaterialPart) == std::string::npos) m = highlight;
      }
      renderer->SetSharedMaterials(std::move(array));
      if (layered) renderer->gameObject()->SetLayer(settings::GameLayers::Get(4));
    }
    return;
  }
  for (auto& [renderer, stored] : materials_) {
    if (!renderer) continue;
    // Materials and layer are restored whatever the quality option is now, so a change of quality
    // during a highlight cannot leave a renderer on the highlight layer.
    renderer->SetSharedMaterials(stored);
    renderer->gameObject()->SetLayer(settings::GameLayers::Get(0));
  }
}

void CharacterBodyView::UpdateAttachedObjectVisibility() {
  if (!attachment_ || !character_) return;
  bool shown = false;
  if (!character_->IsBlocked() && character_->GetActionId() == 5) {
    const auto& s = ViewSettings();
    const float elapsed = BattleNow() - character_->GetActionRef().StartTime;
    // The object shows only inside a window of action 5, both ends included. With limits of 0.2
    // and 1.5 seconds it is hidden at 0.1, shown at 1.0 and hidden again at 1.6.
    shown = elapsed >= s.AttachedWindowMin && elapsed <= s.AttachedWindowMax;
    // Marked at each call during the action, so the first hand's profile is asked again as the
    // action proceeds.
    hands_[0].Dirty = true;
  }
  if (attachment_->activeSelf() != shown) attachment_->SetActive(shown);
}

void CharacterBodyView::SetHierarchyOptimized(bool on) {
  if (!animator_) return;
  if (on) {
    render::ModelAssembler::OptimizeHierarchy(gameObject());
  } else {
    render::ModelAssembler::DeoptimizeHierarchy(gameObject());
  }
}

// ---- hits ----

void CharacterBodyView::OnHit(int32_t zone, const ViewHitRecord& record, Vector3 point, Vector3 direction) {
  CharacterViewBase::OnHit(zone, record, point, direction);
  // A zone number from outside the list, or a zone whose collider is gone, ends the reaction here;
  // the base handling has already run.
  if (zone < 0 || static_cast<size_t>(zone) >= hitZones_.size() || !hitZones_[static_cast<size_t>(zone)]) return;
  const engine::Ref<engine::Collider>& c = hitZones_[static_cast<size_t>(zone)];
  Vector3 origin, normal;
  // A local record is turned back through the zone's present transform, so the effect lands on the
  // body part where it is now. Without one, the nearest point on the collider stands in for the
  // wound.
  if (record.HasLocal) {
    origin = c->transform()->TransformPoint(record.LocalPoint);
    normal = c->transform()->TransformDirection(record.LocalDirection);
  } else {
    origin = c->ClosestPoint(point);
    normal = (point - origin).normalized();
  }
  // A point inside the collider is its own closest point, which leaves a zero normal. A fixed
  // direction replaces it so that the effect still has a facing.
  if (normal.sqrMagnitude() < 1e-10f) normal = Vector3(1, 1, 1).normalized();
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  if (manager && battle::EffectSpawner::Enabled) manager->PlayHitEffect(origin, normal);
  engine::RaycastHit hit;
  // Follows the shot up to 5 units past the wound and marks the obstacle it meets there, only at
  // quality 2 or higher.
  if (QualityOption() >= 2 && engine::Physics::Raycast(origin, direction, hit, 5.0f, obstacleMask_)) {
    // The integer range gives 0 to 99, which splits evenly into the four variants.
    const int variant = engine::Random::Range(0, 100) % 4;
    const float size = engine::Random::Range(1.2f, 1.8f);
    PlaceHitDecal(variant, hit.point, size, hit.normal);
  }
  if (graph_) {
    graph_->SetInt(P().ReactionKind, 1);
    graph_->SetInt(P().ReactionDetail, zone);
  }
  if (const config::CharacterSoundRow* row = character_ ? character_->GetSoundRow() : nullptr)
    ui::AudioHelper::PostEvent(row->GetColumn6(), gameObject());
}

int CharacterBodyView::HitDecalMaterial() { return render::ReplacementCamera::enabled() ? 1 : 0; }

void CharacterBodyView::PlaceHitDecal(int variant, Vector3 point, float size, Vector3 normal) {
  util::DecalManager* decals = util::DecalManager::GetInstance();
  // Counted only when a decal was really placed.
  if (decals && decals->PlaceDecal(HitDecalMaterial(), 0, variant, point, size, normal, 10.0f))
    ++battle::LevelActivity::Current().decalsPlaced;
}

void CharacterBodyView::OnDisplayPairChanged(character::IdPair previous, std::optional<int32_t> reason,
                                             const ViewHitRecord* record) {
  CharacterViewBase::OnDisplayPairChanged(previous, reason, record);
  if (!character_ || !graph_) return;
  const character::IdPair current = character_->GetDisplayPair();
  // The second number weighs more and the first decides only when the seconds are equal. Going
  // from first 80, second 20 to first 90, second 10 is therefore lower, although the first number
  // rose.
  const bool lower = current.Second != previous.Second ? current.Second < previous.Second : current.First < previous.First;
  if (lower) graph_->SetInt(P().ReactionKind, reason ? *reason : -1);
  // Tested apart from the drop above: reason 2 sets detail 9 in either direction unless both
  // numbers have reached 0.
  if (reason && *reason == 2 && !(current.First == 0 && current.Second == 0)) graph_->SetInt(P().ReactionDetail, 9);
}

void CharacterBodyView::PlayImpact(Vector3 a, Vector3 b) {
  CharacterViewBase::PlayImpact(a, b);
  const int id = ViewSettings().ImpactEffectId;
  // The effect sits at b and faces back towards a. An id of 0 means that no effect is configured.
  if (id != 0) battle::EffectSpawner::PlayConfiguredEffect(id, b, Quaternion::LookRotation(a - b));
}

bool CharacterBodyView::IsInFrontOfCover(Vector3 q) {
  const std::optional<engine::Plane> plane = cover_ ? cover_->GetCoverPlane() : std::nullopt;
  if (!plane) return true;
  // Signed distance to the plane, where 0 still counts as in front. With normal (0, 0, 1) and
  // distance -2, a point at z 3 gives 1 and passes, while z 1 gives -1 and does not.
  return Vector3::Dot(plane->normal, q) + plane->distance >= 0;
}

void CharacterBodyView::PlayCharacterSound() {
  if (const config::CharacterSoundRow* row = character_ ? character_->GetSoundRow() : nullptr)
    ui::AudioHelper::PostEvent(row->GetColumn7(), gameObject());
}

void CharacterBodyView::SetSoundSurface(int32_t t) {
  CharacterViewBase::SetSoundSurface(t);
  SetSurfaceSwitch(t);
}

void CharacterBodyView::OnMotionStateSound() {
  CharacterViewBase::OnMotionStateSound();
  if (!character_) return;
  const int s = character_->GetMotionState();
  // Acts once per state. The state is remembered at the end even if no local character was found,
  // so the parameter is not tried again until the state changes.
  if (s == lastSoundMotionState_) return;
  if (s >= 1 && s <= 3) {
    battle::BattleContext* context = battle::ActiveBattle::GetContext();
    battle::IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
    if (battle::IBattleCharacter* mine = local ? local->GetCharacter() : nullptr) {
      // The sound parameter is 0 for the local character's own team and 1 for others.
      ui::AudioHelper::SetObjectRtpcValue(platform::SoundParameterIds::Get(6),
                                          mine->GetTeamId() == character_->GetTeamId() ? 0.0f : 1.0f, gameObject());
    }
  }
  lastSoundMotionState_ = s;
}

// ---- death ----

int CharacterBodyView::HitDirectionOf(Vector3 local) {
  constexpr float pi = std::numbers::pi_v<float>;
  // Turning by 45 degrees centres each quarter on an axis: (0, 0, 1) gives 45 and so 0, (-1, 0, 0)
  // gives 135 and 1, (0, 0, -1) gives 225 and 2, (1, 0, 0) gives 315 and 3. The clamp below
  // catches a rounding up to 4.
  const float angle = engine::Mathf::Repeat(std::atan2(local.z, local.x) - pi / 4, 2 * pi);
  return std::clamp(static_cast<int>(angle / (pi / 2)), 0, 3);
}

// Gives 1 or 2 and never 0, which OnRevived writes to take the graph out of its death state.
int CharacterBodyView::DeathKindOf(int k) { return InList(k, {2, 6, 31, 48}) ? 1 : 2; }

namespace {
// Chooses both the bone that a death pushes and the speed of the push.
enum class PushGroup { Nearest, Zone, Default };
PushGroup PushGroupOf(int k) {
  if (InList(k, {2, 4, 5, 6, 31, 48, 70})) return PushGroup::Nearest;
  if (InList(k, {1, 3, 68})) return PushGroup::Zone;
  return PushGroup::Default;
}
// The kill's hit zone, or -2 without one (stored as a 16-bit value; negative is none).
int KillZoneOf(const character::Character& c) {
  // The cast brings the sign back: 65535 becomes -1 and is reported as -2, while 3 stays 3.
  const int zone = static_cast<int16_t>(c.GetDownParamB());
  return zone < 0 ? -2 : zone;
}
}  // namespace

void CharacterBodyView::OnDownStarted() {
  CharacterViewBase::OnDownStarted();
  if (!character_ || !graph_) return;
  // The value is handled as a point in the world, here and in StartRagdoll, so it is brought into
  // the body's space with its position as well as its rotation.
  const Vector3 local = own_->InverseTransformPoint(character_->GetDownDirection());
  graph_->SetInt(P().HitDirection, HitDirectionOf(local));
  graph_->SetFloat(P().DeathTime, character_->GetDownStartTime());
  graph_->SetInt(P().DeathKind, DeathKindOf(character_->GetDownParamA()));
  // The upper bound of an integer range is left out, so the variants are 0 to 3.
  graph_->SetInt(P().DeathVariant, engine::Random::Range(0, 4));
  graph_->SetInt(P().ReactionDetail, KillZoneOf(*character_));
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  if (manager && render::RendererVisibility::GetDetailLevel() <= 4) manager->GetViewSet(SideOf()).Remove(this);
  const auto& none = ViewSettings().NoRagdollStates;
  // In the listed motion states the death stays with the animation and no rag-doll starts.
  if (std::find(none.begin(), none.end(), character_->GetMotionState()) != none.end()) return;
  StartRagdoll();
}

// Matches the name of the object that carries the rigid body. A null result means that
// StartRagdoll pushes nothing.
engine::Ref<engine::Rigidbody> CharacterBodyView::FindRagdollBody(const std::vector<RagdollBone>& bones,
                                                                 std::string_view name) {
  for (const RagdollBone& b : bones) {
    if (b.Rigidbody && b.Rigidbody->gameObject()->name() == name) return b.Rigidbody;
  }
  return nullptr;
}

void CharacterBodyView::StartRagdoll() {
  battle::BattleSession* session = world::GameMain::GetInstance().GetSession();
  if (session && session->IsRagdollSuppressed()) return;
  if (!graph_ || !graph_->HasRagdollNode()) return;
  auto* node = dynamic_cast<RagdollNode*>(graph_->GetRagdollNode());
  // A rag-doll that is already active is left alone, so a repeated call neither pushes it again
  // nor adds a second count.
  if (!node || !node->Instance || !node->Bones || node->IsRagdollActive()) return;
  // The hit zones stay off while the rag-doll's own colliders are in use; StopRagdoll turns them
  // on again.
  SetCollidersEnabled(false);
  node->Activate(true);
  for (const RagdollBone& b : *node->Bones) {
    if (!b.Rigidbody) continue;
    // Clears motion left from earlier use. The push has to come after this loop or it would be
    // wiped out.
    b.Rigidbody->SetAngularVelocity(Vector3());
    b.Rigidbody->SetVelocity(Vector3());
  }
  if (battle::BattleContext* context = world::GameMain::GetInstance().GetBattleContext()) {
    for (const auto& [id, agent] : context->GetPlayers()) {
      auto* component = dynamic_cast<engine::Component*>(agent);
      engine::Ref<engine::Collider> other = component ? component->GetComponent<engine::Collider>() : nullptr;
      if (!other) continue;
      // The fallen body passes through the players' colliders and does not shove them or get
      // caught on them.
      for (const auto& mine : node->Colliders) {
        if (mine) engine::Physics::IgnoreCollision(mine, other);
      }
    }
  }
  const auto& s = ViewSettings();
  const Vector3 hitAt = character_->GetDownDirection();
  const int kind = character_->GetDownParamA();
  const PushGroup group = PushGroupOf(kind);
  engine::Ref<engine::Rigidbody> body;
  if (s.PushDefaultBoneAlways || group == PushGroup::Default) {
    body = FindRagdollBody(*node->Bones, kCameraBone);
  } else if (group == PushGroup::Nearest) {
    float best = 0;
    for (const RagdollBone& b : *node->Bones) {
      if (!b.Rigidbody) continue;
      const float d = (b.Rigidbody->worldCenterOfMass() - hitAt).sqrMagnitude();
      // A body almost exactly at the hit point is skipped, because the push runs from that point
      // to the centre of mass and would have no direction.
      if (d > 1e-7f && (!body || d < best)) {
        body = b.Rigidbody;
        best = d;
      }
    }
    if (!body) body = FindRagdollBody(*node->Bones, kCameraBone);
  } else {
    // The network's zone is checked against our zones (else the default bone).
    const int zone = KillZoneOf(*character_);
    std::string name = kCameraBone;
    if (zone >= 0 && static_cast<size_t>(zone) < hitZones_.size() && hitZones_[static_cast<size_t>(zone)]) {
      // The zone's collider sits on a child of the bone to push, so the rigid body is looked up by
      // the parent's name.
      if (auto parent = hitZones_[static_cast<size_t>(zone)]->transform()->parent()) name = parent->name();
    }
    body = FindRagdollBody(*node->Bones, name);
  }
  if (body) {
    const float speed = group == PushGroup::Nearest ? s.NearestPushSpeed
                        : group == PushGroup::Zone  ? s.ZonePushSpeed
                                                    : s.DefaultPushSpeed;
    // Sends the one chosen body away from the hit point; the joints carry the rest along.
    body->SetVelocity((body->worldCenterOfMass() - hitAt).normalized() * speed);
  }
  // The instance is registered as a holder until HideRagdoll or StopRagdoll removes it.
  world::PhysicsStepper::GetInstance().AddHolder(node->Instance.get());
  ++battle::LevelActivity::Current().ragdolls;
  // Drops a hide still pending from an earlier death, which would otherwise cut this rag-doll's
  // three seconds short.
  CancelInvoke();
  Invoke([this] { HideRagdoll(); }, 3.0f);
}

void CharacterBodyView::HideRagdoll() {
  if (!graph_ || !graph_->HasRagdollNode()) return;
  auto* node = dynamic_cast<RagdollNode*>(graph_->GetRagdollNode());
  if (!node || !node->Instance || !node->Instance->activeSelf()) return;
  // Only the instance is switched off. The node is not deactivated and the hit zones stay off
  // until StopRagdoll.
  node->Instance->SetActive(false);
  world::PhysicsStepper::GetInstance().RemoveHolder(node->Instance.get());
}

void CharacterBodyView::OnRevived() {
  CharacterViewBase::OnRevived();
  // Back up: the graph leaves its death state (the death parameters stay as written).
  if (graph_) SetIntIfChanged(P().DeathKind, 0);
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  // Counterpart of the removal in OnDownStarted, under the same limit on the detail level.
  if (manager && character_ && render::RendererVisibility::GetDetailLevel() <= 4) manager->GetViewSet(SideOf()).Add(this);
  StopRagdoll();
}

void CharacterBodyView::StopRagdoll() {
  if (!graph_ || !graph_->HasRagdollNode()) return;
  auto* node = dynamic_cast<RagdollNode*>(graph_->GetRagdollNode());
  // Without an active rag-doll there is nothing to undo, so a character that died by animation
  // alone leaves here.
  if (!node || !node->IsRagdollActive()) return;
  node->Activate(false);
  if (node->Instance) world::PhysicsStepper::GetInstance().RemoveHolder(node->Instance.get());
  SetCollidersEnabled(true);
  if (!character_) return;
  // The items' views were posed by the rag-doll: each re-derives itself.
  for (const auto& [slot, item] : character_->GetItems()) {
    if (auto* view = item ? item->GetLinkedAs<character::IItemView>() : nullptr) view->RefreshAndUpdateAnimator();
  }
  if (attachment_) {
    // Taken out of the body's tree with its world pose kept while the items put their views back,
    // then hung on the held bone, or on the root without one, with its local pose reset.
    attachment_->transform()->SetParent(nullptr, true);
    for (const auto& [slot, item] : character_->GetItems()) {
      if (item) item->ReapplyView();
    }
    attachment_->transform()->SetParent(GetHeldBone() ? GetHeldBone() : transform(), false);
    TransformUtil::ResetLocal(attachment_->transform());
  }
}

void CharacterBodyView::SetCollidersEnabled(bool on) {
  CharacterViewBase::SetCollidersEnabled(on);
  // The base call does not stand in for the zones, which this view collected itself; zones whose
  // collider is gone are skipped.
  for (const auto& c : hitZones_) {
    if (c) c->SetEnabled(on);
  }
}

}  // namespace kestrel::presentation
