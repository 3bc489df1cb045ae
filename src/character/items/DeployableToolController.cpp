/*
 * Runs a held tool that puts an object into the world and takes it back, as a state machine whose
 * steps also pose the character. While aiming, a preview pose is refreshed; a use press on a valid
 * spot freezes it as the placement pose, after which place start, place and place end follow,
 * unless the cancel state cuts in. Taking back runs recall start, recall and recall end. The
 * states reach the controller by a cast and share through it the two poses, the overlapped ids,
 * the recall target, the pending pose and the flags for a taken or cancelled placement. The place
 * and recall states advance their own timers in OnUpdate and stop them on exit, so a step left
 * early does not fire its later marks.
 */
#include "character/items/DeployableToolController.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/DelayedCall.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/InputState.h"
#include "battle/systems/BattleHints.h"
#include "character/CharacterTimers.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/ItemView.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/OperationTargetArbiter.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Counts.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "world/queries/PrefabCaches.h"

namespace kestrel::character {

namespace {
// Null when the network manager's sender is absent or of another class, so the callers test it
// before they build or send a message.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}


// Null when the state runs under a controller of another class; the states then skip their tool
// steps.
DeployableToolController* ToolOf(const ActionState& state) {
  return dynamic_cast<DeployableToolController*>(state.GetController());
}

// Lets a late timer callback find out whether its state still runs before it signals anything.
bool IsCurrent(const ActionState& state) {
  EquipmentController* c = state.GetController();
  return c && c->GetStateMachine().GetCurrent() == &state;
}

void Place(const engine::Ref<engine::GameObject>& model, engine::Vector3 position, engine::Quaternion rotation) {
  engine::Transform* t = model->transform().get();
  t->SetRotation(rotation);
  t->SetPosition(position);
}

}  // namespace

// Goes out as 1 when a pose step prepares its pose and as 0 at the stance mark, place end, cancel
// and the late mark of the recall. One placement can therefore send 0 more than once.
void SendDeployPoseFlag(int flag) {
  net::NetArgLists data;
  data.IntArgs.emplace().Add(net::NetU64(static_cast<uint64_t>(flag)));
  if (battle::RequestSender* sender = Sender()) sender->SendMessage463(2, data);
}

// Returns the started timer so that the caller can chain its own completion. The callback keeps
// the bare agent pointer, so the timer must be stopped before the agent goes; the place and recall
// states do this in OnExit. A null agent only drops the progress display, and the timer still
// runs.
BattleTimer* StartToolProgress(BattleTimer*& timer, LocalCharacterAgent* agent, const Equipment& item, float t) {
  if (agent) agent->BeginActionProgress(&item);
  return BattleTimer::Start(timer, std::nullopt, t)->OnProgress([agent](float p) {
    if (agent) agent->SetActionProgress(std::clamp(p, 0.0f, 1.0f));
  });
}

DeployableToolController::DeployableToolController(LocalCharacterAgent& owner, Equipment& item)
    : HeldItemController(owner, item) {
  // The non-allocating overlap query writes into this buffer, so its size caps how many colliders
  // one gather can see.
  hits_.resize(kOverlapCapacity);
}

DeployableToolController::~DeployableToolController() {
  // The operation outlives the controller in the battle's registry: its completion must not reach us.
  *alive_ = false;
}

void DeployableToolController::Initialize() {
  const config::EquipmentRow* row = item_.GetConfig();
  const int32_t id = row ? row->GetOperationId40() : 0;
  // A missing config row counts as id 0, and id 0 registers no operation.
  if (id == 0) return;
  OperationTargetArbiter& operations = OperationTargetArbiter::GetInstance();
  if (operations.GetOperation(id)) return;  // another carrier of the item kind registered it first
  // The callback holds its own copy of the shared flag, so it can still read it after the
  // controller is gone; `this` is touched only while the flag is true.
  operation_ = operations.Register(id, [this, alive = alive_] {
    if (*alive) OnOperationCompleted();
  });
}

void DeployableToolController::Setup() {
  Initialize();
  HeldItemController::Setup();
}

void DeployableToolController::OnOperationCompleted() { RequestRecall(); }

// Fills only the slots that are still empty, so states put in earlier, by the base class or a
// derived one, are kept and a repeated call adds nothing. Place start, place and place end are
// built from the same column, as are the three recall steps.
void DeployableToolController::SetupStates() {
  HeldItemController::SetupStates();
  if (!GetStateSlotC()) SetStateSlotC(CreateStateFromColumn<DeployableToolAimState>(kReadyColumn));
  if (!GetDefaultState()) SetDefaultState(AddState<SimpleActionState>(nullptr));
  if (!GetPrimaryState()) SetPrimaryState(CreateStateFromColumn<DeployableToolDrawState>(kEquipColumn));
  if (!GetDrawState()) SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  if (!placeStart_) placeStart_ = CreateStateFromColumn<DeployableToolPlaceStartState>(kPlaceColumn);
  if (!place_) place_ = CreateStateFromColumn<DeployableToolPlaceState>(kPlaceColumn);
  if (!cancel_) cancel_ = AddState<DeployableToolCancelState>(nullptr);
  if (!placeEnd_) placeEnd_ = CreateStateFromColumn<DeployableToolPlaceEndState>(kPlaceColumn);
  if (!recallStart_) recallStart_ = CreateStateFromColumn<DeployableToolRecallStartState>(kRecallColumn);
  if (!recall_) recall_ = CreateStateFromColumn<DeployableToolRecallState>(kRecallColumn);
  if (!recallEnd_) recallEnd_ = CreateStateFromColumn<DeployableToolFinishState>(kRecallColumn);
  if (!abort_) abort_ = AddState<DeployableToolFinishState>(nullptr);
}

// Without `refresh` the answer rests on the validity of the last UpdatePlacement. The hint is
// hidden only on a yes, so a press on a bad spot leaves it showing.
bool DeployableToolController::UseWhenValid(bool refresh) {
  if (refresh) UpdatePlacement();
  const bool go = UsePressed() && IsPlacementValid();
  if (go) battle::BattleHints::GetInstance().HideHint();
  return go;
}

// One aim step: the placement is refreshed first, because the preview, the hint, the aim blend and
// the answer all use the validity it yields.
bool DeployableToolController::AimTick() {
  UpdatePlacement();
  const bool valid = IsPlacementValid();
  ShowPreview(valid);
  ShowPlacementHint(valid);
  if (owner_) owner_->SetAimBlend(valid, 0, 0.2f);
  return UsePressed() && valid;
}

void DeployableToolController::SetupTransitions() {
  using T = TransitionTrigger;
  ActionState* primary = GetPrimaryState();
  ActionState* aim = GetStateSlotC();
  ActionState* idle = GetDefaultState();
  AddTransitionWhen(*primary, placeStart_, T::Done, [this] { return UseWhenValid(true); });
  AddTransitionWhen(*primary, cancel_, T::Done, [this] { return UseWhenValid(false); });
  AddTransitionWhen(*primary, placeStart_, T::Updated, [this] { return UseWhenValid(true); });
  // This condition also does the aim state's work on each update. Removing the transition would
  // stop the preview, hint and aim blend too, not just the way into placing.
  AddTransitionWhen(*aim, placeStart_, T::Updated, [this] { return AimTick(); });
  AddTransitionWhen(*aim, cancel_, T::Updated, [this] { return UsePressed() && !IsPlacementValid(); });
  AddTransitionWhen(*aim, cancel_, T::Done, [this] { return !IsPlacementValid(); });
  AddTransitionWhen(*placeStart_, cancel_, T::Updated, [this] { return !CanKeepPlacing(); });
  // Once the object mark has spawned the object it clears placementTaken_, so from then on a lost
  // spot no longer cancels the placement.
  AddTransitionWhen(*place_, cancel_, T::Updated, [this] { return placementTaken_ && !CanKeepPlacing(); });
  Forward(*cancel_, idle, T::Done);
  Forward(*placeStart_, place_, T::Done);
  Forward(*place_, placeEnd_, T::Done);
  Forward(*placeEnd_, idle, T::Done);
  // No transition leads into recall start: RequestRecall enters it directly, as EnterAbort does
  // with the abort state.
  Forward(*recallStart_, recall_, T::Done);
  Forward(*recall_, recallEnd_, T::Done);
  Forward(*recallEnd_, idle, T::Done);
  Forward(*abort_, idle, T::Done);
  Forward(*primary, aim, T::Done);
}

void DeployableToolController::UpdateStates() {
  HeldItemController::UpdateStates();
  ActionState* current = GetStateMachine().GetCurrent();
  // The null test on `current` matters: without it, no current state would compare equal to a
  // place state that was not created.
  if ((current == placeStart_ || current == place_) && current &&
      battle::InputState::GetInstance().CancelRequested) {
    // Set before the cancel state is entered, because the place state's OnExit reads it to hold
    // back the failure hint. The cancel state clears it again.
    cancelledByInput_ = true;
    cancel_->Enter();
  }
}

// True only when the key is new; for a known key the value is replaced and the answer is false.
bool DeployableToolController::SetEntry(const void* key, const void* value) {
  auto [it, added] = entries_.try_emplace(key, value);
  if (!added) it->second = value;
  return added;
}

// The key stays in the map with a null value. A later SetEntry for it therefore returns false, and
// GetEntry gives null just as it does for a key that was never set.
bool DeployableToolController::ClearEntry(const void* key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  it->second = nullptr;
  return true;
}

const void* DeployableToolController::GetEntry(const void* key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second;
}

ecs::PackedId DeployableToolController::MakeObjectId() {
  return owner_ ? owner_->NewObjectId(ObjectKind(), item_.GetSlotId()) : ecs::PackedId{};
}

// Creates the object locally and then reports it. The ids sent along are whatever the last gather
// left in placementIds_, so that gather has to run before this call.
battle::IWorldObject* DeployableToolController::SpawnPlacedObject() {
  const engine::Vector3 position = placementPose_.GetPosition();
  const engine::Quaternion rotation = placementPose_.GetRotation();
  const ecs::PackedId id = NewObjectId();
  battle::IWorldObject* object = ItemObjectUtil::Create(*this, id, position, rotation);
  if (!object) {
    // Nothing was placed: the use is kept and nobody is told of an object that is not there.
    Log::Error("DeployableToolController: no placed object of kind " + std::to_string(ObjectKind()));
    return nullptr;
  }
  // Comes after the null check on purpose: a failed creation must not cost a use.
  SpendUse();
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->AddWorldObject(object);
  if (battle::RequestSender* sender = Sender()) {
    battle::RequestSender::Ids ids;
    for (const ecs::PackedId& overlapped : placementIds_) ids.push_back(overlapped.ToUInt64());
    sender->SendMessage362(object->GetId().ToUInt64(), ids, std::nullopt, position, rotation.eulerAngles());
  }
  // Both interfaces are optional; an object that implements neither is still added to the world
  // and reported.
  if (auto* view = dynamic_cast<IPlacementView*>(object)) view->SetPlacement(position, rotation, {});
  if (auto* active = dynamic_cast<battle::IProperty<battle::prop::SetActive>*>(object))
    battle::CommandCenter::SetActive(active, true);
  return object;
}

void DeployableToolController::SpendUse() {
  // Unlimited (negative) stays as it is; a spent tool stays at 0.
  const int32_t count = GetItemCount();
  if (count >= 0) battle::CommandCenter::SetItemCount(&item_, std::max(0, count - 1));
}

namespace {
// Looks at the collider's own game object. A missing holder and a holder without an id both give
// no id.
std::optional<ecs::PackedId> IdOf(const engine::Collider& collider) {
  const PackedIdHolder* holder = collider.gameObject()->GetComponent<PackedIdHolder>().get();
  return holder ? holder->GetId() : std::nullopt;
}
}  // namespace

// Refills placementIds_ with the distinct accepted ids inside a box that sits in the placement
// pose's frame. The result can be emptied at the end by the weighing of colliders against ids, so
// an empty list does not prove that nothing was hit.
void DeployableToolController::GatherPlacementIds(engine::Vector3 boxCentre, engine::Vector3 boxExtents,
                                                  int32_t layerMask, const OverlapFilter& accept,
                                                  bool repeatsCountOnce) {
  placementIds_.clear();
  const engine::Quaternion rotation = placementPose_.GetRotation();
  // The box centre is an offset in the placement's own frame, so it is turned with the placement
  // before it is added to the position.
  const engine::Vector3 centre = placementPose_.GetPosition() + rotation * boxCentre;
  const int found = engine::Physics::OverlapBoxNonAlloc(centre, boxExtents, hits_, rotation, layerMask);
  int counted = 0;
  for (int i = 0; i < found; ++i) {
    engine::Collider* collider = hits_[static_cast<size_t>(i)].get();
    const std::optional<ecs::PackedId> id = collider ? IdOf(*collider) : std::nullopt;
    if (!id) continue;
    // Counted before the filter, so a rejected collider still weighs against the ids. One without
    // an id was skipped above and weighs nothing.
    ++counted;
    if (!accept(*collider, *id)) continue;
    if (std::find(placementIds_.begin(), placementIds_.end(), *id) != placementIds_.end()) {
      // Takes back the count made above, so that further colliders of a known object change
      // nothing.
      if (repeatsCountOnce) --counted;
      continue;
    }
    placementIds_.push_back(*id);
  }
  // The buffer lives as long as the controller; emptying the used slots keeps old collider
  // references from staying in it.
  for (int i = 0; i < found; ++i) hits_[static_cast<size_t>(i)] = {};
  // The ids are dropped when they are fewer than half of the counted colliders. With repeats
  // counted, one object with two colliders gives 1 > 1, which is false, and is kept; with three it
  // gives 1.5 > 1 and the list is emptied. With repeats counted once, only rejected colliders can
  // tip this.
  if (static_cast<float>(counted) * 0.5f > static_cast<float>(placementIds_.size())) placementIds_.clear();
}

// Reports a placement without creating an object here: it spends the use and sends a fresh id with
// the placement pose. The use is spent even when there is no sender.
void DeployableToolController::ReportPlacement(engine::Vector3 boxCentre, engine::Vector3 boxHalfExtents) {
  // Every collider counts, so an object of several colliders weighs more than its one id.
  GatherPlacementIds(boxCentre, boxHalfExtents, settings::BattleSettings::GetInstance().DeployPlacement.ObjectMask,
                     [](engine::Collider&, ecs::PackedId id) {
                       // Kinds 5 and 41 stay out of the sent ids, yet their colliders still count
                       // in the weighing.
                       const uint32_t kind = PackedIdUtil::GetKind(id.ToUInt64());
                       return kind != 5 && kind != 41;
                     },
                     false);
  SpendUse();
  if (battle::RequestSender* sender = Sender()) {
    battle::RequestSender::Ids ids;
    for (const ecs::PackedId& overlapped : placementIds_) ids.push_back(overlapped.ToUInt64());
    sender->SendMessage362(NewObjectId().ToUInt64(), ids, std::nullopt, placementPose_.GetPosition(),
                           placementPose_.GetRotation().eulerAngles());
  }
}

// Only fills placementIds_; nothing is spent or sent. An empty filter accepts whatever passes the
// kind test.
void DeployableToolController::CollectOverlaps(engine::Vector3 boxCentre, engine::Vector3 boxExtents,
                                               bool skipKind5, const OverlapFilter& filter) {
  // One object with several colliders counts once.
  GatherPlacementIds(boxCentre, boxExtents, settings::BattleSettings::GetInstance().DeployOverlapMask,
                     [&](engine::Collider& collider, ecs::PackedId id) {
                       if (skipKind5 && PackedIdUtil::GetKind(id.ToUInt64()) == 5) return false;
                       return !filter || filter(collider, id);
                     },
                     true);
}

bool DeployableToolController::IsPlacing() const {
  const ActionState* current = GetStateMachine().GetCurrent();
  return current && (current == placeStart_ || current == place_ || current == placeEnd_);
}

// Starts taking back the object that the arbiter last targeted. A request during a placement is
// only logged, and this call keeps no record of it.
void DeployableToolController::RequestRecall() {
  // Cutting the placement short would leave it unfinished (its failure hint shown) and the recall
  // would start from hands that are still busy.
  if (IsPlacing()) {
    Log::InfoFormat("placing tool: item {0} is still going down; the take-back waits for free hands",
                    item_.GetEquipmentId());
    return;
  }
  const config::EquipmentRow* row = item_.GetConfig();
  // The target the arbiter handed the operation in the last input step.
  recallTargetId_ = OperationTargetArbiter::GetInstance().GetLastTarget(row ? row->GetOperationId40() : 0);
  // The id has to be stored before this, since recall start looks the object up while it is being
  // entered. Without a target the tool stays in its current state.
  if (recallTargetId_ && recallStart_) recallStart_->Enter();
}

namespace {
// These two counts are shared by all controllers in the process, whereas releasesHeard_ belongs to
// one.
int totalReleasesHeard = 0;
int totalCancels = 0;
}  // namespace

void DeployableToolController::OnReleased() {
  ++releasesHeard_;
  ++totalReleasesHeard;
  // The object taken back is the use the placement spent: the tool can be placed again.
  battle::CommandCenter::SetItemCount(&item_, counts::Add(GetItemCount(), 1));
}

int DeployableToolController::TotalReleasesHeard() { return totalReleasesHeard; }
int DeployableToolController::TotalCancels() { return totalCancels; }

// Only asks for the take-back. The use is returned in OnReleased, not here.
void DeployableToolController::SendRecall() {
  if (!recallTargetId_) return;
  if (battle::RequestSender* sender = Sender()) sender->SendMessage366(recallTargetId_->ToUInt64());
}

// Plays the action on the local character and sends the same timing on. Without a character the
// message still goes out.
void DeployableToolController::PlayToolAction(uint8_t action, engine::Vector2 timing) {
  if (Character* c = owner_ ? owner_->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, action, timing.x, timing.y);
  if (battle::RequestSender* sender = Sender()) sender->SendActionStateVec(action, timing);
}

void DeployableToolController::PlayPlaceAction() { PlayToolAction(kPlaceAction, PlaceActionTiming()); }

void DeployableToolController::PlayRecallAction() { PlayToolAction(kRecallAction, RecallActionTiming()); }

void DeployableToolController::ShowPlacementHint(bool valid) {
  battle::BattleHints::GetInstance().ShowHint(valid, ValidHintId(), InvalidHintId());
}

// Sends the pose under a carrier id composed from the character and the item's slot; without an
// owner the character part is 0.
void DeployableToolController::SendDeployRequest(const LerpData& pose) {
  battle::RequestSender* sender = Sender();
  if (!sender) return;
  const uint32_t character = owner_ ? static_cast<uint32_t>(owner_->GetCharacterId()) : 0;
  const uint64_t carrier = PackedIdUtil::Compose(8, character, 0, item_.GetSlotId());
  sender->SendMessage360(item_.GetSlotId(), {}, carrier, PoseDelta::ToNetPoseDelta(pose), 1);
}

float DeployableToolController::GetStateHeightOfMotionState() const {
  const int32_t state = owner_ ? owner_->GetMotionState() : 0;
  // The state is raised to 0 before the cast, because -1 would turn into 4294967295 as an unsigned
  // index.
  return settings::BattleSettings::GetInstance().GetTuningValue(static_cast<uint32_t>(std::max(0, state)));
}

// Applies and sends the pose left pending by a pose step, and uses it up: a second call in a row
// carries just the state height. That height is taken from the current motion state at the time of
// the call, not from when the pose was prepared.
void DeployableToolController::SendPose() {
  LerpData pose = pending_;
  pending_.Reset();
  pose.StateHeight = engine::Vector3(0, GetStateHeightOfMotionState(), 0);
  if (CharacterCommander* commander = owner_ ? owner_->GetCommander() : nullptr)
    ApplyLerpData(*commander, pose, pose.Duration);
  SendDeployRequest(pose);
}

// Starts one blend for each field that is set, all over the same duration; a property whose field
// is empty gets no blend from here. The pose states call it with their own pose, the controller
// with the pending one.
void DeployableToolController::ApplyLerpData(CharacterCommander& c, const LerpData& p, float d) {
  if (p.PositionB) c.BlendPositionToB(*p.PositionB, d);
  if (p.RotationB) c.BlendRotationToB(*p.RotationB, d);
  if (p.LookRotationB) c.BlendLookRotationToB(*p.LookRotationB, d);
  if (p.ViewPoint) c.BlendViewPointTo(*p.ViewPoint, d);
  if (p.AimRotationB) c.BlendAimRotationToB(d, p.AimRotationB->x, p.AimRotationB->y, p.AimRotationB->z, p.AimRotationB->w);
  if (p.Position) c.BlendPositionTo(*p.Position, d);
  if (p.Rotation) c.BlendRotationTo(*p.Rotation, d);
  if (p.LookRotation) c.BlendLookRotationTo(*p.LookRotation, d);
  if (p.StateHeight) c.BlendStateHeightTo(d, p.StateHeight->x, p.StateHeight->y, p.StateHeight->z);
  if (p.AimRotation) c.BlendAimRotationTo(d, p.AimRotation->x, p.AimRotation->y, p.AimRotation->z, p.AimRotation->w);
}

void DeployableToolController::EnterAbort() {
  if (abort_) abort_->Enter();
}

bool DeployableToolController::CanDeploy() {
  if (!owner_ || !owner_->ActiveStateAllowsUse()) return false;
  return CanUseNow();
}

// The event is broadcast even when no model is cached, with an empty string if the config row is
// missing. The model used here is a different one from that of ShowPlacedPreview and follows the
// preview pose.
void DeployableToolController::ShowPreview(bool shown) {
  const config::EquipmentRowB* rowB = item_.GetConfigB();
  EventMessenger::Broadcast<std::string, bool>(EventIds::At(kPreviewEventIndex), rowB ? rowB->GetColumn2() : "",
                                               shown);
  engine::Ref<engine::GameObject> model = world::PrefabCacheB::Get(ObjectKind());
  if (!model) return;
  // Moved before it is activated, so a hidden model does not turn up at its old spot.
  if (shown) Place(model, previewPose_.GetPosition(), previewPose_.GetRotation());
  model->SetActive(shown);
}

// Position and rotation fall back to the placement pose separately, so a caller may give just one
// of them.
void DeployableToolController::ShowPlacedPreview(bool shown, std::optional<engine::Vector3> position,
                                                 std::optional<engine::Quaternion> rotation) {
  engine::Ref<engine::GameObject> model = world::PrefabCache::Get(ObjectKind());
  if (!model) return;
  if (shown)
    Place(model, position.value_or(placementPose_.GetPosition()), rotation.value_or(placementPose_.GetRotation()));
  model->SetActive(shown);
}

// The play time is the product of the two timing values sent with the action: 0.5 and 4 give 2.
// The progress and the object mark are measured against it, so they stay in step with the action.
float DeployableToolController::GetPlaceTime() const {
  const engine::Vector2 t = PlaceActionTiming();
  return t.x * t.y;
}

float DeployableToolController::GetRecallTime() const {
  const engine::Vector2 t = RecallActionTiming();
  return t.x * t.y;
}

int32_t DeployableToolController::ValidHintId() const {
  return item_.GetConfigC() ? item_.GetConfigC()->GetColumn2() : 0;
}

int32_t DeployableToolController::InvalidHintId() const {
  return item_.GetConfigC() ? item_.GetConfigC()->GetColumn3() : 0;
}

// ---- states ----

DeployableToolController* DeployableToolPoseState::Tool() const { return ToolOf(*this); }

void DeployableToolPoseState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  // Raised before BlendDuration, which in recall start already captures the number for its timer.
  ++entry_;
  const float duration = blendDuration_ = BlendDuration();
  PreparePose(duration);
  ApplyPose(duration);
  AfterPose();
}

