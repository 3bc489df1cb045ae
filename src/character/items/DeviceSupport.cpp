/*
 * Tracks the object a device can be used on and builds the poses, messages and scores that go with
 * using it. Trigger contacts set the tracker's target; leaving the same collider, entering a
 * matching trigger without a link, or a destroyed-object event clears it. A device pose is built
 * in order: the anchor model is placed, the character's side of it is judged, that side selects
 * two anchor indices, and the two anchors fill the record. Messages are dropped when the network
 * manager's sender is not a RequestSender.
 */
#include "character/items/DeviceSupport.h"

#include <string>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/modes/ObjectiveController.h"
#include "character/OrderKey.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/ItemView.h"
#include "character/items/PlacedToolBase.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "core/StateRegistry.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "net/lobby/NetworkManager.h"
#include "settings/DeviceToolConfigs.h"

namespace kestrel::character {

// Clone copies the link member by member, so the copy's Target still refers to the source's holder
// until it is remapped here.
void DeviceTargetLink::RemapReferences(const engine::CloneMap& map) { Target = map.Remap(Target); }

namespace {
// The pointer form of any_cast yields null on a type mismatch instead of throwing, so an empty or
// foreign argument ends as null.
engine::Collider* ColliderOf(const std::any& component) {
  if (const auto* c = std::any_cast<engine::Collider*>(&component)) return *c;
  if (const auto* r = std::any_cast<engine::Ref<engine::Collider>>(&component)) return r->get();
  return nullptr;
}
}  // namespace

void DeviceTargetTracker::Follow() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  // Following twice would add the handler twice. Without a battle the flag stays false, so a later
  // call can still succeed.
  if (following_ || !context) return;
  // The handler captures a bare `this`, so it must not outlive the tracker; the destructor calls
  // Unfollow for that reason.
  gone_ = [this](int32_t, ecs::PackedId id) { OnObjectGone(id); };
  context->ObjectDestroyed.Add(gone_);
  following_ = true;
}

void DeviceTargetTracker::Unfollow() {
  if (!following_) return;
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->ObjectDestroyed.Remove(gone_);
  following_ = false;
}

void DeviceTargetTracker::OnTriggerEnter(const std::any& component) {
  engine::Collider* collider = ColliderOf(component);
  if (!collider) return;
  engine::GameObject* object = collider->gameObject().get();
  if (!object || !object->CompareTag(kTriggerTag) || object->name() != kTriggerName) return;
  const engine::Ref<DeviceTargetLink> link = object->GetComponent<DeviceTargetLink>();
  if (!link) {
    Clear();
    return;
  }
  target_ = link->Target;
  collider_ = engine::Ref<engine::Collider>(collider);
}

void DeviceTargetTracker::OnTriggerExit(const std::any& component) {
  engine::Collider* collider = ColliderOf(component);
  // The collider is compared, not the target: after entering trigger A and then B, leaving A keeps
  // B's target, and leaving B clears it.
  if (collider && collider == collider_.get()) Clear();
}

namespace {
DeviceTargetTracker::GoneTally& Gone() {
  static DeviceTargetTracker::GoneTally tally;
  return tally;
}
}  // namespace

const DeviceTargetTracker::GoneTally& DeviceTargetTracker::GetGoneTally() { return Gone(); }

void DeviceTargetTracker::OnObjectGone(ecs::PackedId id) {
  ++Gone().heard;
  // Without a target the optional is empty and equals no id, so the event is counted and nothing
  // else happens.
  if (GetTargetId() != id) return;
  ++Gone().ownTarget;
  Clear();
}

void DeviceTargetTracker::Clear() {
  target_ = {};
  collider_ = {};
}

const Character* CharacterOf(const ActionState& state) {
  const EquipmentController* controller = state.GetController();
  const LocalCharacterAgent* agent = controller ? controller->GetOwner() : nullptr;
  return agent ? agent->GetCharacterRef() : nullptr;
}

// The side picks both indices, the motion state only the second. With behind true, state 3 gives
// {FirstBehind, CrouchBehind}; state 5 gives {FirstBehind, StandBehind}, with an error logged if
// strict.
std::pair<int32_t, int32_t> PickDeviceAnchors(const settings::DeviceAnchorIndices& indices, bool behind,
                                              int32_t motionState, bool strict, const char* who) {
  const int32_t first = behind ? indices.FirstBehind : indices.FirstFront;
  if (motionState == 3) return {first, behind ? indices.CrouchBehind : indices.CrouchFront};
  // Refusing here would leave the place or recall sequence stuck in its first step.
  if (strict && motionState != 1 && motionState != 2)
    Log::Error(std::string(who) + ": no anchors for motion state " + std::to_string(motionState) +
               "; the standing anchors are used");
  return {first, behind ? indices.StandBehind : indices.StandFront};
}

