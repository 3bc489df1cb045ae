#pragma once
// The objects behind the local character's operation buttons: the root
// counter holder (a count, flags and the timed operation the button shows),
// the agent-bound base the agent runs every frame and tells about its
// triggers, and the item-bound base with the controller of its item.
// Main thread only.

#include <any>
#include <cstdint>

#include "character/RequestChannelSet.h"

namespace kestrel::engine {
struct Vector2;
}

namespace kestrel::character {

class Equipment;
class EquipmentController;
class LocalCharacterAgent;
struct TimeWindow;

/// Also the base of the button requests the states offer on the agent's channels; the agent's look test
/// scores a request's target into it.
class CounterHolder : public ILookTargetRequester {
 public:
  /// The value of the family an operation without a row keeps.
  static constexpr int64_t kDefaultValue = 0;
  /// The operation a holder shows before one is set.
  static constexpr int32_t kNoOperationId = 0;

  virtual ~CounterHolder() = default;
  /// The family's shared values, read-only.
  static int64_t DefaultValue() { return kDefaultValue; }
  static int32_t NoOperationId() { return kNoOperationId; }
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
  /// What the look test found for the request's target (the largest without one).
  void SetPriorityMinor(int32_t minor) override { lookMinor_ = minor; }
  int32_t GetLookMinor() const { return lookMinor_; }

 protected:
  /// The key of a request ordered by its operation's value (cut to 16 bits), then by how near its target
  /// lies to the aim.
  OrderKey LookKey(int64_t value) const { return {static_cast<int16_t>(value), lookMinor_}; }

 private:
  int32_t lookMinor_ = OrderKey::MaxValue().Minor;
  int32_t counter_ = 0;
  int32_t flags_ = 0;
  int32_t operationId_ = kNoOperationId;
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
  /// The agent releases its slots.
  virtual void Release() {}
  /// The button pressed: sets the press flag of the input state it stands for (nothing here).
  virtual void Press() {}
  /// Whether the button is used while a finger holds it: down presses, lifting lets go (a click otherwise).
  virtual bool TakesHold() const { return false; }
  /// The finger lifted from a button that takes holds.
  virtual void LetGo() {}

  // What the operation panel shows of the button (LocalCharacterAgent::ShowOperation).
  virtual bool IsShownUsable() const { return true; }
  virtual int32_t GetShownCount() const { return GetCounter(); }
  /// None here.
  virtual TimeWindow GetShownEffectWindow() const;
  virtual TimeWindow GetShownCooldownWindow() const;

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
///
/// The button stands for its item on the panel: it shows the operation the
/// controller's use binding chooses and the item's count, a press triggers the
/// binding's use, and the agent's trigger notifications reach the controller.
/// It also passes contacts and count commands on to the controller.
class ItemSlotOperation : public AgentOperation {
 public:
  /// A loadout item's button made before the agent's slot controllers finds its controller once they exist.
  EquipmentController* GetController() const;

  /// The use binding's operation; its own without a binding.
  int32_t GetOperationId() const override;
  /// The item's use count (0 without a controller).
  int32_t GetShownCount() const override;
  void Press() override;
  /// A timed binding (a thrown item's) takes holds: the lift confirms the use.
  bool TakesHold() const override;
  void LetGo() override;
  void OnTriggerEnter(const std::any& collider) override;
  void OnTriggerExit(const std::any& collider) override;
  // Nothing of these without a controller.
  void OnContactEnter(const std::any& collider);
  void OnContactExit(const std::any& collider);
  /// The contacts the item buttons passed on to their controllers since start-up (the host's summary reads it).
  struct ContactTally {
    int entered = 0;
    int left = 0;
  };
  static const ContactTally& GetContactTally();
  /// Sets the item's count through the tool's count command.
  void SendUse(int32_t value);

 protected:
  /// A description without an item is logged; the button then has no controller. A loadout button
  /// gives its controller the use binding; the other item buttons spend a use without one.
  ItemSlotOperation(LocalCharacterAgent& agent, const OperationSlotDescription& description,
                    bool loadoutButton = false);
  mutable EquipmentController* controller_ = nullptr;

 private:
  /// 1 or 2: the loadout item whose slot controller the button waits for; 0 for another item.
  int loadoutSlot_ = 0;
  bool loadoutButton_ = false;
  /// Gives the controller its use binding, once, and binds the description's operation.
  void Bind() const;
  int32_t slot_ = 0;
  int32_t operationNumber_ = 0;
  int64_t operationValue_ = 0;
};

/// The button of a loadout item: its controller is the agent's slot
/// controller, so it is exactly the item button, nothing more.
class LoadoutSlotOperation final : public ItemSlotOperation {
 public:
  LoadoutSlotOperation(LocalCharacterAgent& agent, const OperationSlotDescription& description)
      : ItemSlotOperation(agent, description, true) {}
};

/// An item button for a plain item, whose controller has only its row's
/// states: what enters or leaves the agent's triggers touches the item (the
/// controller hears it as a contact), and without a use binding a press
/// spends one use itself (an unlimited count stays, an empty one refuses).
class ItemContactSlotOperation final : public ItemSlotOperation {
 public:
  ItemContactSlotOperation(LocalCharacterAgent& agent, const OperationSlotDescription& description)
      : ItemSlotOperation(agent, description) {}
  void Press() override;
  void OnTriggerEnter(const std::any& collider) override { OnContactEnter(collider); }
  void OnTriggerExit(const std::any& collider) override { OnContactExit(collider); }
};

/// An item button that also shows when the item may be used in the current
/// motion state and the controller's two time windows (effect and cooldown,
/// kept as start and end).
class ItemWindowSlotOperation final : public ItemSlotOperation {
 public:
  ItemWindowSlotOperation(LocalCharacterAgent& agent, const OperationSlotDescription& description)
      : ItemSlotOperation(agent, description) {}
  bool IsShownUsable() const override;
  TimeWindow GetShownEffectWindow() const override;
  TimeWindow GetShownCooldownWindow() const override;
  /// The controller's windows themselves (its states move them); null without a controller.
  engine::Vector2* GetEffectWindowRef() const;
  engine::Vector2* GetCooldownWindowRef() const;
};

}  // namespace kestrel::character
