#pragma once
// Reviving a downed teammate: while the ability is stowed its watch state
// looks for a teammate in reach and offers the revive button; the button
// starts a timed revive on that teammate, reported when it starts (226 with
// 1) and when it is abandoned (226 with 2). Main thread only.

#include "character/items/StandardStates.h"
#include "character/operations/AgentOperation.h"
#include "character/weapons/StowedItemController.h"

namespace kestrel::character {

class Character;

/// The controller base of the timed tools; it adds nothing.
class TimedToolController : public EquipmentController {
 public:
  using EquipmentController::EquipmentController;
};

/// The revive button the watch state offers on the action channel.
class ReviveButtonRequest final : public CounterHolder {
 public:
  static constexpr int32_t kOperationId = 17001;
  ReviveButtonRequest();
  int64_t GetOperationValue() const { return value_; }
  int32_t GetSecond() const { return second_; }
  void SetSecond(int32_t value) { second_ = value; }
  /// Sets the revive flag of the input state.
  void Press();
  /// The operation's value, then the look test's score of the teammate.
  OrderKey GetOrderKey() const override { return LookKey(value_); }

 private:
  int64_t value_ = kDefaultValue;
  int32_t second_ = 0;
};

/// The teammate the local character can revive now: the nearest downed, living member of its team, other
/// than itself, not in motion state 47 and playing no action, within the rescue distance; none while the
/// held item allows no interaction or the character is blocked.
class ReviveTargetQuery {
 public:
  static Character* Find(const LocalCharacterAgent& agent);
  /// The held controller's current state allows interaction (yes without a held controller).
  static bool HeldItemAllowsInteraction(const LocalCharacterAgent& agent);
};

class ReviveController : public TimedToolController {
 public:
  static constexpr int kReviveColumn = 19;
  /// The downed motion states (47 the one the query does not offer).
  static constexpr int32_t kFirstDownedState = 42, kLastDownedState = 48;

  ReviveController(LocalCharacterAgent& owner, Equipment& item);
  /// The watch state (id 0, the idle slot) and the revive state (column 19).
  void SetupStates() override;
  class ReviveState* GetReviveState() const;
  class ReviveWatchState* GetWatchState() const { return watch_; }
  ReviveButtonRequest& GetButtonRequest() { return button_; }
  /// In a downed motion state (42 to 48) and within the rescue distance (squared, inclusive).
  bool CanReviveTarget(const Character* target) const;

 private:
  class ReviveState* revive_ = nullptr;
  class ReviveWatchState* watch_ = nullptr;
  ReviveButtonRequest button_;
};

/// Finds a target every frame while the item can be used and offers the button; the button begins the
/// revive.
class ReviveWatchState final : public TimedActionState {
 public:
  void OnUpdate() override;
  void OnExit() override;
  Character* GetTarget() const { return target_; }

 private:
  Character* target_ = nullptr;
};

/// The timed revive. While the target is not revivable the revive stays current and tells the server once
/// per interruption that it was abandoned.
class ReviveState final : public TimedUseState {
 public:
  static constexpr int32_t kCaptionText = 13014;
  static constexpr int32_t kStarted = 1, kAbandoned = 2;
  /// Keeps the target, then the timed use's begin.
  void Begin(Character* target);
  Character* GetTarget() const { return target_; }
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  /// The caption the progress shows.
  std::string GetCaption() const;

 protected:
  void OnStart() override;
  void OnEvent(const std::any& argument) override;

 private:
  void Send(int32_t value);
  Character* target_ = nullptr;
  bool interrupted_ = false;
};

}  // namespace kestrel::character
