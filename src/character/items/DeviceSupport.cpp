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
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "core/StateRegistry.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/physics/Collider.h"
#include "net/lobby/NetworkManager.h"
#include "settings/DeviceToolConfigs.h"
#include "world/queries/PrefabCaches.h"

namespace kestrel::character {

void DeviceTargetLink::RemapReferences(const engine::CloneMap& map) { Target = map.Remap(Target); }

namespace {
engine::Collider* ColliderOf(const std::any& component) {
  if (const auto* c = std::any_cast<engine::Collider*>(&component)) return *c;
  if (const auto* r = std::any_cast<engine::Ref<engine::Collider>>(&component)) return r->get();
  return nullptr;
}

const ActionState* HeldState(const LocalCharacterAgent& agent) {
  EquipmentController* held = agent.GetHeldController();
  return held ? held->GetStateMachine().GetCurrent() : nullptr;
}
}  // namespace

void DeviceTargetTracker::Follow() {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (following_ || !context) return;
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
  if (collider && collider == collider_.get()) Clear();
}

void DeviceTargetTracker::OnObjectGone(ecs::PackedId id) {
  if (GetTargetId() == id) Clear();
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

engine::Ref<world::AnchorSet> PlaceAnchorModel(int32_t kind, engine::Vector3 position, engine::Quaternion rotation) {
  engine::Ref<world::AnchorSet> model = StateRegistry::Get<world::AnchorSet>(kind);
  if (!model) return model;
  engine::Transform* t = model->transform().get();
  t->SetPosition(position);
  t->SetRotation(rotation);
  return model;
}

void FillAnchorPose(LerpData& pose, float duration, const world::AnchorSet& model,
                    std::pair<int32_t, int32_t> anchors, std::optional<engine::Quaternion> turn) {
  engine::Vector3 p1, p2;
  engine::Quaternion r1, r2;
  world::PhysicsQuery::GetAnchorPose(model, anchors.first, p1, r1, turn);
  world::PhysicsQuery::GetAnchorPose(model, anchors.second, p2, r2, turn);
  pose.Reset();
  pose.Duration = duration;
  pose.ViewPoint = p2;
  pose.AimRotationB = r2;
  pose.Position = p1;
  pose.Rotation = r1;
  pose.LookRotation = r1;
}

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
                    engine::Quaternion rotation, const Character& character,
                    const settings::DeviceAnchorIndices& indices, bool strict, const char* who) {
  engine::Ref<world::AnchorSet> model = PlaceAnchorModel(kind, position, rotation);
  if (!model) return false;
  const bool behind = world::PhysicsQuery::IsPointBehind(*model, character.GetPosition());
  FillAnchorPose(pose, duration, *model, PickDeviceAnchors(indices, behind, character.GetMotionState(), strict, who));
  return true;
}

void RecallReferencePose(const DeployableToolController& tool, const Character& character, engine::Vector3& position,
                         engine::Quaternion& rotation) {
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
  const engine::Vector2 timing = tool.RecallActionTiming();
  LocalCharacterAgent* owner = tool.GetOwner();
  if (Character* c = owner ? owner->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, DeployableToolController::kRecallAction, timing.x, timing.y);
  if (behind) SendBehindNotice(tool.GetItem().GetSlotId());
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendActionStateVec(DeployableToolController::kRecallAction, timing);
}

void PreloadDeviceModels(int32_t kind, const std::string& anchor, const std::string& preview,
                         const std::string& placed) {
  auto load = [kind](const std::string& path) {
    engine::Ref<engine::GameObject> prefab = engine::Resources::Load<engine::GameObject>(path);
    if (!prefab) Log::Error("device models of kind " + std::to_string(kind) + ": no prefab at \"" + path + "\"");
    return prefab;
  };
  if (!anchor.empty()) {
    if (engine::Ref<engine::GameObject> prefab = load(anchor)) {
      if (engine::Ref<world::AnchorSet> set = prefab->GetComponent<world::AnchorSet>())
        world::PrefabCacheA::Preload(kind, set);
      else
        Log::Error("device models of kind " + std::to_string(kind) + ": \"" + anchor + "\" has no anchor set");
    }
  }
  if (!preview.empty())
    if (engine::Ref<engine::GameObject> prefab = load(preview)) world::PrefabCacheB::Preload(kind, prefab);
  if (!placed.empty())
    if (engine::Ref<engine::GameObject> prefab = load(placed)) world::PrefabCache::Preload(kind, prefab);
}

world::PlacementCheckBox MakeCheckBox(const settings::DeviceCheckBox& box) {
  return {engine::Bounds(box.Bounds.Center, box.Bounds.Size), box.LayerMask};
}

void FillPlacementRequest(const Character& character, const std::vector<world::PlacementCheckBox>& boxes,
                          world::PlacementRequest& request) {
  request.position = character.GetPosition();
  request.rotation = character.GetViewRotation();
  request.halfHeight = character.GetStateHeight().y;
  if (!request.boxes) request.boxes.emplace();
  request.boxes->assign(boxes.begin(), boxes.end());
}

namespace {
void Send463(uint32_t kind, uint64_t value) {
  auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  if (!sender) return;
  net::NetArgLists data;
  data.IntArgs.emplace().Add(net::NetU64(value));
  sender->SendMessage463(kind, data);
}
}  // namespace

void SendDevicePoseFlag(int flag) { Send463(2, static_cast<uint64_t>(flag)); }

void SendBehindNotice(uint16_t slotId) { Send463(10, slotId); }

int32_t GetDevicePhase() { return battle::ObjectiveController::GetInstance()->GetState(); }

void SetDevicePhase(int32_t phase) {
  battle::ObjectiveController::SetValueAndSend(*battle::ObjectiveController::GetInstance(), phase);
}

bool HeldItemCanUse(const LocalCharacterAgent& agent) {
  const ActionState* s = HeldState(agent);
  return s && s->CanUseItem();
}

bool HeldItemCanInteract(const LocalCharacterAgent& agent) {
  const ActionState* s = HeldState(agent);
  return s && s->CanInteract();
}

bool DeviceAgentReady(const LocalCharacterAgent& agent) {
  return agent.GetCharacterRef() && !agent.IsBlocked() && agent.HeldItemAllowsUse();
}

void ScoreLookTarget(const Character& character, OfferedOperation& operation, std::optional<engine::Vector3> point) {
  if (!point) {
    operation.SetMinor(OrderKey::MaxValue().Minor);
    return;
  }
  const world::ReachCandidate d =
      world::PhysicsQuery::GetRayPointDistance(character.GetViewPoint(), character.GetAimDirection(), *point);
  operation.SetMinor(WeightedSum::Compute(d.lineDistanceSq, d.distanceSq));
}

}  // namespace kestrel::character
