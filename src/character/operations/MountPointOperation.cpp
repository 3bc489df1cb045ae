/*
 * Lets the local character install an item on the level's mount points and take an installed
 * device back. Update drops destroyed points, searches for a place while the item is in hand or
 * for a device while it is not, then acts on one press and clears them all. Both searches walk
 * points_ but leave their results apart: the place search in the controller's mount point, the
 * retrieve search in the target of retrieve_. RequestUse and LetGo mark a press, and the next
 * Update turns it into a switch or an input to the controller.
 */
#include "character/operations/MountPointOperation.h"

#include <algorithm>

#include "battle/systems/BattleHints.h"
#include "character/core/Character.h"
#include "character/items/ItemModeController.h"
#include "character/items/MountedObject.h"
#include "character/items/SceneToolItems.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/TimedOperation.h"
#include "engine/DebugDraw.h"
#include "engine/GameObject.h"
#include "settings/BattleSettings.h"
#include "settings/MountDeployableConfig.h"
#include "battle/commands/CommandCenter.h"
#include "core/Log.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {
battle::BattleHints& Hints() { return battle::BattleHints::GetInstance(); }
using Handler = battle::ContextEvent<>::HandlerType;
using HeldHandler = battle::ContextEvent<EquipmentController*>::HandlerType;

// Falls back to a default-built config when there is no controller or it has none, so callers can
// read fields without a null check. The static keeps the returned reference valid after the call.
const settings::MountDeployableConfig& ConfigOf(const ItemModeController* c) {
  static const settings::MountDeployableConfig defaults;
  const settings::MountDeployableConfig* config = c ? c->GetMountConfig() : nullptr;
  return config ? *config : defaults;
}

/// The object's mount-point component (null without the tag or one).
engine::Ref<engine::Component> MountPointComponentOf(engine::GameObject* object) {
  // The tag test comes first so that untagged objects skip the walk over their components. The
  // component is returned as a Ref, not as a MountPoint, so that the caller can watch whether it
  // still exists.
  if (!object || !object->CompareTag(MountPointOperation::kMountPointTag)) return nullptr;
  for (const engine::Ref<engine::Component>& component : object->GetComponents<engine::Component>())
    if (dynamic_cast<MountPoint*>(component.get())) return component;
  return nullptr;
}

/// A stable insertion sort: the lists are a few dozen entries, and std::stable_sort takes a buffer from the
/// heap on every call.
template <class T, class Less>
void StableSort(std::vector<T>& v, Less less) {
  for (size_t i = 1; i < v.size(); ++i) {
    T item = v[i];
    size_t j = i;
    // Shifts only while the item is strictly less than its left neighbour, so equal entries keep
    // their order. Keys 3, 1, 2 become 1, 3, 2 after the first pass and 1, 2, 3 after the second.
    for (; j > 0 && less(item, v[j - 1]); --j) v[j] = v[j - 1];
    v[j] = item;
  }
}

/// The body's half height the path test sweeps: the crouching height in motion state 3.
float PathHalfHeight(const Character& c) {
  const auto& core = settings::BattleSettings::GetInstance().CharacterCore;
  return 0.5f * (c.GetMotionState() == 3 ? core.Movement.CrouchingHeight : core.Movement.StandingHeight);
}
}  // namespace

// ---- requests ----

bool MountPlaceRequest::IsAllowedInMotionState() const { return controller_ && controller_->CheckMotionStateAllowed(); }
void MountPlaceRequest::SetOperationFromConfigA() { SetOperationId(ConfigOf(controller_).PlaceOperationA); }
void MountPlaceRequest::SetOperationFromConfigB() { SetOperationId(ConfigOf(controller_).PlaceOperationB); }
int32_t MountPlaceRequest::GetPendingHint() { return Hints().GetPendingHint(); }
void MountPlaceRequest::SetPendingHint(int32_t id) { Hints().SetPendingHint(id); }

