#pragma once
// The objects behind the local character's operation buttons: the root
// counter holder (a count, flags and the timed operation the button shows),
// the agent-bound base the agent runs every frame and tells about its
// triggers, and the item-bound base with the controller of its item.
// Main thread only.

#include <any>
#include <cstdint>

#include "character/RequestChannelSet.h"

namespace kestrel::character {

class Equipment;
class EquipmentController;
class LocalCharacterAgent;

/// Also the base of the button requests the states offer on the agent's channels.
class CounterHolder : public IChannelRequester {
 public:
  /// The value of the family an operation without a row keeps.
  static constexpr int64_t kDefaultValue = 0;

  virtual ~CounterHolder() = default;
  /// A counter in count semantics (negative: unlimited), 0 at first.
  int32_t GetCounter() const { return counter_; }
  /// The controller's flag reset passes 0.
  virtual void SetCounter(int32_t value) { counter_ = value; }
  int32_t GetFlags() const { return flags_; }
  void SetFlags(int32_t flags) { flags_ = flags; }
  /// The timed operation the button shows.
  virtual int32_t GetOperationId() const { return operationId_; }
  virtual void SetOperationId(int32_t id) { operationId_ = id; }
  /// Requests keep their order (a key at the maximum never moves).
  OrderKey GetOrderKey() const override { return OrderKey::MaxValue(); }

 private:
  int32_t counter_ = 0;
  int32_t flags_ = 0;
  int32_t operationId_ = 0;
};

class AgentOperation : public CounterHolder {
 public:
  explicit AgentOperation(LocalCharacterAgent& agent) : agent_(agent) {}
  AgentOperation(const AgentOperation&) = delete;
  AgentOperation& operator=(const AgentOperation&) = delete;
  LocalCharacterAgent& GetAgent() const { return agent_; }

  // What the agent's loops over its operation slots call; nothing here.
  /// Every frame.
  virtual void Update() {}
  /// Every frame, after the agent's own work.
  virtual void LateUpdate() {}
  virtual void OnTriggerExit(const std::any& collider) { (void)collider; }
  virtual void OnTriggerEnter(const std::any& collider) { (void)collider; }
  /// The agent's character is set up.
  virtual void OnCharacterReady() {}
  /// The agent releases its slots.
  virtual void Release() {}
  /// The button pressed: sets the press flag of the input state it stands for (nothing here).
  virtual void Press() {}

 protected:
  LocalCharacterAgent& agent_;
};

/// What the agent's slot factory gives a button: the item, its panel slot and the operation it binds.
struct OperationSlotDescription {
  Equipment* item = nullptr;
  int32_t slot = 0;
  int32_t operationNumber = 0;
  int64_t operationValue = 0;
};

/// A button of one item: the first and second loadout items use the agent's
/// slot controllers; any other item gets a controller of its own (kept by the
/// agent), set up at once. The controller binds the description's operation.
class ItemSlotOperation : public AgentOperation {
 public:
  /// A description without an item is logged; the button then has no controller.
  ItemSlotOperation(LocalCharacterAgent& agent, const OperationSlotDescription& description);
  EquipmentController* GetController() const { return controller_; }

 protected:
  EquipmentController* controller_ = nullptr;
};

}  // namespace kestrel::character
