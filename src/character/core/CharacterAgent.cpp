/*
 * Ties a character, which holds the battle state, to the scene object that shows it. Spawn clones
 * a prefab and hands it the character, Initialise builds the helpers and links both sides, and
 * Release undoes the link once, whether called directly or through OnDestroy. In between,
 * TickAgent drives rotation, blends, timers and the down sequence each time it runs. State changes
 * mostly go out through the commander or the command centre, while camera, item and focus queries
 * read the character. Helpers made in Initialise do not exist before it, so most methods check
 * their pointers first.
 */
#include "character/core/CharacterAgent.h"

#include <algorithm>

#include "battle/BattleManager.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/CameraRig.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/AgentCameraTarget.h"
#include "character/core/BodyRotationStates.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "battle/context/BattleObjects.h"
#include "core/Log.h"
#include "engine/Camera.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace cc = battle;

CharacterAgent::CharacterAgent()
    : presenter_(std::make_unique<CharacterTimerScheduler>(*this)),
      cameraTarget_(std::make_unique<AgentCameraTarget>(*this)) {}

// The scheduler and camera target are bound to one agent, so a copy builds its own pair. Members
// not listed here take their defaults instead of the other agent's values, so the copy starts with
// no link carried over.
CharacterAgent::CharacterAgent(const CharacterAgent& other)
    : engine::Behaviour(other),
      presenter_(std::make_unique<CharacterTimerScheduler>(*this)),
      cameraTarget_(std::make_unique<AgentCameraTarget>(*this)) {}

// The session must not go on following a view that is gone.
CharacterAgent::~CharacterAgent() { cameraTarget_->Leave(); }

// Gives null as soon as release begins, although the target object itself lives on until the agent
// is destroyed.
battle::ICameraTarget* CharacterAgent::GetCameraTarget() { return released_ ? nullptr : cameraTarget_.get(); }

void CharacterAgent::PresentCameraPose(battle::CameraPose& pose, const engine::Vector3& position,
                                       const engine::Quaternion& rotation) {
  // The camera asks in the frame's update and again in its late step: the blend moves once a frame.
  const int frame = engine::Time::frameCount();
  // With a blend running, a second call in the same frame skips the update and returns the pose
  // already worked out. With none, the given position and rotation pass straight through, and are
  // still stored so that a later blend has the last shown pose to work from.
  if (poseBlend_.IsActive()) {
    if (frame != presentedFrame_) poseBlend_.Update(presentedPose_, position, rotation);
  } else {
    presentedPose_.Position = position;
    presentedPose_.Rotation = rotation;
  }
  presentedFrame_ = frame;
  pose.position = presentedPose_.Position;
  pose.rotation = presentedPose_.Rotation;
}

// Joins prefix, id, display name and row name. Without spawn info the id is 0 and the display name
// empty; without a row the last part is empty. The separators are written regardless, so the
// layout stays the same.
std::string CharacterAgent::ComposeName(const Character& character, const std::string& prefix) {
  const battle::CharacterSpawnInfo* spawn = character.GetSpawnInfo();
  const config::CharacterRow* row = character.GetCharacterRow();
  std::string name = prefix;
  name += kNameSeparator;
  name += std::to_string(spawn ? static_cast<int>(spawn->GetCharacterId()) : 0);
  name += kNamePartSeparator;
  name += spawn ? spawn->GetDisplayName() : std::string();
  name += kNamePartSeparator;
  name += row ? row->GetName() : std::string();
  return name;
}

// Returns null when the prefab is missing, cloning fails or the clone has no agent. On success the
// character is set before OnSpawned runs, so that hook can rely on it.
CharacterAgent* CharacterAgent::Spawn(Character& character, const engine::Ref<engine::GameObject>& prefab,
                                      const std::string& namePrefix) {
  if (!prefab) {
    Log::Error("CharacterAgent: no prefab for " + namePrefix);
    return nullptr;
  }
  engine::Ref<engine::GameObject> object = engine::Object::Instantiate(prefab);
  if (!object) return nullptr;
  object->SetName(ComposeName(character, namePrefix));
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
    engine::SceneManager::MoveGameObjectToScene(object, manager->gameObject()->scene());
  }
  engine::Ref<CharacterAgent> agent = object->GetComponent<CharacterAgent>();
  if (!agent) {
    Log::Error("CharacterAgent: prefab " + prefab->name() + " carries no character agent");
    // The clone is already in the scene here, so it must be destroyed or an ownerless view would
    // stay behind.
    engine::Object::Destroy(object.get());
    return nullptr;
  }
  agent->SetCharacter(&character);
  agent->OnSpawned();
  return agent.get();
}