// The operation's value is looked up once and narrowed to 16 bits. GetOrderKey reads the stored
// value, so a later SetOperationValue changes the request's rank.
MountRetrieveRequest::MountRetrieveRequest(ItemModeController* controller)
    : controller_(controller), value_(static_cast<int16_t>(TimedOperation::ValueOf(kOperationId))) {
  SetOperationId(kOperationId);
}

const settings::MountDeployableConfig* MountRetrieveRequest::GetItemConfig() const {
  return controller_ ? controller_->GetMountConfig() : nullptr;
}

void MountRetrieveRequest::SetCounter(int32_t value) {
  Log::ErrorFormat("MountRetrieveRequest: setting the count ({0}) is not supported", value);
}

// ---- operation ----

MountPointOperation::MountPointOperation(LocalCharacterAgent& agent, Equipment* item)
    : AgentOperation(agent),
      retrieve_(nullptr),
      place_(nullptr) {
  if (item) {
    // The item's one controller: the hands switch to the one the agent files for the item, so a second one
    // made beside it would never be held.
    EquipmentController* filed = agent.FindController(item->GetSlotId());
    // The filed controller is taken only if it holds this very item and has the right class. One
    // filed for another item in the same slot yields null here, and a new controller is made
    // below.
    controller_ = filed && &filed->GetItem() == item ? dynamic_cast<ItemModeController*>(filed) : nullptr;
    if (!controller_) {
      // The agent takes ownership through the unique_ptr. This class keeps a plain pointer and
      // must not delete it.
      controller_ = static_cast<ItemModeController*>(
          agent.AdoptController(std::make_unique<ItemModeController>(agent, *item)));
      // Only a newly made controller is set up here; one the agent had already filed is used as it
      // stands.
      controller_->Setup();
      controller_->PrepareStates();
    }
  }
  if (controller_) {
    // Both handlers are bound to this object, so Release has to remove them before it dies;
    // otherwise the events would call into a destroyed operation.
    controller_->Changed.Add(Handler::Bind<&MountPointOperation::OnControllerEvent>(*this));
    agent.HeldControllerRemoved.Add(HeldHandler::Bind<&MountPointOperation::OnHeldControllerRemoved>(*this));
  }
  // The initializer list built both requests with a null controller, because the controller is
  // only known at this point. They are replaced now that it is.
  place_ = MountPlaceRequest(controller_);
  retrieve_ = MountRetrieveRequest(controller_);
  for (const engine::Ref<engine::GameObject>& object : engine::GameObject::FindGameObjectsWithTag(kMountPointTag))
    OnMountPointAdded(object.get());
}

MountPointOperation::~MountPointOperation() { Release(); }

// Undoes the constructor's two subscriptions and withdraws the retrieve offer. The agent was
// handed the address of the member retrieve_, so the offer must not outlast this object.
void MountPointOperation::Release() {
  if (controller_) {
    controller_->Changed.Remove(Handler::Bind<&MountPointOperation::OnControllerEvent>(*this));
    agent_.HeldControllerRemoved.Remove(HeldHandler::Bind<&MountPointOperation::OnHeldControllerRemoved>(*this));
  }
  WithdrawRetrieve();
}

void MountPointOperation::OnMountPointAdded(engine::GameObject* object) {
  engine::Ref<engine::Component> component = MountPointComponentOf(object);
  auto* point = dynamic_cast<MountPoint*>(component.get());
  if (!point) return;
  // This test has to run before AddMountPoint, which puts the point into points_ and would make
  // every new point look like a duplicate. The Ref stored beside the pointer is what
  // DropGonePoints checks later.
  if (std::find(points_.begin(), points_.end(), point) == points_.end()) levelPoints_.emplace_back(point, component);
  AddMountPoint(point);
}

void MountPointOperation::OnMountPointRemoved(engine::GameObject* object) {
  if (auto* point = dynamic_cast<MountPoint*>(MountPointComponentOf(object).get())) RemoveMountPoint(point);
}

