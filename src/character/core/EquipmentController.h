#pragma once
// The local character's controller of one item: a state machine over the
// item's action states (made from config rows, wired by transition keys),
// the answers whether the item may be used in the current motion state, and
// the timed operation a use starts. Item kinds derive from it and override
// its virtual operations; the base gives the data, the order of the
// per-frame work and the default answers. The agent owns its controllers.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "character/core/ActionState.h"
#include "engine/Vector.h"

namespace kestrel::config {
class ConfigRow59;
class EquipmentControllerRow;
}  // namespace kestrel::config

namespace kestrel::character {

class Equipment;
class ItemUseBinding;
class CharacterAgent;
class LocalCharacterAgent;

/// An item's rows of per-motion-state overrides (the item's ConfigTable12 row names one per motion state).
class MotionRowMap {
 public:
  /// The item's rows; a missing ConfigTable12 row is logged and leaves the map as it is.
  void Load(int32_t equipmentId);
  /// Null for a motion state without a row.
  const config::ConfigRow59* Get(int32_t motionState) const;
  void Clear() { rows_.clear(); }
  size_t Size() const { return rows_.size(); }

 private:
  std::map<int32_t, const config::ConfigRow59*> rows_;
};

/// The base of per-item logic: the item and the agent that carries it (the
/// local agent's controllers and the remote agent's modules).
class EquipmentLogic {
 public:
  EquipmentLogic(CharacterAgent* agent, Equipment& item) : agent_(agent), item_(item) {}
  virtual ~EquipmentLogic() = default;
  EquipmentLogic(const EquipmentLogic&) = delete;
  EquipmentLogic& operator=(const EquipmentLogic&) = delete;
  Equipment& GetItem() const { return item_; }
  Equipment& GetEquipment() const { return item_; }
  /// The item's current use count.
  int32_t GetItemCount() const;
  /// Per frame, for every controller of the agent.
  virtual void UpdateStates() {}
  virtual void Release() {}
  CharacterAgent* GetAgent() const { return agent_; }

 protected:
  CharacterAgent* agent_;
  Equipment& item_;
};

/// A tool's count commands: the item changes when the command runs.
class ToolController : public EquipmentLogic {
 public:
  ToolController(LocalCharacterAgent& owner, Equipment& item);
  void SendUse(int32_t count);
  /// The count plus n in count semantics (unlimited stays, a negative n gives unlimited).
  void AddUseCount(int32_t n);
};

class EquipmentController : public EquipmentLogic {
 public:
  /// The controller row's columns of the standard slots: ready (slot C), equip (primary), draw, the lazy state.
  static constexpr int kReadyColumn = 2, kEquipColumn = 3, kDrawColumn = 4, kLazyColumn = 9;

  /// Registers with the owner under the item's slot (not for slot 255 or a
  /// slot taken; the selected item's controller becomes the held one and its
  /// item is activated), finds the controller row (a missing row is logged;
  /// the states are then made without rows), loads the motion rows and
  /// follows the character's motion state.
  EquipmentController(LocalCharacterAgent& owner, Equipment& item);
  ~EquipmentController() override;

  LocalCharacterAgent* GetOwner() const { return owner_; }
  const config::EquipmentControllerRow* GetConfigRow() const { return controllerRow_; }
  ActionStateMachine& GetStateMachine() { return stateMachine_; }
  const ActionStateMachine& GetStateMachine() const { return stateMachine_; }
  std::function<void()>& EnteredCallback() { return enteredCallback_; }

