#pragma once
// What the battle session asks of the character agents in the context's
// player table (the local and the remote agents live in the character layer).
// An agent the session focuses also implements IFocusTarget.

#include <cstdint>

#include "engine/GameObject.h"

namespace kestrel::battle {

class IBattleCharacter;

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
};

}  // namespace kestrel::battle