void FillAnchorPose(LerpData& pose, float duration, const world::AnchorSet& model,
                    std::pair<int32_t, int32_t> anchors, std::optional<engine::Quaternion> turn) {
  const AnchorPose first = ReadAnchor(model, anchors.first, turn);
  const AnchorPose second = ReadAnchor(model, anchors.second, turn);
  // The reset must precede the assignments, which it would otherwise wipe; fields not assigned
  // below keep their reset values.
  pose.Reset();
  pose.Duration = duration;
  pose.ViewPoint = second.position;
  pose.AimRotationB = second.rotation;
  pose.Position = first.position;
  pose.Rotation = first.rotation;
  pose.LookRotation = first.rotation;
}

// Returns the first component that implements the interface; a missing view or a primary object
// that is not a GameObject gives null.
IRecallingModel* RecallingModelOf(const Equipment& item) {
  const IItemView* view = item.GetView();
  engine::Ref<engine::Object> model = view ? view->GetPrimaryObject() : engine::Ref<engine::Object>();
  if (auto* object = dynamic_cast<engine::GameObject*>(model.get())) {
    for (const auto& component : object->GetComponents<engine::Component>())
      if (auto* recalling = dynamic_cast<IRecallingModel*>(component.get())) return recalling;
  }
  return nullptr;
}

bool FillDevicePose(LerpData& pose, float duration, int32_t kind, engine::Vector3 position,
                    engine::Quaternion rotation, const Character& character, const AnchorPicker& anchors) {
  world::AnchorSet* model = PlaceAnchorModel(kind, position, rotation);
  if (!model) return false;
  // The side is judged against the model just placed, so placing must come first. The picker must
  // hold a callable, since an empty std::function throws.
  FillAnchorPose(pose, duration, *model, anchors(world::PhysicsQuery::IsPointBehind(*model, character.GetPosition())));
  return true;
}

void RecallReferencePose(const DeployableToolController& tool, const Character& character, engine::Vector3& position,
                         engine::Quaternion& rotation) {
  // The character's pose is written first, so both outputs are set on each early return and when
  // the object is not an ILocatedObject.
  position = character.GetPosition();
  rotation = character.GetRotation();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const std::optional<ecs::PackedId> id = tool.GetRecallTargetId();
  if (!context || !id) return;
  if (const auto* located = dynamic_cast<const ILocatedObject*>(context->FindWorldObject(*id))) {
    position = located->GetPosition();
    rotation = located->GetRotation();
  }
}

void PlayDeviceRecall(DeployableToolController& tool, bool behind) {
  // The timing is read once, so the local action and the reported one carry the same values.
  // Without an owner or character the local action is skipped, but the messages still go out.
  const engine::Vector2 timing = tool.RecallActionTiming();
  LocalCharacterAgent* owner = tool.GetOwner();
  if (Character* c = owner ? owner->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, DeployableToolController::kRecallAction, timing.x, timing.y);
  if (behind) SendBehindNotice(tool.GetItem().GetSlotId());
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendActionStateVec(DeployableToolController::kRecallAction, timing);
}

world::PlacementCheckBox MakeCheckBox(const settings::DeviceCheckBox& box) {
  return {engine::Bounds(box.Bounds.Center, box.Bounds.Size), box.LayerMask};
}

void FillPlacementRequest(const Character& character, const std::vector<world::PlacementCheckBox>& boxes,
                          world::PlacementRequest& request) {
  request.position = character.GetPosition();
  request.rotation = character.GetViewRotation();
  request.halfHeight = character.GetStateHeight().y;
  // An existing vector is kept so its storage can be reused; assign replaces the contents, so
  // boxes from an earlier request do not linger.
  if (!request.boxes) request.boxes.emplace();
  request.boxes->assign(boxes.begin(), boxes.end());
}

void SendBehindNotice(uint16_t slotId) {
  auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  if (!sender) return;
  net::NetArgLists data;
  data.IntArgs.emplace().Add(net::NetU64(slotId));
  sender->SendMessage463(10, data);
}

int32_t GetDevicePhase() { return battle::ObjectiveController::GetInstance()->GetState(); }

void SetDevicePhase(int32_t phase) {
  battle::ObjectiveController::SetValueAndSend(*battle::ObjectiveController::GetInstance(), phase);
}

bool DeviceAgentReady(const LocalCharacterAgent& agent) {
  return agent.GetCharacterRef() && !agent.IsBlocked() && agent.HeldItemAllowsUse();
}

void ScoreLookTarget(const Character& character, OfferedOperation& operation, std::optional<engine::Vector3> point) {
  if (!point) {
    // A lower minor part is offered sooner, so the maximum ranks an operation without a point
    // behind those with a smaller score.
    operation.SetMinor(OrderKey::MaxValue().Minor);
    return;
  }
  const world::ReachCandidate d =
      world::PhysicsQuery::GetRayPointDistance(character.GetViewPoint(), character.GetAimDirection(), *point);
  operation.SetMinor(WeightedSum::Compute(d.lineDistanceSq, d.distanceSq));
}

}  // namespace kestrel::character