  ActionState* GetPrimaryState() const { return primaryState_; }
  EquipmentController& SetPrimaryState(ActionState* s) {
    primaryState_ = s;
    return *this;
  }
  /// The item-use binding (none until InitBinding or SetStateSlotB).
  ItemUseBinding* GetStateSlotB() const { return binding_.get(); }
  EquipmentController& SetStateSlotB(std::unique_ptr<ItemUseBinding> binding);
  /// The binding of the type for kinds below 5, else the agents' binding kind.
  void InitBinding(int32_t kind, int32_t bindingType);
  /// 0 default, 1 timed, 2 direct; any other type is logged and gives none.
  std::unique_ptr<ItemUseBinding> CreateBinding(int32_t bindingType);
  ActionState* GetStateSlotC() const { return secondaryState_; }
  EquipmentController& SetStateSlotC(ActionState* s) {
    secondaryState_ = s;
    return *this;
  }
  ActionState* GetDefaultState() const { return defaultState_; }
  void SetDefaultState(ActionState* s) { defaultState_ = s; }
  /// The draw state (the column-4 slot) the agent's switches hand the hands over through.
  ActionState* GetDrawState() const { return drawState_; }
  void SetDrawState(ActionState* s) { drawState_ = s; }
  /// The state the hands are lowered in before an item that asks for it is taken up (none: the ready state serves).
  ActionState* GetLoweredHandsState() const { return loweredHandsState_; }
  void SetLoweredHandsState(ActionState* s) { loweredHandsState_ = s; }
  /// Asks the ready state (slot C), when there is one, to become current.
  void EnterReadyState();
  /// Makes the idle (default) state current, when there is one.
  void EnterIdleState();
  /// The stance an item state needs of the body: 3 (crouch) when its crouch rule allows it, else 1 (stand).
  static uint8_t RequiredStance(const ActionState& state);
  void SetExtraStateA(ActionState* s) { extraStateA_ = s; }
  ActionState* GetExtraStateA() const { return extraStateA_; }
  void SetExtraStateB(ActionState* s) { extraStateB_ = s; }
  ActionState* GetExtraStateB() const { return extraStateB_; }
  /// The auxiliary state (none until EnsureAuxiliary makes it).
  ActionState* GetAuxiliary() const { return auxiliary_; }

  /// Made on first use from the controller row's columns 21, 22 and 20: the
  /// switch state, the holster state and the timed-action state.
  ActionState* GetStateA();
  ActionState* GetStateB();
  ActionState* GetStateC();
  /// The timed-action state (state C) for the duration.
  void PlayStateC(float value);
  void EnterSecondaryState();
  void QueryAuxiliary();
  void PassToCurrentState(const std::any& target, std::function<void()> callback, int64_t value);
  void RequestSwitch(std::function<void()> callback, int32_t mode);
  void RequestPairedSwitch(std::function<void()> callback);

  void AddTransitionWhen(ActionState& state, ActionState* target, int32_t key, std::function<bool()> condition);
  /// A transition taken while state flag `flagIndex` is 1 at the time it is asked.
  void ScheduleStateCall(ActionState& state, ActionState* target, int32_t key, int flagIndex);
  void Forward(ActionState& state, ActionState* target, int32_t key);
  void AddSwitchWhenFlag(ActionState& state, int32_t key, int flagIndex);
  void AddSwitchHandler(ActionState& state, int32_t key);

  /// The input state's requests as codes: the move code every frame, then 4, 5, 6, 7, 8 and 11.
  void DispatchInput();
  void HandleInputPhase(int32_t code, const std::any& argument = {});
  bool UpdatePendingSwitch() { return TryContinuePendingSwitch(); }
  bool TryContinuePendingSwitch();
  bool TryStartPendingSwitch();
  /// The draw timing of this item for the target state's item (x, y) and the
  /// stance delay the movement state needs before it takes that state (z; 0
  /// when it takes it as it is).
  engine::Vector3 GetSwitchTiming(ActionState& state, float value);
  const config::ConfigRow59* GetMotionRow() const;
  bool CanUseNow();
  bool TryUseInMotionState(bool showHint);
  bool CheckMotionStateAllowed() { return IsAllowedInMotionState(); }
  /// Whether the motion state is not in the item's list of refused states (read once per motion state).
  bool IsAllowedInMotionState();
  int32_t GetUseOperationId() const;
  int32_t GetModeOperationId() const;
  int32_t GetSecondOperationId() const;
  engine::Vector2& GetWindowARef() { return windowA_; }
  engine::Vector2& GetWindowBRef() { return windowB_; }
  /// (s, s + length) with s = now + end - length on the battle clock.
  engine::Vector2 SetWindowA(float length, float end);
  engine::Vector2 SetWindowB(float length, float end);
  /// An index outside 0 to 2 is logged and ignored.
  EquipmentController& SetStateFlag(int index, int32_t value);
  /// 0 (logged) for an index outside 0 to 2.
  int32_t GetStateFlag(int index) const;
  void OnMotionStateChanged(int32_t previous);
  bool ConfirmsActive() const { return true; }
  const std::vector<std::unique_ptr<ActionState>>& GetStates() const { return states_; }
  const MotionRowMap& GetMotionRows() const { return motionRows_; }

