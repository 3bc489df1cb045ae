#pragma once
// The trigger item that sets off a charge placed or thrown before: the charge
// controller switches the hands to it and hands it input 12 with three
// callbacks; it plays the trigger action in two timed phases and calls the
// callbacks at the start, between the phases and at the end. What the
// trigger does and where the hands go afterwards is the callbacks'
// business. Main thread only.

#include <functional>

#include "character/core/ActionState.h"
#include "character/core/EquipmentController.h"
#include "character/items/StandardStates.h"

namespace kestrel::character {

class BattleTimer;

/// Input 12's argument: what runs at the start, between the two phases and at the end (any may be empty).
struct TriggerCallbacks {
  std::function<void()> Start;
  std::function<void()> Middle;
  std::function<void()> End;
};

class TriggerItemFireState;
class TriggerItemController;

/// The controller of the item's linked trigger item: the one filed under the trigger's slot (another class
/// there is a bad_cast), else one made, adopted and set up. None (logged) without an agent or a trigger item.
TriggerItemController* FindOrMakeTriggerController(LocalCharacterAgent* agent, Equipment& item, const char* who);

class TriggerItemController : public EquipmentController {
 public:
  static constexpr int32_t kTriggerInput = 12;
  /// The trigger action code and its sound event (at the character's position).
  static constexpr uint8_t kTriggerAction = 16;
  static constexpr const char* kTriggerSound = "trigger_press";

  /// Makes the stowed (default) state and the fire state (the controller row's column 9).
  TriggerItemController(LocalCharacterAgent& owner, Equipment& item);
  TriggerItemFireState* GetFireState() const { return fireState_; }
  /// The phases' lengths: the item row's columns 13 and 14, each times the factor (row E's column 3).
  float GetFirstPhase() const;
  float GetSecondPhase() const;
  float GetFactor() const;

 private:
  TriggerItemFireState* fireState_ = nullptr;
};

/// The item inactive; input 12 starts the fire state with its callbacks.
class TriggerItemStowedState final : public TimedActionState {
 public:
  void OnEnter(ActionState* previous) override;
  /// An argument of another type than TriggerCallbacks is logged and ignored.
  void HandleInput(int32_t code, const std::any& argument) override;
};

/// The trigger action: the first phase starts with Start, the middle callback between the phases, then
/// the default state and the end callback. Leaving early runs neither.
class TriggerItemFireState final : public ActionState {
 public:
  void Start(TriggerCallbacks callbacks);
  /// Input 12 in this state before its phases run: the charges' switch to the trigger lands the hands here,
  /// and their trigger's input follows; the phases start as from the stowed state, without a second entry.
  void HandleInput(int32_t code, const std::any& argument) override;
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;

 private:
  TriggerItemController& Trigger() const;
  void FirstPhaseDone();
  void SecondPhaseDone();

  BattleTimer* timer_ = nullptr;
  TriggerCallbacks callbacks_;
};

}  // namespace kestrel::character