// Offsets are in the body's own space and are turned by the given rotation before being added. The
// flags swap only the offsets; the hold rotations are the same either way. With no rotation,
// position (1, 0, 0) and offset (0, 1, 0) give (1, 1, 0).
HoldPose CharacterAgent::GetPose(bool firstFlag, bool secondFlag, const engine::Vector3& position,
                                 const engine::Quaternion& rotation) {
  const auto& hold = settings::BattleSettings::GetInstance().CharacterCore.Hold;
  HoldPose pose;
  pose.FirstPosition = position + rotation * (firstFlag ? hold.FirstOffsetFlagged : hold.FirstOffset);
  pose.FirstRotation = rotation * engine::Quaternion::Euler(hold.FirstRotation);
  pose.SecondPosition = position + rotation * (secondFlag ? hold.SecondOffsetFlagged : hold.SecondOffset);
  pose.SecondRotation = rotation * engine::Quaternion::Euler(hold.SecondRotation);
  return pose;
}

// The commander works on this character by reference. Without a character commander_ is left as it
// is, which is why its users test it.
void CharacterAgent::CreateCommander() {
  if (character_) commander_ = std::make_unique<CharacterCommander>(*character_);
}

void CharacterAgent::Initialise() {
  if (!character_) {
    Log::Error("CharacterAgent: started without a character");
    return;
  }
  // The order matters: the commander and id allocator exist before Attach runs its OnAttached
  // hook, and components are notified only once the character points back to this agent.
  CreateCommander();
  objectIds_ = std::make_unique<ObjectIdAllocator>(GetCharacterId(), 0);
  Attach();
  NotifyAttached();
  RefreshStateHeight();
}

void CharacterAgent::Attach() {
  // The flag keeps a second call from adding the rotation handler twice; Release clears it after
  // removing the handler.
  if (!character_ || attached_) return;
  character_->SetOwner(this);
  character_->SetLink(this);
  cachedTransform_ = transform();
  if (cachedTransform_) cachedTransform_->SetPosition(character_->GetPosition());
  character_->RotationChanged.Add(battle::ContextEvent<>::HandlerType::Bind<&CharacterAgent::SyncRotation>(*this));
  attached_ = true;
  // The event reports only later changes, so the current rotation is copied once by hand. This
  // needs cachedTransform_ to be set already.
  SyncRotation();
  rotationStates_ = std::make_unique<BodyRotationStates>(*this);
  OnAttached();
}

// Empty component slots are skipped, and OnReady runs after the last component has been told.
void CharacterAgent::NotifyAttached() {
  if (!character_) return;
  for (size_t slot = 0; slot < character_->GetComponentCount(); ++slot) {
    if (CharacterComponent* component = character_->GetComponent(slot)) component->OnAgentAttached(*this);
  }
  OnReady();
}


void CharacterAgent::Release() {
  if (released_) return;
  // Set before anything else, so a hook that calls Release again, or the OnDestroy that follows
  // from destroying the object, returns at once.
  released_ = true;
  if (rotationStates_) rotationStates_->Release();
  OnReleasing();
  OnReleased();
  presenter_->CancelAll();
  cameraTarget_->Leave();
  if (character_ && attached_) {
    OnDetached();
    character_->RotationChanged.Remove(
        battle::ContextEvent<>::HandlerType::Bind<&CharacterAgent::SyncRotation>(*this));
    // Owner and link are cleared only if they still point here. If another agent has attached to
    // the same character meanwhile, its link survives this release.
    if (character_->GetOwner() == this) character_->SetOwner(nullptr);
    if (character_->GetLink() == this) character_->SetLink(nullptr);
    attached_ = false;
  }
  // Last: with a frame loop the object goes at the end of the frame, else its handles die now.
  if (!destroying_ && engine::IsAlive(gameObject().get())) engine::Object::Destroy(gameObject().get());
}