void DeployableToolPoseState::OnExit() { ActionState::OnExit(); }

// Splits the pose in two: pose_ is sent now and blended by ApplyPose, while a copy extended by
// FillPoseMore waits in the controller until SendPose takes it.
void DeployableToolPoseState::PreparePose(float duration) {
  (void)duration;
  SendDeployPoseFlag(1);
  FillPose(pose_);
  LerpData pose = pose_;
  FillPoseMore(pose);
  if (DeployableToolController* tool = Tool()) {
    tool->SetPendingLerpData(pose);
    tool->SendDeployRequest(pose_);
  }
}

void DeployableToolPoseState::ApplyPose(float duration) {
  LocalCharacterAgent* agent = Owner();
  if (!agent) return;
  if (CharacterCommander* commander = agent->GetCommander())
    DeployableToolController::ApplyLerpData(*commander, pose_, duration);
  // OnExit does not stop this timer, so its callback carries the entry number it was started for.
  const uint32_t entry = entry_;
  agent->GetPresenter().StartTimer(duration).OnComplete([this, entry] { DoneIfCurrent(entry); });
}

// If the state is entered as 1, left, and entered again as 2, the first timer still fires but
// brings 1 and is ignored. Comparing the current state alone would let it end the second run too
// early.
void DeployableToolPoseState::DoneIfCurrent(uint32_t entry) {
  if (entry == entry_ && IsCurrent(*this)) GetHandlers().Trigger(TransitionTrigger::Done);
}

