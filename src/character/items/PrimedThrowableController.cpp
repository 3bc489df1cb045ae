/*
 * Runs a throwable whose world object exists before it leaves the hand. RequestPrepare creates the
 * object and announces it to the server, OnRelease launches it, and ResetFlags or OnDeactivated
 * withdraws it if it was never thrown. primedId_ ties these together: it is set while an object is
 * primed and empty otherwise, so each path clears it once it has dealt with the object. If the
 * object disappears while still held, OnPrimedObjectGone stows the item and switches equipment.
 */
#include "character/items/PrimedThrowableController.h"

#include <utility>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/ports/Sounds.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/ItemView.h"
#include "character/core/ThrowController.h"
#include "character/items/StandardStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
using IdHandler = battle::ContextEvent<ecs::PackedId>::HandlerType;

battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
}  // namespace

PrimedThrowableController::PrimedThrowableController(LocalCharacterAgent& owner, Equipment& item)
    : ItemActionController(owner, item),
      despawns_(IdHandler::Bind<&PrimedThrowableController::OnPrimedObjectGone>(*this)) {}

void PrimedThrowableController::Release() {
  // The handler is bound to this controller, so it is let go before the base releases the rest.
  despawns_.Release();
  ItemActionController::Release();
}

ArmedThrownItem* PrimedThrowableController::GetPrimedItem() const { return dynamic_cast<ArmedThrownItem*>(&item_); }

void PrimedThrowableController::SetupStates() {
  prepareState_ = CreateStateFromColumn<ThrowPrepareState>(kPrepareColumn);
  holdState_ = CreateStateFromColumn<ThrowHoldState>(kHoldColumn);
  throwState_ = CreateStateFromColumn<ThrowReleaseState>(kThrowColumn);
  SetStateSlotC(CreateStateFromColumn<ThrowReadyState>(kReadyColumn));
  ItemActionController::SetupStates();
}

void PrimedThrowableController::RequestPrepare() {
  ItemActionController::RequestPrepare();
  // The pose is only a placeholder, since the launch pose is not known until OnRelease.
  CreatePrimedObject({}, engine::Quaternion::identity());
  PostOnHeldModel(kPrepareSound);
}

void PrimedThrowableController::CreatePrimedObject(const engine::Vector3& position, const engine::Quaternion& rotation) {
  if (!owner_) return;
  // The id is made locally and stored first, because the object, the message and any later
  // withdrawal refer to it.
  primedId_ = owner_->NewObjectId(kObjectKind, item_.GetSlotId());
  if (battle::IWorldObject* object = ItemObjectUtil::Create(*this, primedId_, position, rotation)) {
    if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->AddWorldObject(object);
  }
  // Sent even when no local object could be created.
  if (battle::RequestSender* sender = Sender()) sender->SendMessage175(primedId_.value);
}

void PrimedThrowableController::OnRelease() {
  const ThrowController::Pose pose = ThrowController::GetLaunchPose(*this, false);
  // Without an object primed beforehand, one is made now, directly at the launch pose, so Launch
  // has an id to work with.
  if (primedId_ == ecs::PackedId{}) CreatePrimedObject(pose.Position, pose.Rotation);
  const engine::Vector3 direction = pose.Rotation * engine::Vector3::forward();
  ThrowController::Launch(
      *this, primedId_,
      [direction](const engine::Vector3& position, const engine::Vector3& euler, ecs::PackedId id) {
        if (battle::RequestSender* sender = Sender()) sender->SendMessage179(id.value, position, euler, direction);
      },
      pose.Position, pose.Rotation);
  // Cleared after the launch, so that a following ResetFlags or OnDeactivated does not withdraw an
  // object already in flight.
  primedId_ = {};
  PostOnHeldModel(kReleaseSound);
}

void PrimedThrowableController::PostOnHeldModel(const char* event) const {
  const IItemView* view = item_.GetView();
  engine::Ref<engine::Object> model = view ? view->GetPrimaryObject() : engine::Ref<engine::Object>();
  engine::Ref<engine::GameObject> emitter = model ? model.As<engine::GameObject>() : engine::Ref<engine::GameObject>();
  // A view that names no separate model sits on the held model itself.
  if (const auto* component = dynamic_cast<const engine::Component*>(view); !emitter && component)
    emitter = component->gameObject();
  if (!emitter) return;
  battle::Sounds::PostEvent(event, emitter);
}

// Links the states, so it needs SetupStates to have run: throw, hold, prepare and return are
// dereferenced without a test. Only the ready and primary states may be absent. The full path is
// ready, prepare, hold, throw, return and then the default state.
void PrimedThrowableController::SetupTransitions() {
  ActionState* ready = GetStateSlotC();
  if (ready) {
    AddTransitionWhen(*ready, prepareState_, TransitionTrigger::Updated, [this] { return IsPrepareWanted(); });
    ScheduleStateCall(*ready, holdState_, TransitionTrigger::Updated, 2);
  }
  Forward(*throwState_, returnState_, TransitionTrigger::Done);
  Forward(*returnState_, GetDefaultState(), TransitionTrigger::Done);
  ScheduleStateCall(*holdState_, throwState_, TransitionTrigger::Updated, 0);
  // A release during the preparation throws at once.
  ScheduleStateCall(*prepareState_, throwState_, TransitionTrigger::Updated, 0);
  Forward(*prepareState_, holdState_, TransitionTrigger::Done);
  if (ActionState* primary = GetPrimaryState()) {
    if (ready) Forward(*primary, ready, TransitionTrigger::Done);
    // Lets the throw start from the primary state too, without passing through ready, prepare or
    // hold.
    ScheduleStateCall(*primary, throwState_, TransitionTrigger::Updated, 0);
  }
}

// Sends whatever id is stored, so callers first test that it is not empty. Because the id is
// cleared here, ResetFlags followed by OnDeactivated sends one message, not two. The id is cleared
// even when there is no sender.
void PrimedThrowableController::WithdrawPrimed() {
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage185(primedId_.value);
  primedId_ = {};
}

void PrimedThrowableController::ResetFlags() {
  ItemActionController::ResetFlags();
  if (primedId_ != ecs::PackedId{}) WithdrawPrimed();
}

void PrimedThrowableController::OnDeactivated() {
  ItemActionController::OnDeactivated();
  if (primedId_ != ecs::PackedId{}) WithdrawPrimed();
}

void PrimedThrowableController::OnPrimedObjectGone(ecs::PackedId id) {
  // Ignores other objects, and also this item's own after the throw, since OnRelease has emptied
  // the id by then.
  if (primedId_ == ecs::PackedId{} || id != primedId_) return;
  // Cleared before the state and equipment change, so that a reset they cause does not withdraw an
  // object that is already gone.
  primedId_ = {};
  if (ActionState* stowed = GetDefaultState()) stowed->RequestEnter();
  if (owner_) owner_->SwitchToSlotEquipment(1, {});
}

}  // namespace kestrel::character