void CharacterAgent::OnDestroy() {
  // Tells Release that the object is already going, so it does not ask for its destruction again.
  destroying_ = true;
  Release();
}

// Both tests are needed: a released agent may still have a living object until the frame ends, and
// an object can be gone without a direct call to Release.
bool CharacterAgent::IsLive() const { return !released_ && engine::IsAlive(gameObject().get()); }

// Only asks for the object's destruction; unlinking is left to OnDestroy, which calls Release.
void CharacterAgent::DestroyView() {
  if (engine::IsAlive(gameObject().get())) engine::Object::Destroy(gameObject().get());
}

void CharacterAgent::Deactivate() {
  if (!character_) return;
  cc::CommandCenter::SetFlagB(character_, true);
  StopPoseWork();
  cc::CommandCenter::ClearAction(character_);
}

// Only lifts the flag set by Deactivate. Blends finished, timers cancelled and the action cleared
// there are not restored.
void CharacterAgent::Reactivate() {
  if (character_) cc::CommandCenter::SetFlagB(character_, false);
}

// Logs an error for an empty slot and also when there is no character. NotifyItem does the same
// kind of lookup but stays silent on a miss.
Equipment* CharacterAgent::ForwardTarget(uint16_t slotId) const {
  Equipment* item = character_ ? character_->GetItem(slotId) : nullptr;
  if (!item) Log::ErrorFormat("CharacterAgent: no item in slot {0} to forward to", slotId);
  return item;
}

void CharacterAgent::ForwardToItem(uint16_t slotId, int32_t value, const std::any& object) {
  if (Equipment* item = ForwardTarget(slotId)) item->OnForwarded(value, object);
}

void CharacterAgent::ForwardToItemB(uint16_t slotId, int32_t value, const std::any& object) {
  if (Equipment* item = ForwardTarget(slotId)) item->OnForwardedB(value, object);
}

void CharacterAgent::ClearAuxObject() {
  if (character_) character_->SetAuxObject(nullptr);
}

void CharacterAgent::SetAuxObject(ISessionObject* object) {
  if (character_) character_->SetAuxObject(object);
}

void CharacterAgent::EnterDown(int32_t a, int32_t b, const engine::Vector3& direction) {
  if (character_) character_->StartDown(a, b, direction);
}

void CharacterAgent::TickAgent() {
  // StepDown uses character_ without a check and relies on this guard.
  if (released_ || !character_) return;
  if (rotationStates_) rotationStates_->Update();
  if (commander_) commander_->UpdateBlends();
  presenter_->Update();
  if (ISessionObject* aux = character_->GetAuxObject()) aux->OnFrame();
  StepDown();
}

// Moves the down sequence on by at most one state per call, with both limits counted from the same
// start time. With DownDuration 1.5, ExtraTime 0.5 and HoldTime 1, state 1 becomes 2 at 2 seconds
// and 2 becomes 3 at 3 seconds.
void CharacterAgent::StepDown() {
  const int32_t state = character_->GetBlockedState();
  if (state != 1 && state != 2) return;  // the setter keeps it within 0 to 3
  const auto& down = settings::BattleSettings::GetInstance().CharacterCore.Down;
  const DownTrajectory& t = character_->GetDownTrajectory();
  const float e = CharacterCommander::GetNow() - character_->GetDownStartTime();
  if (state == 2) {
    if (e >= t.DownDuration + t.ExtraTime + down.HoldTime) character_->SetBlockedState(3);
    return;
  }
  if (commander_) {
    const float d = t.FallTime;
    const float u = t.InitialFallSpeed;
    const float a = down.FallAcceleration;
    if (e < d) {
      // The share of the path covered under constant acceleration.
      const float whole = d * (u + a / 2 * d);
      // Distance so far over whole distance. With d = 0.5, u = 2 and a = 10, whole is 2.25; at e =
      // 0.25 the distance is 0.8125, so f is about 0.36, less than half the path at half the time.
      // A whole of zero or less counts as finished, which avoids dividing by zero.
      const float f = whole > 0 ? e * (e * a / 2 + u) / whole : 1.0f;
      commander_->SetPositionTargetA(t.StartPosition + (t.LandingPoint - t.StartPosition) * std::clamp(f, 0.0f, 1.0f));
      const engine::Vector3 eye = character_->GetPosition() + down.ViewOffset;
      commander_->SetViewPoint(t.StartViewPoint + (eye - t.StartViewPoint) * f);
    } else {
      // After the fall, targets are sent only while the character is off the landing point or the
      // view off the eye point, so a body at rest causes no repeated commands.
      const engine::Vector3& p = character_->GetPosition();
      if (p.x != t.LandingPoint.x || p.y != t.LandingPoint.y || p.z != t.LandingPoint.z) {
        commander_->SetPositionTargetA(t.LandingPoint);
      }
      const engine::Vector3 eye = character_->GetPosition() + down.ViewOffset;
      const engine::Vector3& v = character_->GetViewPoint();
      if (v.x != eye.x || v.y != eye.y || v.z != eye.z) commander_->SetViewPoint(eye);
    }
  }
  // Stands outside the commander check, so the state moves on even when nothing drives the
  // position.
  if (e >= t.DownDuration + t.ExtraTime) character_->SetBlockedState(2);
}