void MountPointOperation::DropGonePoints() {
  // Walks backwards so that an erase moves only entries already visited. With three entries i
  // takes 2, 1 and 0; with an empty list the condition fails at once and the unsigned index is not
  // used.
  for (size_t i = levelPoints_.size(); i-- > 0;) {
    if (levelPoints_[i].second) continue;
    // Copied before the erase destroys the entry. From here on the pointer serves only as an
    // address to compare.
    MountPoint* gone = levelPoints_[i].first;
    levelPoints_.erase(levelPoints_.begin() + static_cast<std::ptrdiff_t>(i));
    // Its object is gone: nothing of it may be called, not even its highlight.
    if (controller_ && controller_->GetMountPoint() == gone) controller_->SetMountPoint(nullptr);
    points_.erase(std::remove(points_.begin(), points_.end(), gone), points_.end());
  }
}

void MountPointOperation::AddMountPoint(MountPoint* point) {
  if (point && std::find(points_.begin(), points_.end(), point) == points_.end()) points_.push_back(point);
}

// The controller lets go of the point before the lists do. A place press handled afterwards then
// finds no mount point and ends in ConfirmHint instead of using a removed one.
void MountPointOperation::RemoveMountPoint(MountPoint* point) {
  if (controller_ && controller_->GetMountPoint() == point) controller_->SetMountPoint(nullptr);
  points_.erase(std::remove(points_.begin(), points_.end(), point), points_.end());
  levelPoints_.erase(std::remove_if(levelPoints_.begin(), levelPoints_.end(),
                                    [point](const auto& entry) { return entry.first == point; }),
                     levelPoints_.end());
}

void MountPointOperation::OnControllerEvent() { Hints().HideHint(); }

void MountPointOperation::OnHeldControllerRemoved(EquipmentController* controller) {
  // The search runs only while the item is in hand; without this the last point found stays highlighted.
  if (controller_ && controller == controller_) ClearMountPoint();
}

int32_t MountPointOperation::GetOperationId() const {
  if (!controller_) return AgentOperation::GetOperationId();
  return agent_.GetHeldController() == controller_ ? controller_->GetSecondOperationId()
                                                   : controller_->GetUseOperationId();
}

// Refused when the controller rejects a use in the current motion state. Otherwise the press is
// only marked, and Update decides from the operation id whether to switch to the item or away from
// it.
void MountPointOperation::RequestUse() {
  if (!controller_ || !controller_->TryUseInMotionState(true)) return;
  const int32_t id = GetOperationId();
  if (id == controller_->GetUseOperationId() || id == controller_->GetSecondOperationId()) usePending_ = true;
}

void MountPointOperation::LetGo() {
  // Lifting the finger before the item has reached the hands does nothing, so a quick tap takes
  // the item out without installing it.
  if (!controller_ || agent_.GetHeldController() != controller_) return;
  controller_->SetStateFlag(0, 1);
  place_.Activate();
}

void MountPointOperation::ResetRequests() {
  usePending_ = false;
  place_.Clear();
  // Clear drops the press but keeps the target, unlike ClearTarget, so the device on offer
  // survives the end of the frame.
  retrieve_.Clear();
}

int32_t MountPointOperation::GetCount() const { return controller_ ? controller_->GetItem().GetUseCount() : 0; }

void MountPointOperation::SetCount(int32_t value) {
  if (controller_) battle::CommandCenter::SetItemCount(&controller_->GetItem(), value);
}

int32_t MountPointOperation::SelectOperationId() const { return controller_ ? controller_->SelectOperationId() : 0; }

// Needs a controller; both callers check for one. The highlight is cleared first, since the point
// can no longer be reached through the controller once the pointer is null.
void MountPointOperation::ClearMountPoint() {
  if (MountPoint* point = controller_->GetMountPoint()) point->ClearHighlight();
  controller_->SetMountPoint(nullptr);
}