// Freezes the preview pose as the placement pose and drops the ids of an earlier placement. This
// runs before the base step, so the frozen pose is in place when the character's pose is built and
// sent.
void DeployableToolPlaceStartState::PreparePose(float duration) {
  if (DeployableToolController* tool = Tool()) {
    tool->GetPlacementIds().clear();
    tool->GetPlacementPose().SetPosition(tool->GetPreviewPose().GetPosition());
    tool->GetPlacementPose().SetRotation(tool->GetPreviewPose().GetRotation());
    tool->SetPlacementTaken(true);
  }
  DeployableToolPoseState::PreparePose(duration);
}

void DeployableToolPlaceStartState::AfterPose() {
  if (DeployableToolController* tool = Tool()) tool->SetPlaceCommitted(false);
}

// Finds the object anew on each call, so one that has left the world gives null instead of a stale
// pointer. A non-null result also means that Tool() is not null, which the callers rely on.
battle::IWorldObject* DeployableToolRecallStartState::Target() const {
  DeployableToolController* tool = Tool();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!tool || !context || !tool->GetRecallTargetId()) return nullptr;
  return context->FindWorldObject(*tool->GetRecallTargetId());
}

// Not a plain getter: it starts the timed switch, whose length becomes the blend duration and
// whose completion ends the step. It must run once per entry.
float DeployableToolRecallStartState::BlendDuration() {
  LocalCharacterAgent* agent = Owner();
  if (!agent) return 0;
  BattleTimer::Renew(switchTimer_);
  const uint32_t entry = entry_;
  return agent->BeginTimedSwitch(switchTimer_, this, [this, entry] { DoneIfCurrent(entry); });
}