  /// Makes the auxiliary state as a T from the item's equipment id when there
  /// is none, then enters it; one of another class is logged and left alone.
  template <class T>
  void EnsureAuxiliary() {
    EnterKept<T>(auxiliary_, AuxiliaryId());
  }
  /// The same for the lazily made state of the controller row's column 9,
  /// asked to become current.
  template <class T>
  void EnterLazyState() {
    const std::optional<int32_t> id = StateIdOfColumn(kLazyColumn);
    EnterKept<T>(lazyState_, id ? *id : 0);
  }
  ActionState* GetLazyState() const { return lazyState_; }

  // ---- virtual operations, in slot order ----
  virtual bool UsesAlternateValue() { return false; }
  virtual float GetAimFactor(float aimWeight) {
    (void)aimWeight;
    return 1.0f;
  }
  virtual float GetAimFactorB() { return 1.0f; }
  virtual int32_t GetAimFlag() { return 0; }
  /// The look update offers the item a downward turn of `amount` degrees (from `pitch`, within
  /// `range`); true when the item takes it itself and the view's pitch is to stay.
  virtual bool TakeDownwardLook(float amount, float pitch, float range) {
    (void)amount, (void)pitch, (void)range;
    return false;
  }
  virtual bool IsSwitchReady() { return false; }
  /// Whether the held item is to lower the hands before this controller's item is taken up.
  virtual bool WantsLoweredHands() const { return false; }
  /// Whether the item may be taken into use beside the held one now.
  virtual bool CanTakeIntoUse() { return IsSwitchReady(); }
  /// The agent applied an immediate equip with this controller's item in the hands.
  virtual void OnEquipApplied() {}
  virtual float TryGetViewValue(bool& found) {
    found = false;
    return 0;
  }
  virtual void OnNotify(const std::any& argument) { (void)argument; }
  virtual void SetupStates() {}
  /// Primary state to the secondary one on key -2, when both are set.
  virtual void SetupTransitions();
  /// The secondary state of an enabled item, else the default state.
  virtual void EnterInitialState();
  virtual void Setup();
  virtual void PrepareStates();
  virtual void OnRefresh() {}
  // What the agent's frame and its snapshots tell the controllers (nothing here).
  /// Every frame, to the held controller.
  virtual void OnHeldUpdate() {}
  /// Every frame, to the controller of the item in use: when another item waits to be taken
  /// into use and this item's current state is neither busy nor refuses a slot switch, the
  /// agent's waiting switch goes on (LocalCharacterAgent::ResumePendingSwitch).
  virtual void CheckPendingSwitch();
  /// What the in-use controllers' frame checks did in the process: the checks run, the waiting
  /// switches they let go on.
  struct InUseTally {
    int checks = 0;
    int resumed = 0;
  };
  static const InUseTally& GetInUseTally() { return inUseTally_; }
  /// Every frame, to every controller.
  virtual void OnAgentUpdate() {}
  /// The agent's late step of every controller, once per frame after its input and switches.
  virtual void LateTick() {}
  /// After the server's state snapshot was applied.
  virtual void OnSnapshotApplied() {}
  virtual void ResetFlags();
  /// The item became the held item.
  virtual void OnActivated() {}
  /// The item stopped being the held item: the flags are cleared and the use binding told.
  virtual void OnDeactivated() { ResetFlags(); }
  virtual void OnContactEnter(const std::any& component) { (void)component; }
  virtual void OnContactExit(const std::any& component) { (void)component; }
  virtual void OnTriggerEnter(const std::any& component) { (void)component; }
  virtual void OnTriggerExit(const std::any& component) { (void)component; }
  virtual void ProcessInput() { DispatchInput(); }
  virtual bool GetSwitchSpeedFlag() { return false; }
  virtual int32_t GetMotionState() const;
  /// The operation a use starts now: window B's, the use operation when the
  /// count is spent or inside window A, the second for the held controller,
  /// else the mode's when the item can be used, otherwise the use operation.
  virtual int32_t SelectOperationId();
  /// The action the agent's movement state is asked to allow for this item's use (none: 0).
  virtual int32_t GetActionId() const { return 0; }
  /// Binds the operation a slot description gives the item's button (nothing here).
  virtual void BindOperation(int32_t number, int64_t value) { (void)number, (void)value; }