void CharacterAgent::FadeWeightOutAt(std::optional<float> startTime, float duration) {
  if (!commander_) return;
  // With a start time, the fade gets only the time that is left. Start 10, duration 2 and now 11.5
  // leave 0.5; at 13 the result would be negative and becomes 0, so a late call still ends on
  // schedule.
  if (startTime) duration = std::max(*startTime + duration - CharacterCommander::GetNow(), 0.0f);
  commander_->FadeWeightOut(duration);
}

void CharacterAgent::StopPoseWork() {
  if (commander_) commander_->FinishBlends();
  presenter_->CancelAll();
}

float CharacterAgent::GetCapsuleHeight() const {
  return settings::BattleSettings::GetInstance().CharacterCore.Movement.StandingHeight;
}

void CharacterAgent::SyncRotation() {
  if (cachedTransform_ && character_) cachedTransform_->SetRotation(character_->GetRotation());
}

// Blends are finished and timers cancelled first, so they cannot overwrite the values set below. A
// part absent from the snapshot leaves the current values alone.
void CharacterAgent::ApplyStateSnapshot(const StateSnapshot& snapshot) {
  StopPoseWork();
  if (!character_) return;
  if (snapshot.BodyPart) {
    cc::CommandCenter::SetValueC(character_, engine::Quaternion::Euler(0, snapshot.BodyPart->Yaw, 0));
    cc::CommandCenter::SetValueD(character_, snapshot.BodyPart->Value);
    cc::CommandCenter::SetValueA(character_, snapshot.BodyPart->Bits);
  }
  if (snapshot.SecondPart) cc::CommandCenter::SetValueB(character_, *snapshot.SecondPart);
}

void CharacterAgent::SendPlanarValue(float x, float y) {
  if (character_) cc::CommandCenter::SetPairB(character_, engine::Vector2{x, y});
}

void CharacterAgent::Revive(IdPair displayPair, int32_t lifeStage, battle::ISceneItem* linkedObject,
                            engine::Ref<engine::Component> cameraAnchor) {
  if (!character_) return;
  character_->Revive(displayPair, lifeStage, linkedObject, cameraAnchor);
  ApplyStateHeight(0);
}

// Modes 1 and 2 set the anchor; any other mode clears it, but only if the given anchor is the
// current one. If A was replaced by B, a late clear for A leaves B in place. Callers must make
// sure there is a character.
void CharacterAgent::SetCameraAnchor(engine::Ref<engine::Component> anchor, int32_t mode) {
  if (mode == 1 || mode == 2) {
    character_->SetCameraAnchor(anchor);
  } else if (character_->GetCameraAnchor() == anchor) {
    character_->SetCameraAnchor({});
  }
}

namespace {
// One tally shared by all agents, changed only in AnchorCameraAt.
CharacterAgent::AnchorTally anchorTally;
}  // namespace

const CharacterAgent::AnchorTally& CharacterAgent::GetAnchorTally() { return anchorTally; }