void DeployableToolRecallStartState::PreparePose(float duration) {
  // The tool learns of the target before the base step builds the pose.
  if (battle::IWorldObject* target = Target()) Tool()->OnRecallTarget(*target);
  DeployableToolPoseState::PreparePose(duration);
}

void DeployableToolRecallStartState::ApplyPose(float duration) {
  // The switch timer ends the step; the pose only blends.
  if (LocalCharacterAgent* agent = Owner())
    if (CharacterCommander* commander = agent->GetCommander())
      DeployableToolController::ApplyLerpData(*commander, pose_, duration);
}

// An object that knows its location is previewed there; any other, at the stored placement pose.
void DeployableToolRecallStartState::AfterPose() {
  battle::IWorldObject* target = Target();
  if (!target) return;
  auto* located = dynamic_cast<ILocatedObject*>(target);
  if (located) Tool()->ShowPlacedPreview(true, located->GetPosition(), located->GetRotation());
  else Tool()->ShowPlacedPreview(true);
}

void DeployableToolRecallStartState::OnUpdate() {
  ActionState::OnUpdate();
  if (switchTimer_) switchTimer_->Update();
}

void DeployableToolRecallStartState::OnExit() {
  DeployableToolPoseState::OnExit();
  BattleTimer::Stop(switchTimer_);
}

