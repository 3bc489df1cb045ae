#pragma once
// What links an item's use to its controller: a binding, made by the
// controller by binding type, answers which timed operation a use starts,
// whether the item is ready for it, and drives the agent's item switch into
// the controller's primary state. At most one timed binding is current at a
// time; while it is, every other binding answers its item's use operation.
// Also the tool's count commands. Main thread only.

#include <cstdint>
#include <functional>

#include "character/operations/AgentOperation.h"
#include "character/operations/TimedOperation.h"
#include "engine/Vector.h"

namespace kestrel::character {

class ActionState;
class Equipment;
class EquipmentController;
class LocalCharacterAgent;

class ItemUseBinding : public CounterHolder {
 public:
  explicit ItemUseBinding(EquipmentController& controller) : controller_(controller) {}
  ~ItemUseBinding() override;
  ItemUseBinding(const ItemUseBinding&) = delete;
  ItemUseBinding& operator=(const ItemUseBinding&) = delete;

  /// The timed binding active now; none when none is.
  static ItemUseBinding* GetCurrent() { return current_; }
  EquipmentController& GetController() const { return controller_; }
  /// The use count of the controller's item.
  int32_t GetItemCount() const;
  bool IsMotionStateAllowed() const;
  /// The item's use operation while another binding is current, else the controller's choice.
  int32_t GetOperationId() const override;
  /// Back to no target: the look test's part the largest.
  void ResetTarget() { SetPriorityMinor(OrderKey::MaxValue().Minor); }
  /// The count a use needs (above 0 or unlimited): the item's.
  virtual int32_t GetUseCount() const { return GetItemCount(); }

  // The steps the input drives, each nothing (or no) here.
  /// The use: whether it went ahead.
  virtual bool Use() { return false; }
  /// What a press of the item's button does (the use here); an item may trigger it by itself.
  virtual bool Trigger() { return Use(); }
  virtual void Start() {}
  virtual void Confirm() {}
  virtual void Cancel() {}
  virtual bool IsActive() const { return false; }
  virtual void SetActive(bool active) { (void)active; }

 protected:
  LocalCharacterAgent& Agent() const;
  Equipment& Item() const;
  static ItemUseBinding* current_;

 private:
  EquipmentController& controller_;
};

/// The readiness test the bindings share.
class UseBindingB : public ItemUseBinding {
 public:
  using ItemUseBinding::ItemUseBinding;
  /// No while another binding is current; else the controller's use test with
  /// its hint, a usable count, and for the mode's operation the state part.
  bool IsReady();
  /// Whether the agent's movement state takes the controller's primary state
  /// next, or allows the controller's action.
  bool IsStateAllowed() const;
};

/// Binding type 0.
class DefaultUseBinding : public UseBindingB {
 public:
  using UseBindingB::UseBindingB;
  /// The use operation: ready; the mode's: a switch into the primary state;
  /// the second: back to the slot item when the item in hand can be used.
  bool Use() override;
  /// The switch sequence to the controller's item, with the switch flag set.
  void Start() override;
};

/// Binding type 1: a use that runs a timed operation while active.
class TimedUseBinding : public UseBindingB {
 public:
  /// The operation of the item's column 41; its first action (the runner's completion) confirms the use.
  explicit TimedUseBinding(EquipmentController& controller);
  ~TimedUseBinding() override;
  bool IsActive() const override { return active_; }
  /// Activation (current, switch into the primary state) or deactivation
  /// (operation stopped, no longer current) once per change.
  void SetActive(bool active) override;
  /// Ready: active.
  bool Use() override;
  void Confirm() override;
  void Cancel() override;
  void Start() override;
  TimedOperation& GetOperation() { return operation_; }

 private:
  TimedOperation operation_;
  bool active_ = false;
};

/// Binding type 2: the use operation tests the motion state, the mode's passes input code 12.
class DirectUseBinding : public ItemUseBinding {
 public:
  using ItemUseBinding::ItemUseBinding;
  bool Use() override;
};

}  // namespace kestrel::character