// Starts afresh on each call: the old point is given up, candidates are gathered from every point
// and sorted, and the first one that passes the box test and the path test wins.
bool MountPointOperation::SearchMountPoints() {
  const Character* c = agent_.GetCharacterRef();
  if (!c || !controller_) return false;
  const engine::Vector3 eye = c->GetViewPoint(), aim = c->GetAimDirection();
  const settings::MountDeployableConfig& config = ConfigOf(controller_);
  const auto& settings = settings::BattleSettings::GetInstance().MountPointSettings;
  // Giving up the previous point before searching means that a failed search leaves the controller
  // without one, rather than with a place that is no longer reachable.
  ClearMountPoint();
  Hints().SetPendingHint(0);
  candidates_.clear();
  for (MountPoint* point : points_) {
    const int32_t hint = point->CollectCandidates(eye, aim, candidates_);
    // The last point with a nonzero hint wins here. A blocked candidate further down may overwrite
    // it, and an accepted one resets it to 0.
    if (hint != 0) Hints().SetPendingHint(hint);
  }
  // Nearest first, the smaller angle on a tie; equal keys keep the points' order.
  StableSort(candidates_, [](const MountCandidate& a, const MountCandidate& b) {
    // The angle decides only between exactly equal distances: (2.0, angle 10) comes before (2.0,
    // angle 15), and both come before (2.5, angle 3).
    return a.distance != b.distance ? a.distance < b.distance : a.angle < b.angle;
  });
  const engine::Vector3 from = c->GetPosition();
  const float halfHeight = PathHalfHeight(*c);
  bool accepted = false;
  for (const MountCandidate& candidate : candidates_) {
    engine::Bounds box(config.PlacementBounds.Center, config.PlacementBounds.Size);
    world::PhysicsQuery::PlaceBox(box, candidate.position, candidate.rotation);
    // The candidate's own height is replaced by one taken from the character. With the character
    // at y 10, extents.y 0.5 and Lift 0.1 the centre is at 10.6, so an upright box has its
    // underside at 10.1.
    box.center.y = from.y + box.extents.y + settings.Lift;
    if (!world::PhysicsQuery::IsBoxFree(box, candidate.rotation, settings.BlockingMask)) {
      Hints().SetPendingHint(kBlockedHint);
      continue;
    }
    // The path is tested to the place where the character would stand, which is derived from the
    // candidate's kind and pose, not to the candidate's own position.
    const engine::Vector3 stand = ItemModeController::GetStandPoint(candidate.kind, candidate.position, candidate.rotation);
    if (!world::PhysicsQuery::IsPathFree(from, stand, halfHeight, kPathScale)) {
      Hints().SetPendingHint(kBlockedHint);
      continue;
    }
    // Wipes hints left by points or by nearer candidates that were blocked, because a usable place
    // has now been found.
    Hints().SetPendingHint(0);
    controller_->SetMountPoint(candidate.point);
    place_.SetOperationFromConfigA();
    agent_.SetAimBlend(true, 0, config.AimOnSeconds);
    accepted = true;
    break;
  }
  candidates_.clear();
  if (!accepted) {
    // The out-of-reach hint is only the fallback. A reason already given by a point or by a
    // blocked candidate stays.
    if (Hints().GetPendingHint() == 0) Hints().SetPendingHint(MountPoint::kHintOutOfReach);
    agent_.SetAimBlend(false, 0, config.AimOffSeconds);
  }
  return accepted;
}

// Also cancels a retrieve press made this frame, since ClearTarget resets the active flag together
// with the target.
void MountPointOperation::WithdrawRetrieve() {
  retrieve_.ClearTarget();
  agent_.SetChannelRequest(&retrieve_, false);
}