// Sets the aim blend once from a fresh validity, as AimTick runs only in the aim state.
void DeployableToolDrawState::OnEnter(ActionState* previous) {
  EquipState::OnEnter(previous);
  DeployableToolController* tool = ToolOf(*this);
  if (!tool) return;
  tool->UpdatePlacement();
  const bool valid = tool->IsPlacementValid();
  if (LocalCharacterAgent* agent = Owner()) agent->SetAimBlend(valid, 0, 0.1f);
}

void DeployableToolAimState::OnEnter(ActionState* previous) {
  SimpleActionState::OnEnter(previous);
  if (DeployableToolController* tool = ToolOf(*this)) tool->ShowPreview(tool->IsPlacementValid());
}

void DeployableToolAimState::OnExit() {
  ActionState::OnExit();
  if (DeployableToolController* tool = ToolOf(*this)) tool->ShowPreview(false);
}

DeployableToolController* DeployableToolPlaceState::Tool() const { return ToolOf(*this); }

// Walks from the item's view to its primary object and returns the first component that implements
// the interface. Any missing link gives null, so the callers test the result.
IPlacingModel* DeployableToolPlaceState::PlacingModel() const {
  DeployableToolController* tool = Tool();
  const IItemView* view = tool ? tool->GetItem().GetView() : nullptr;
  engine::Ref<engine::Object> model = view ? view->GetPrimaryObject() : engine::Ref<engine::Object>();
  if (auto* object = dynamic_cast<engine::GameObject*>(model.get())) {
    for (const auto& component : object->GetComponents<engine::Component>())
      if (auto* placing = dynamic_cast<IPlacingModel*>(component.get())) return placing;
  }
  return nullptr;
}

