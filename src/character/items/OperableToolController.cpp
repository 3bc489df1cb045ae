/*
 * Builds the item classes of the operated and placed tools and runs their timed use. A class entry
 * starts as the plain one for its stem, gets its item, controller and sometimes remote factories,
 * and is registered again. In play, the stowed state passes the operate input's argument to the
 * controller's operate state, which enters and starts a timer that only its own update advances.
 * The use ends either through CompleteUse, which goes on to the idle state, or by leaving early,
 * which OnExit reports as abandoned.
 */
#include "character/items/OperableToolController.h"

#include "battle/commands/CommandCenter.h"
#include "battle/systems/BattleHints.h"
#include "character/core/BattleTimer.h"
#include "character/core/ItemClasses.h"
#include "character/items/BarricadeController.h"
#include "character/items/InterceptorController.h"
#include "character/items/SceneToolItems.h"
#include "character/items/SupplyPackController.h"
#include "character/items/WireObstacleController.h"
#include "character/items/TimedUseController.h"
#include "character/items/WallReinforcementController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/remote/BarricadeRemoteModule.h"
#include "character/remote/DeviceRemoteModules.h"

namespace kestrel::character {

namespace {
template <class Item, class Controller>
ItemClass KindOf(const char* stem) {
  // The plain registration comes first so that Find has an entry to copy. The factories below go
  // into that copy, so they take effect only when the caller registers it.
  ItemClasses::RegisterPlain(stem);
  ItemClass c = *ItemClasses::Find(stem);
  c.MakeItem = [](int32_t id, Character* owner) -> std::unique_ptr<Equipment> {
    return std::make_unique<Item>(id, owner);
  };
  c.MakeController = [](LocalCharacterAgent& agent, Equipment& item) -> std::unique_ptr<EquipmentController> {
    return std::make_unique<Controller>(agent, item);
  };
  return c;
}
template <class Item, class Controller>
void RegisterKind(const char* stem) {
  ItemClasses::Register(KindOf<Item, Controller>(stem));
}
/// A placed tool: its controller here, its module on other players' characters.
template <class Controller, class Module>
void RegisterPlacedKind(const char* stem) {
  ItemClass c = KindOf<Equipment, Controller>(stem);
  c.MakeRemote = [](RemoteCharacterAgent& owner, Equipment& item) -> std::unique_ptr<RemoteEquipmentModule> {
    return std::make_unique<Module>(owner, item);
  };
  ItemClasses::Register(std::move(c));
}
}  // namespace

void RegisterOperableToolKinds() {
  RegisterKind<BarricadeItem, BarricadeController>("Barricade");
  // RegisterKind gives no remote factory, so the class just registered is copied, completed with
  // one and registered again.
  ItemClass board = *ItemClasses::Find("Barricade");
  board.MakeRemote = [](RemoteCharacterAgent& owner, Equipment& item) -> std::unique_ptr<RemoteEquipmentModule> {
    return std::make_unique<BarricadeRemoteModule>(owner, item);
  };
  ItemClasses::Register(std::move(board));
  RegisterKind<BarricadeBreakerItem, BarricadeBreakerController>("BarricadeBreaker");
  RegisterKind<WallReinforcementItem, WallReinforcementController>("WallReinforcement");
  RegisterKind<Equipment, TimedUseController>("TimedUse");
}

void RegisterPlacedToolKinds() {
  RegisterPlacedKind<InterceptorController, InterceptorRemoteModule>("Interceptor");
  RegisterPlacedKind<SupplyPackController, SupplyPackRemoteModule>("SupplyPack");
  // The item that takes supplies from a pack lying in the world: its use is the pack's recall path.
  RegisterKind<Equipment, SupplyPackUseController>("SupplyPackUse");
  RegisterPlacedKind<WireObstacleController, WireObstacleRemoteModule>("WireObstacle");
}

void BarricadeItem::Prepare() {
  OperableToolItem::Prepare();
  // Made before the board's controller, which makes the breaker's.
  if (Equipment* breaker = MakeCompanion(*this, ownBreaker_, "board", false)) SetLinkedItem(breaker);
}

battle::FloatPair BarricadeItem::GetDrawTimes(const Equipment* selected, bool alternate) const {
  // Without a config row there is no pair to read, so the base answers. Otherwise alternate picks
  // index 1 of the pair and the normal draw index 0.
  if (!GetConfig()) return OperableToolItem::GetDrawTimes(selected, alternate);
  const engine::Vector2 times = GetSpreadPairB(selected, alternate ? 1 : 0);
  return {times.x, times.y};
}

void SetItemMode(Equipment& item, int32_t mode) { battle::CommandCenter::SetCounter(&item, mode); }

OperableToolItem* OperableToolController::GetToolItem() const { return &dynamic_cast<OperableToolItem&>(item_); }

// The timer's callbacks hold this state's address, so it must not outlive the state.
OperableToolUseState::~OperableToolUseState() { BattleTimer::Stop(useTimer_); }

void OperableToolUseState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  EquipmentController* controller = GetController();
  if (agent && controller) {
    agent->BeginActionProgress(&controller->GetItem());
    agent->SetProgressText(GetCaption());
  }
  // Runs before GetUseDuration is asked, so a subclass can settle here what its duration depends
  // on.
  OnUseStarted();
  BattleTimer::Start(useTimer_, std::nullopt, GetUseDuration())
      ->OnComplete([this] { CompleteUse(); })
      ->OnProgress([this](float t) {
        if (LocalCharacterAgent* a = Owner()) a->SetActionProgress(t);
      });
}

void OperableToolUseState::OnUpdate() {
  if (useTimer_) useTimer_->Update();
}

void OperableToolUseState::OnExit() {
  ActionState::OnExit();
  // Asked before the stop below, which would hide that the use was cut short.
  if (IsUseRunning()) OnUseAbandoned();
  BattleTimer::Stop(useTimer_);
  if (LocalCharacterAgent* agent = Owner()) {
    agent->SetAimBlend(false, 0, 0);
    agent->EndActionProgress();
  }
}

bool OperableToolUseState::IsUseRunning() const { return useTimer_ && useTimer_->IsRunning(); }

void OperableToolUseState::CompleteUse() {
  // Stopped before the hook and the idle state: entering idle runs OnExit, which would otherwise
  // find a running timer and report a completed use as abandoned.
  BattleTimer::Stop(useTimer_);
  OnUseComplete();
  if (EquipmentController* c = GetController()) c->EnterIdleState();
}

void OperableToolStowedState::OnEnter(ActionState* previous) {
  TimedActionState::OnEnter(previous);
  battle::BattleHints::GetInstance().HideHint();
}

void OperableToolStowedState::HandleInput(int32_t code, const std::any& argument) {
  if (code != kOperateInput) return;
  // A controller or operate state of another class makes the input do nothing.
  auto* controller = dynamic_cast<OperableToolController*>(GetController());
  if (auto* operate = controller ? dynamic_cast<OperableToolUseState*>(controller->GetOperateState()) : nullptr)
    operate->StartWithTarget(argument);
}

}  // namespace kestrel::character