void CharacterAgent::AnchorCameraAt(battle::IViewingProp* prop, int32_t phase) {
  if (!character_) return;
  // The prop interface need not be a scene component, hence the cast across types. A null prop
  // returns quietly; a prop of another kind is logged.
  auto* component = dynamic_cast<engine::Component*>(prop);
  if (!component) {
    if (prop) Log::Error("CharacterAgent: a viewing prop that is no scene component cannot anchor the camera");
    return;
  }
  const engine::Ref<engine::Component> before = character_->GetCameraAnchor();
  SetCameraAnchor(engine::Ref<engine::Component>(component), phase);
  const engine::Ref<engine::Component> after = character_->GetCameraAnchor();
  // Counts results, not requests: setting the same anchor again adds nothing, and going from A
  // straight to B counts as anchored but not as left.
  if (after && !(after == before)) ++anchorTally.anchored;
  if (before && !after) {
    ++anchorTally.left;
    anchorTally.lastKeptId = character_->GetSpecialModeId();
  }
}

// Follows the same set-or-clear rule as SetCameraAnchor. The returned object is the one linked
// afterwards, so a caller whose clear did not match gets the object that stayed.
battle::ISceneItem* CharacterAgent::SetLinkedObject(battle::ISceneItem* object, int32_t mode) {
  if (mode == 1 || mode == 2) {
    character_->SetLinkedObject(object);
  } else if (character_->GetLinkedObject() == object) {
    character_->SetLinkedObject(nullptr);
  }
  return character_->GetLinkedObject();
}

void CharacterAgent::EnsureFirstView() {
  if (character_ && !character_->IsViewInFirstMode()) character_->SwitchToFirstView();
}

void CharacterAgent::EnsureSecondView() {
  if (character_ && character_->IsViewInFirstMode()) character_->SwitchToSecondView();
}

// Prefers a living camera anchor, then the linked object, then this agent, so the result is never
// null. An anchor or linked object that is no session object is passed over.
ISessionObject* CharacterAgent::GetFocusTarget() {
  if (character_) {
    if (engine::Ref<engine::Component> anchor = character_->GetCameraAnchor(); engine::IsAlive(anchor.get())) {
      if (auto* target = dynamic_cast<ISessionObject*>(anchor.get())) return target;
    }
    if (auto* linked = dynamic_cast<ISessionObject*>(character_->GetLinkedObject())) return linked;
  }
  return this;
}

void CharacterAgent::OnThirdPersonCamera(CameraParameters& parameters) {
  EventMessenger::Broadcast<>(EventIds::At(kThirdPersonCameraEvent), true);
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) {
    if (engine::Ref<engine::GameObject> root = context->GetRootObject(); engine::IsAlive(root.get())) {
      if (engine::Ref<engine::Camera> camera = root->GetComponentInChildren<engine::Camera>())
        camera->SetUseOcclusionCulling(true);
    }
  }
  // The mask and the switch of view apply even when no battle context or camera was found above.
  parameters.CullingMask = settings::BattleSettings::GetInstance().CharacterCore.ThirdPersonCullingMask;
  EnsureSecondView();
}

void CharacterAgent::OnFirstPersonCamera() { EnsureFirstView(); }

void CharacterAgent::NotifyItem(uint16_t objectId, const std::any& object) {
  if (!character_) return;
  if (Equipment* item = character_->GetItem(objectId)) item->OnObjectNotice(object);
}

namespace {
// Zero covers a missing item, a missing row and an item with no group; GetSwapPair treats a zero
// group as having no partner.
int32_t GroupOf(const Equipment* item) { return item && item->GetConfig() ? item->GetConfig()->GetPairGroup() : 0; }

std::string Describe(const Equipment* item) {
  return item ? std::to_string(item->GetItemConfigId()) : std::string("none");
}
}  // namespace

