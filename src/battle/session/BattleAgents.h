#pragma once
// What the battle session asks of the character agents in the context's
// player table (the local and the remote agents live in the character layer).
// An agent the session focuses also implements IFocusTarget.

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Vector.h"

namespace kestrel::engine {
class Behaviour;
}

namespace kestrel::battle {

class IBattleCharacter;
class ISceneItem;
class IViewingProp;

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
  virtual void OnAgentEventPair(int32_t a, int32_t b) { (void)a, (void)b; }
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
  /// The local agent takes the equipment of the slot, then calls back.
  virtual void SwitchToSlotEquipmentThen(int32_t slot, std::function<void()> callback) {
    (void)slot;
    (void)callback;
  }
};

}  // namespace kestrel::battle