void DeployableToolPlaceState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  finished_ = false;
  DeployableToolController* tool = Tool();
  if (!tool) return;
  // Placing begins: the place action, here and for the others through the server.
  tool->PlayPlaceAction();
  const float t = tool->GetPlaceTime();
  StartToolProgress(timer_, Owner(), tool->GetItem(), t)->OnComplete([this] {
    // Set before Done is signalled, because OnExit reads it to tell a completed placement from an
    // interrupted one.
    finished_ = true;
    GetHandlers().Trigger(TransitionTrigger::Done);
  });
  battle::BattleHints::GetInstance().HideHint();
  battle::DelayedCall::Cancel(delayed_);
  // This call is not among the timers advanced in OnUpdate, so OnExit has to cancel it by its id.
  // The id is zeroed when the call runs, as there is nothing left to cancel.
  delayed_ = battle::DelayedCall::Schedule({tool->PlaceDelay(), [this] {
                                              delayed_ = 0;
                                              if (IPlacingModel* model = PlacingModel()) model->OnPlacingStep();
                                            }});
  // The stance mark is passed as a time of its own, not as a share of the place time.
  BattleTimer::Start(stanceMark_, std::nullopt, tool->PlaceStanceMark())->OnComplete([tool] {
    SendDeployPoseFlag(0);
    tool->RestoreStance(tool->StanceRestoreTime());
  });
  // The object mark is a share of the place time: with a time of 2 and a mark of 0.75 the object
  // is spawned at 1.5, before the progress is full.
  BattleTimer::Start(objectMark_, std::nullopt, t * tool->PlaceObjectMark())->OnComplete([tool] {
    tool->OnPlaceMark();
    tool->SpawnObject();
    tool->SetPlacementTaken(false);
  });
}