// For kinds 1 and 2 the matching loadout item comes first and the given item second. For kind 0
// the given item comes first, joined by the item in use only if that is a different item of
// another group and the given one is neither selected nor its effective item. On bad input the
// item comes back alone.
ItemPair CharacterAgent::GetSwapPair(Equipment* item) const {
  if (!item || !character_ || !item->GetConfig()) {
    Log::Error("CharacterAgent: no item row for a swap pair");
    return {item, nullptr};
  }
  const int32_t kind = item->GetConfig()->GetLoadoutKind();
  ItemPair pair;
  switch (kind) {
    case 1:
      pair = {character_->GetLoadoutEquipment1(), item};
      break;
    case 2:
      pair = {character_->GetLoadoutEquipment2(), item};
      break;
    case 0: {
      Equipment* inUse = character_->GetActiveEquipment();
      Equipment* second = inUse;
      if (inUse == item || GroupOf(item) == 0) {
        second = nullptr;
      } else if (inUse && (item == character_->GetSelectedEquipment() || GroupOf(inUse) == GroupOf(item) ||
                           item == inUse->GetEffectiveItem())) {
        second = nullptr;
      }
      pair = {item, second};
      break;
    }
    default:
      Log::ErrorFormat("CharacterAgent: loadout kind {0} is out of range", kind);
      return {item, nullptr};
  }
  // Kind 0 never pairs an item with itself, so this is reached when the given item already is the
  // loadout item of kind 1 or 2. The pair is logged and still returned unchanged.
  if (pair.First == pair.Second) {
    const Equipment* inUse = character_->GetActiveEquipment();
    Log::Error("CharacterAgent: swap pair of one item: selected " + Describe(character_->GetSelectedEquipment()) +
               ", in use " + std::to_string(inUse ? inUse->GetItemConfigId() : -1) + ", item " + Describe(item) +
               ", other " + Describe(pair.Second));
  }
  return pair;
}

// The given item is returned first even when null; the item in use joins it only if the config
// rule accepts the two rows.
ItemPair CharacterAgent::GetActivePair(Equipment* item) const {
  Equipment* inUse = character_ ? character_->GetActiveEquipment() : nullptr;
  const bool pairs = item && item->GetConfig() &&
                     config::PairsWithItemInUse(*item->GetConfig(), inUse ? inUse->GetConfig() : nullptr, inUse == item);
  return {item, pairs ? inUse : nullptr};
}

int CharacterAgent::GetCharacterId() const { return character_ ? character_->GetCharacterId() : 0; }

engine::Vector3 CharacterAgent::GetPosition() const {
  return character_ ? character_->GetPosition() : engine::Vector3{};
}

engine::Vector3 CharacterAgent::Query6() const { return GetPosition(); }

void CharacterAgent::FillViewInfo(int32_t& reactionIndex, float& reactionTime) const {
  reactionIndex = character_->GetReactionIndex();
  reactionTime = character_->GetReactionTime();
}

void CharacterAgent::SetItemViewState(int32_t a, int32_t b, float c, float d) {
  itemView_ = {a, b, c, d, engine::Time::timeAsDouble()};
}

// Uses up the state left by SetItemViewState: clearing it means a second use without a new state
// only logs a warning.
void CharacterAgent::ApplyUse237() {
  if (!itemView_.IsSet()) {
    Log::WarningFormat("CharacterAgent: character {0} used its item view with no state set", GetCharacterId());
    return;
  }
  Log::InfoFormat("CharacterAgent: character {0} used its item view ({1}, {2})", GetCharacterId(), itemView_.a,
                  itemView_.b);
  itemView_ = {};
}

void CharacterAgent::AttachTarget(uint16_t value, int32_t code, IAgentEquipment* second) {
  if (second == this) {
    Log::WarningFormat("CharacterAgent: character {0} named itself as its item's target; ignored",
                       GetCharacterId());
    return;
  }
  // The abandon code clears the target whatever the other arguments say. The hook below runs for
  // both setting and clearing, after the field has its new value.
  itemTarget_ = code == kTargetAbandoned ? ItemTarget{} : ItemTarget{value, code, second};
  Log::InfoFormat("CharacterAgent: character {0}'s item {1} {2} its target", GetCharacterId(), value,
                  itemTarget_.target ? "works on" : "let go of");
  OnItemTargetChanged();
}

void CharacterAgent::DetachTarget(int32_t code, IAgentEquipment* second) {
  (void)code;
  // Only the target this agent holds; a replay of an older relay leaves a newer one alone.
  if (itemTarget_.target != second) return;
  itemTarget_ = {};
  OnItemTargetChanged();
}

}  // namespace kestrel::character