bool MountPointOperation::SearchRetrieve() {
  const Character* c = agent_.GetCharacterRef();
  if (!c) return false;
  const engine::Vector3 eye = c->GetViewPoint(), aim = c->GetAimDirection();
  records_.clear();
  for (MountPoint* point : points_) {
    RetrieveRecord record;
    record.device = point->CheckRetrieve(eye, aim, record.score1, record.score2);
    if (record.device) records_.push_back(record);
  }
  // The second score ranks first and the first score breaks ties: (score1 5, score2 1) comes
  // before (score1 1, score2 2).
  StableSort(records_, [](const RetrieveRecord& a, const RetrieveRecord& b) {
    return a.score2 != b.score2 ? a.score2 < b.score2 : a.score1 < b.score1;
  });
  const auto& settings = settings::BattleSettings::GetInstance().MountPointSettings;
  const engine::Vector3 from = c->GetPosition();
  const float halfHeight = PathHalfHeight(*c);
  MountedObject* found = nullptr;
  for (const RetrieveRecord& record : records_) {
    // Adds a half turn about the vertical axis to the device's rotation. For an unrotated device,
    // a bounds centre of (0, 0, 1) therefore lies at (0, 0, -1) from its position.
    const engine::Quaternion rotation = record.device->GetRotation() * engine::Quaternion::Euler(0, 180, 0);
    engine::Bounds box = record.device->GetBounds();
    // The bounds are treated as local to the device, so their centre is turned and moved into the
    // world. The next step then rests the box at the character's height, here without the Lift
    // used for placing.
    box.center = record.device->GetPosition() + rotation * box.center;
    box.center.y = from.y + box.extents.y;
    const bool free = world::PhysicsQuery::IsBoxFree(box, rotation, settings.BlockingMask);
    if (drawBoxes_)
      engine::DebugDraw::Box(box.center, box.extents, rotation, free ? engine::Color::green() : engine::Color::red());
    // The path ends at the centre of the box, not at a stand point. A device that fails either
    // test is skipped and the next best one is tried.
    if (!free || !world::PhysicsQuery::IsPathFree(from, box.center, halfHeight, kPathScale)) continue;
    found = record.device;
    break;
  }
  records_.clear();
  if (!found) {
    // Without this the device offered in an earlier frame would stay on offer after it became
    // unreachable.
    WithdrawRetrieve();
    return false;
  }
  retrieve_.SetTarget(found);
  agent_.SetChannelRequest(&retrieve_, true);
  return true;
}

void MountPointOperation::Update() {
  if (!controller_) return;
  // Has to come before the searches, because they call methods on every pointer in points_.
  DropGonePoints();
  const bool inHand = agent_.GetHeldController() == controller_;
  // The search also asks the operation's own availability, as the panel shows it.
  if (inHand && IsShownUsable() && agent_.ActiveStateAllowsUse()) SearchMountPoints();
  // Placed after the search so that the choice between the two ready hints reflects the point
  // found in this frame.
  if (controller_->IsReady()) {
    const settings::MountDeployableConfig& config = ConfigOf(controller_);
    Hints().ShowHint(controller_->GetMountPoint() != nullptr, config.ReadyHintWithPoint, config.ReadyHintWithoutPoint);
  }
  if (!inHand && agent_.HeldItemAllowsUse()) {
    SearchRetrieve();
  } else {
    WithdrawRetrieve();
  }
  MountedObject* target = retrieve_.GetTarget();
  agent_.TestLookTarget(retrieve_, target ? std::optional(target->GetPosition()) : std::nullopt);

  // At most one press is carried out per frame: the switch first, then placing, then retrieving.
  // The others are dropped by ResetRequests, not kept for the next frame.
  if (usePending_) {
    const int32_t id = GetOperationId();
    if (id == controller_->GetUseOperationId()) {
      agent_.SwitchTo(&controller_->GetItem(), 1);
    } else if (id == controller_->GetSecondOperationId() && inHand) {
      agent_.SwitchToSlotEquipmentThen(1, {});
    }
  } else if (place_.IsActive()) {
    if (MountPoint* point = controller_->GetMountPoint()) {
      Hints().HideHint();
      const int32_t slot = controller_->GetMountItem().FindFreeSpawnSlot();
      if (slot >= 0) {
        // The slot is written to the point before the input is sent, because the controller is
        // handed only the point. When no slot is free (a negative index) nothing is sent.
        point->SetSlotByte(slot);
        controller_->HandleInputPhase(9, point);
      }
    } else {
      Hints().ConfirmHint();
    }
  } else if (retrieve_.IsActive()) {
    // WithdrawRetrieve clears the active flag, so a press in a frame that withdrew the offer does
    // not get here.
    controller_->HandleInputPhase(ItemModeController::kRetrieveInput, retrieve_.GetTarget());
  }
  ResetRequests();
}

}  // namespace kestrel::character