void DeployableToolPlaceState::OnUpdate() {
  ActionState::OnUpdate();
  // The marks go first, so a mark at the very end still runs before the step is done.
  if (stanceMark_) stanceMark_->Update();
  if (objectMark_) objectMark_->Update();
  if (timer_) timer_->Update();
}

void DeployableToolPlaceState::OnExit() {
  ActionState::OnExit();
  BattleTimer::Stop(timer_);
  DeployableToolController* tool = Tool();
  LocalCharacterAgent* agent = Owner();
  if (agent) agent->EndActionProgress();
  // The hint is only for a placement that broke off by itself; a cancel by the player's input
  // stays silent.
  if (!finished_ && tool && !tool->IsCancelledByInput()) {
    battle::BattleHints::GetInstance().HideHint();
    battle::BattleHints::GetInstance().ConfirmHint();
  }
  battle::DelayedCall::Cancel(delayed_);
  BattleTimer::Stop(stanceMark_);
  BattleTimer::Stop(objectMark_);
  if (IPlacingModel* model = PlacingModel()) model->OnPlacingEnded();
  // An interrupted placement sends the pending pose at once. A finished one goes on to place end
  // instead.
  if (!finished_ && tool) tool->SendPose();
}

// The confirm state signals done before the hands leave: idle first, as the step's end signalled after the
// switch had begun would take the device out of its put-away again and leave the hands on the spent device.
void DeployableToolPlaceEndState::BeforeDone() {
  ConfirmStateB::BeforeDone();
  SendDeployPoseFlag(0);
}

