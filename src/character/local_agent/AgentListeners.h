#pragma once
// The listeners the local agent's factories make for its character's
// entries: each sets up the controller of its entry's item (reusing the one
// the agent already keeps for it) and says what it offers on the agent's
// request channels. Main thread only.

#include <cstdint>

#include "character/local_agent/SensorListener.h"

namespace kestrel::character {

class EquipmentController;
class ItemModeController;
class RemoteViewController;

/// A controller that wants the panel index its slot listener offers it on.
class IChannelIndexed {
 public:
  virtual ~IChannelIndexed() = default;
  virtual void SetChannelIndex(int32_t index) = 0;
};

/// A requester that always goes first on its channel.
class LeadingRequest final : public CounterHolder {
 public:
  OrderKey GetOrderKey() const override { return OrderKey::MinValue(); }
};

/// The extra item's listener: its controller, and whether it is in the hands (operation 5002) or not (5001).
class ExtraItemListener final : public SensorListener {
 public:
  static constexpr int32_t kKind = 5001;
  static constexpr int32_t kTakeOutId = 5001, kPutBackId = 5002;
  ExtraItemListener(LocalCharacterAgent& agent, EquipmentController* controller);
  ~ExtraItemListener() override;
  EquipmentController* GetController() const { return controller_; }
  bool IsInHands() const { return GetOperationId() == kPutBackId; }
  void Release() override;

 private:
  void OnHeldControllerAdded(EquipmentController* controller);
  void OnHeldControllerRemoved(EquipmentController* controller);
  EquipmentController* controller_;
  bool subscribed_ = false;
};

/// A loadout entry's listener: the slot controller for loadout items 1 and 2, else the item's own.
class SlotListener : public SensorListener {
 public:
  EquipmentController* GetController() const { return controller_; }
  /// The second sensed set reaches the entry's item as its trigger notifications.
  void OnSensedEnterB(engine::Collider& collider) override;
  void OnSensedLeaveB(engine::Collider& collider) override;

 protected:
  SlotListener(LocalCharacterAgent& agent, int32_t kind, EquipmentController* controller)
      : SensorListener(agent, kind), controller_(controller) {}

 private:
  EquipmentController* controller_;
};
/// The three entry kinds that reuse a loadout item (5, 7 and 8).
class SlotListenerA final : public SlotListener {
 public:
  SlotListenerA(LocalCharacterAgent& agent, EquipmentController* controller) : SlotListener(agent, 5, controller) {}
};
class SlotListenerB final : public SlotListener {
 public:
  SlotListenerB(LocalCharacterAgent& agent, EquipmentController* controller) : SlotListener(agent, 7, controller) {}
};
class SlotListenerE final : public SlotListener {
 public:
  SlotListenerE(LocalCharacterAgent& agent, EquipmentController* controller) : SlotListener(agent, 8, controller) {}
};

/// Keeps the remote-view controller the agent holds as its auxiliary controller.
class AuxiliaryListener final : public SensorListener {
 public:
  AuxiliaryListener(LocalCharacterAgent& agent, EquipmentController* controller)
      : SensorListener(agent, 0), controller_(controller) {}
  EquipmentController* GetController() const { return controller_; }

 private:
  EquipmentController* controller_;
};

/// Another item's listener, with a companion that goes first on any channel.
class ItemListenerF final : public SensorListener {
 public:
  ItemListenerF(LocalCharacterAgent& agent, EquipmentController* controller)
      : SensorListener(agent, 6), controller_(controller) {}
  EquipmentController* GetController() const { return controller_; }
  LeadingRequest& GetCompanion() { return companion_; }

 private:
  EquipmentController* controller_;
  LeadingRequest companion_;
};

/// Only the base: never offered on a channel.
class PassiveListener final : public SensorListener {
 public:
  explicit PassiveListener(LocalCharacterAgent& agent) : SensorListener(agent, 3) {}
};

class Listener9003 final : public SensorListener {
 public:
  static constexpr int32_t kKind = 9003;
  explicit Listener9003(LocalCharacterAgent& agent) : SensorListener(agent, kKind) {}
};

/// A mode item's listener: while its controller is in the hands its two companions ask on channels 7 and 8;
/// they withdraw once it leaves the hands.
class ModeListener final : public SensorListener {
 public:
  ModeListener(LocalCharacterAgent& agent, ItemModeController* controller);
  ~ModeListener() override;
  ItemModeController* GetController() const { return controller_; }
  CounterHolder& GetFirstCompanion() { return first_; }
  CounterHolder& GetSecondCompanion() { return second_; }
  void Tick() override;
  void Release() override;

 private:
  void OnHeldControllerRemoved(EquipmentController* controller);
  void Offer(bool on);
  ItemModeController* controller_;
  CounterHolder first_, second_;
  bool offered_ = false;
  bool subscribed_ = false;
};

}  // namespace kestrel::character