  void UpdateStates() override;
  void Release() override;

  /// A new T bound to this controller and the row (which may be null).
  template <class T>
  T* AddState(const config::ActionStateRow* row) {
    auto state = std::make_unique<T>();
    T* raw = state.get();
    raw->Bind(this, row);
    states_.push_back(std::move(state));
    return raw;
  }
  /// AddState with the action-state row of the id (none is no error).
  template <class T>
  T* CreateStateFromConfig(int32_t id) {
    return AddState<T>(ActionStateRowOf(id));
  }
  /// CreateStateFromConfig with the id of a controller row column; without a
  /// row or an id the state is made without a row.
  template <class T>
  T* CreateStateFromColumn(int column) {
    const std::optional<int32_t> id = StateIdOfColumn(column);
    return id ? CreateStateFromConfig<T>(*id) : AddState<T>(nullptr);
  }

 protected:
  LocalCharacterAgent* owner_;
  ActionState* primaryState_ = nullptr;
  ActionState* extraStateA_ = nullptr;
  ActionState* extraStateB_ = nullptr;
  ActionState* defaultState_ = nullptr;
  ActionState* secondaryState_ = nullptr;
  ActionState* drawState_ = nullptr;
  ActionState* loweredHandsState_ = nullptr;

 private:
  static const config::ActionStateRow* ActionStateRowOf(int32_t id);
  std::optional<int32_t> StateIdOfColumn(int column) const;
  template <class T>
  void EnterKept(ActionState*& field, int32_t id) {
    if (!field) {
      field = CreateStateFromConfig<T>(id);
    } else if (!dynamic_cast<T*>(field)) {
      LogAuxiliaryMismatch(*field);
      return;
    }
    field->RequestEnter();
  }
  int32_t AuxiliaryId() const;
  static void LogAuxiliaryMismatch(const ActionState& found);
  static InUseTally inUseTally_;
  template <class T>
  ActionState* LazyState(ActionState*& field, int column);
  void OnMotionState(const int32_t& previous) { OnMotionStateChanged(previous); }
  engine::Vector2 MakeWindow(float length, float end) const;

  ActionStateMachine stateMachine_;
  std::function<void()> enteredCallback_;
  ActionState* stateA_ = nullptr;
  ActionState* stateB_ = nullptr;
  ActionState* stateC_ = nullptr;
  const config::EquipmentControllerRow* controllerRow_ = nullptr;
  MotionRowMap motionRows_;
  std::optional<bool> motionStateAllowed_;
  engine::Vector2 windowA_{};
  engine::Vector2 windowB_{};
  std::array<int32_t, 3> stateFlags_{};
  std::vector<std::unique_ptr<ActionState>> states_;
  std::unique_ptr<ItemUseBinding> binding_;
  ActionState* auxiliary_ = nullptr;
  ActionState* lazyState_ = nullptr;
  bool subscribed_ = false;
};

}  // namespace kestrel::character
