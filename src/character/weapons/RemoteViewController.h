#pragma once
// The character's built-in viewing device: the player looks through a remote
// object instead of the character's own eyes. A player of team 1 steps
// through the battle's interactable scene items, any other team through the
// props of the spectate list. The controller watches the view buttons while
// the device is not in hand, switches the hands to the device and asks the
// server for the view; the open state plays the opening with a callback at
// its split, and the watch state fixes what the character may do while the
// device is in hand. Main thread only.

#include <any>
#include <cstdint>
#include <functional>

#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/items/StandardStates.h"
#include "ecs/PackedId.h"

namespace kestrel::character {

class BattleTimer;

/// The viewing device item.
class RemoteViewItem final : public Equipment {
 public:
  using Equipment::Equipment;
};

class RemoteViewController;

/// The button watcher (the controller's default state, current while the device is not in hand).
class RemoteViewSelectState final : public TimedActionState {
 public:
  void OnUpdate() override;
};

/// The device's events: 12 opens the view for (duration, split, callback), 17 returns the hands.
class RemoteViewEventState : public EquipState {
 public:
  static constexpr int32_t kOpenEvent = 12, kCloseEvent = 17;
  void HandleInput(int32_t code, const std::any& argument) override;
  void HandleSwitchRequest(std::function<void()> callback, bool paired, int32_t mode) override;
  /// The events as any in-hand state of the device takes them.
  static void Handle(RemoteViewController* controller, int32_t code, const std::any& argument);
};

/// The device in hand: every permission of its table comes from the state's own
/// row (the column's default when empty), never from a state that drives a
/// switch; the two answers its table has no column for are the base state's.
/// It passes the device's events on as the event state takes them.
class RemoteViewWatchState final : public SimpleActionState {
 public:
  void HandleInput(int32_t code, const std::any& argument) override;
  bool GetRule12() const override { return Own(12, true); }
  bool GetRuleDefault() const override { return true; }
  bool GetRule3() const override { return Own(3, false); }
  bool IsBusy() const override { return !Own(5, true); }
  bool GetRule6() const override { return Own(6, false); }
  bool GetRule7() const override { return Own(7, true); }
  bool GetRule8() const override { return Own(8, true); }
  bool GetRule9() const override { return Own(9, true); }
  bool CanStartAction() const override { return Own(16, false); }
  bool GetRule4() const override { return Own(4, false); }
  bool CanUseItem() const override { return Own(14, true); }
  bool CanInteract() const override { return Own(15, true); }
  bool GetRule2() const override;
  bool UsesOverlapRecovery() const override { return Own(10, true); }
  bool GetRule17() const override { return false; }
  bool GetRule20() const override { return Own(20, true); }

 private:
  bool Own(int column, bool defaultValue) const;
};

/// The opening: action 16 (played and reported) for the duration; the
/// callback at the split; then the hands go back to the slot item.
class RemoteViewTimedState final : public ActionState {
 public:
  static constexpr uint8_t kOpenAction = 16;
  ~RemoteViewTimedState() override;
  void EnterWith(std::function<void()> onSplit, float duration, float split);
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  bool AllowsInstantSwitch() const override { return true; }
  float GetDuration() const { return duration_; }
  float GetSplit() const { return split_; }

 private:
  void OnSplit();
  void OnDone();
  float duration_ = 0;
  float split_ = 0;
  std::function<void()> onSplit_;
  BattleTimer* timer_ = nullptr;
};

class RemoteViewController final : public EquipmentController {
 public:
  /// The controller row's column of the open state.
  static constexpr int kOpenColumn = kLazyColumn;
  /// The team that views scene items; the others view the spectate list's props.
  static constexpr int32_t kItemViewTeam = 1;
  /// The packed-id kind of a viewed prop in the blocked report.
  static constexpr uint32_t kPropKind = 13;

  using EquipmentController::EquipmentController;

  /// The item as the viewing device; null (logged once) for another class.
  RemoteViewItem* GetViewItem() const;
  void SetupStates() override;
  /// One shared handler on the equip and open states (entered and updated): under a disabling effect the
  /// hands go back to the slot item. Then the base's.
  void SetupTransitions() override;
  /// A disabling effect on the character.
  bool IsDisabled() const;

  /// The scene item to view next (the one viewed while still usable); none for no item.
  ecs::PackedId NextItemTarget() const;
  /// The spectate-list prop to view next; 0 for none.
  int32_t NextPropTarget() const;
  /// The button watch: with the device usable now, the team's button pressed this frame
  /// picks the target, switches the hands to the device and asks for the view.
  void UpdateSelection();

  RemoteViewTimedState* GetOpenState() const { return open_; }
  RemoteViewWatchState* GetWatchState() const { return watch_; }

 private:
  /// Under a disabling effect: the agent's hint and blocked report for the device's slot; true when blocked.
  bool ReportBlocked(uint64_t target) const;
  /// Switches to the device, then sends the request for the target `pick` chooses again (0: none);
  /// without one, or once blocked, the hands go back to the slot item.
  void SwitchAndRequest(std::function<uint64_t()> pick, std::function<void(uint64_t)> send);
  void ReturnHands() const;

  RemoteViewTimedState* open_ = nullptr;
  RemoteViewWatchState* watch_ = nullptr;
  mutable bool logged_ = false;
};

/// The viewing device's item class ("RemoteView").
void RegisterRemoteViewKind();

}  // namespace kestrel::character
