#pragma once
// What the battle session asks of the character agents in the context's
// player table (the local and the remote agents live in the character layer).
// An agent the session focuses also implements IFocusTarget.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/commands/Properties.h"
#include "engine/GameObject.h"
#include "engine/Vector.h"

namespace kestrel::engine {
class Behaviour;
}

namespace kestrel::battle {

class IBattleCharacter;
class ISceneItem;
class IViewingProp;
class IItemController;

/// The weapon in a remote shooter's hands, as the shot relay sees it.
class IShotWeapon {
 public:
  virtual ~IShotWeapon() = default;
  /// The fire presentation, and the weapon view's fire with the mode when it has a view.
  virtual void PresentFire(int fireMode) = 0;
  virtual engine::Vector3 GetMuzzlePosition() const = 0;
  virtual bool DrawsTracers() const { return false; }
  /// The component the tracer's fade runs on.
  virtual engine::Behaviour* GetTracerHost() { return nullptr; }
};

class IBattleAgent {
 public:
  virtual ~IBattleAgent() = default;
  /// Once, right after the agent is made for its character.
  virtual void Initialise() {}
  /// The battle-start operation (the session's Start).
  virtual void OnBattleStart() {}
  /// The per-frame operation.
  virtual void Tick() = 0;
  virtual void Teardown() = 0;
  virtual IBattleCharacter* GetCharacter() = 0;
  /// Whether the agent's engine object is present and not destroyed.
  virtual bool IsLive() const { return true; }
  virtual engine::Ref<engine::GameObject> GetGameObject() const { return {}; }
  /// Destroys the agent's view object (its player left).
  virtual void DestroyView() {}
  /// Equips the character's phase item; false when it has none.
  virtual bool EquipPhaseItem() { return false; }
  /// The highest item slot among the battle objects the player owns (a round
  /// start tells it, so new objects number on from there).
  virtual void SetHighestItemSlot(uint16_t slot) { (void)slot; }
  /// A disabling status (7 or 26) on a character that is not blocked.
  virtual bool HasDisablingEffect() const { return false; }
  /// Session time the disabling began: the later change of the two statuses.
  virtual float GetDisablingEffectStart() const { return 0; }
  /// The slot id of the item in hand; 255 for none.
  virtual uint16_t GetHeldItemSlot() const { return 255; }
  /// The local agent tells its movement state when it stands idle (the battle's final kill).
  virtual void SignalMoveStateIfIdle() {}
  /// The item controllers of the local agent, one line each (equipment id, class stem, slot, controller class).
  virtual std::vector<std::string> DescribeControllers() const { return {}; }

  // ---- what the received battle events ask of an agent ----
  /// The current weapon controller of the held equipment; null for none.
  virtual IShotWeapon* GetShotWeapon() { return nullptr; }
  /// The character died: kind, hit part, two values and where.
  virtual void OnDeath(int32_t kind, int32_t part, int32_t a, int32_t b, engine::Vector3 position) {
    (void)kind, (void)part, (void)a, (void)b, (void)position;
  }
  /// The character killed someone.
  virtual void OnKillMade() {}
  virtual void OnAgentEvent(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    (void)a, (void)b, (void)c, (void)d, (void)e;
  }
  /// The local agent's three-value target operation.
  virtual void SetAgentTarget(int32_t a, int32_t b, int32_t c) { (void)a, (void)b, (void)c; }
  /// A scene item interaction; a null item with release set ends one whose item is gone.
  virtual void InteractWithItem(ISceneItem* item, int state, bool release, bool linked) {
    (void)item, (void)state, (void)release, (void)linked;
  }
  virtual void InteractWithProp(IViewingProp* prop, int state, int previous, bool release) {
    (void)prop, (void)state, (void)previous, (void)release;
  }
  /// A placed item taken back into its slot.
  virtual void TakeBackItem(uint16_t slot) { (void)slot; }
  /// The two item ids of the kill card (255 for none) and the item count value.
  virtual std::pair<uint16_t, uint16_t> GetItemPair() const { return {255, 255}; }
  virtual int32_t GetItemCountValue() const { return 0; }
  /// The head position of portraits.
  virtual engine::Vector3 GetHeightOffsetPosition() const { return {}; }
  /// Brought back to what a kill took (the linked object, the camera prop, the
  /// item pair and count) before a replay runs the kill again.
  virtual void OnRevive(ISceneItem* linkedObject, IViewingProp* cameraAnchor, std::pair<uint16_t, uint16_t> itemPair,
                        int32_t itemCount) {
    (void)linkedObject, (void)cameraAnchor, (void)itemPair, (void)itemCount;
  }
  /// The result of the local player's item launch (the low bytes of a kind-15 id's a and b parts, and its code).
  virtual void ApplyItemResult(uint8_t a, int32_t code, uint8_t b) { (void)a, (void)code, (void)b; }
  /// A 32-bit state value the server set on the player.
  virtual void ApplyPlayerValue(uint32_t value) { (void)value; }
  /// The server's answer to a use of the item (the local agent); false when it holds no such item.
  virtual bool ApplyItemUseResult(uint16_t itemId, bool accepted, bool announce) {
    (void)itemId, (void)accepted, (void)announce;
    return false;
  }
  /// The item's use ends (the local agent); false when it holds no such item.
  virtual bool ConsumeItem(uint16_t itemId) {
    (void)itemId;
    return false;
  }
  /// The local agent's position query on or off (it refreshes its answer when switched on).
  virtual void SetPositionQueryEnabled(bool enabled) { (void)enabled; }
  /// The first (A) or second time window of the item of an item-use config row:
  /// start = now + remaining - duration, end = now + remaining. A missing row or controller is logged.
  virtual void SetItemWindowA(int32_t configId, float duration, float remaining) {
    (void)configId, (void)duration, (void)remaining;
  }
  virtual void SetItemWindowB(int32_t configId, float duration, float remaining) {
    (void)configId, (void)duration, (void)remaining;
  }
  /// Tells the local agent's controller of the item slot that its item was released; false without one.
  virtual bool NotifyItemReleased(uint16_t slot) {
    (void)slot;
    return false;
  }
  /// A state code (and its value) the server set on the agent.
  virtual void ApplyAgentState(int32_t code, int32_t value) { (void)code, (void)value; }
  /// The local agent passes the flag of its own relayed report to its movement state.
  virtual void ForwardEchoFlag(bool flag) { (void)flag; }
  /// The use count of the item its equipment logic has in use; null for none.
  virtual IProperty<prop::SetItemCount>* GetItemInUseCount() { return nullptr; }
  /// The local agent takes the equipment of the slot, then calls back.
  /// The controller of an item (its 16-bit id) for the object relays; null without one.
  virtual IItemController* GetItemController(uint16_t itemId) {
    (void)itemId;
    return nullptr;
  }
  virtual void SwitchToSlotEquipmentThen(int32_t slot, std::function<void()> callback) {
    (void)slot;
    (void)callback;
  }
};

}  // namespace kestrel::battle