void DeployableToolCancelState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  DeployableToolController* tool = ToolOf(*this);
  ++totalCancels;
  if (tool) {
    // The flag is still set only if the object was not spawned yet, so after the object mark the
    // placed preview is left alone.
    if (tool->IsPlacementTaken()) {
      tool->ShowPlacedPreview(false);
      tool->SetPlaceCommitted(true);
    }
    tool->SetPlacementTaken(false);
    tool->SetCancelledByInput(false);
  }
  // Done is signalled ahead of the equipment switch, so the tool can go to idle before its hands
  // begin to leave. The lines below still run after that signal.
  GetHandlers().Trigger(TransitionTrigger::Done);
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipment(1, {});
  SendDeployPoseFlag(0);
  // When cancelled from place start, the pending pose is still waiting and goes out here. After an
  // interrupted place state, its OnExit has already used it up, so this call carries just the
  // height.
  if (tool) tool->SendPose();
}

DeployableToolController* DeployableToolRecallState::Tool() const { return ToolOf(*this); }

void DeployableToolRecallState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  DeployableToolController* tool = Tool();
  if (!tool) return;
  battle::CommandCenter::SetActive(&tool->GetItem(), true);
  // The recall begins: the recall action (a tool may put its item away with it).
  tool->PlayRecallAction();
  const float t = tool->GetRecallTime();
  StartToolProgress(timer_, Owner(), tool->GetItem(), t)->OnComplete([this] {
    GetHandlers().Trigger(TransitionTrigger::Done);
  });
  // Without this flag the state plays the recall but neither hides the placed preview nor sends
  // the request.
  if (recallMark_) {
    BattleTimer::Start(requestMark_, std::nullopt, t * tool->RecallMark())->OnComplete([tool] {
      tool->ShowPlacedPreview(false);
      tool->SendRecall();
    });
  }
  // With a recall time of 3 this fires at 2.7 and gives the stance the remaining 0.3 to return, so
  // both end together.
  BattleTimer::Start(lateMark_, std::nullopt, t * 0.9f)->OnComplete([tool, t] {
    SendDeployPoseFlag(0);
    tool->RestoreStance(t * 0.1f);
  });
}

void DeployableToolRecallState::OnUpdate() {
  ActionState::OnUpdate();
  // The marks go first: at the end of the recall its last steps have run.
  if (requestMark_) requestMark_->Update();
  if (lateMark_) lateMark_->Update();
  if (timer_) timer_->Update();
}

// Stopping the request mark means that a recall broken off before it sends no request. Unlike in
// the place state, the pending pose goes out however the state was left.
void DeployableToolRecallState::OnExit() {
  ActionState::OnExit();
  BattleTimer::Stop(timer_);
  if (LocalCharacterAgent* agent = Owner()) agent->EndActionProgress();
  BattleTimer::Stop(lateMark_);
  BattleTimer::Stop(requestMark_);
  if (DeployableToolController* tool = Tool()) {
    tool->OnRecallEnd();
    tool->SendPose();
  }
}

// A step that passes straight on to the default state; without a controller or a default state it
// does nothing more.
void DeployableToolSkipState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  if (EquipmentController* c = GetController())
    if (ActionState* idle = c->GetDefaultState()) idle->Enter();
}

}  // namespace kestrel::character
