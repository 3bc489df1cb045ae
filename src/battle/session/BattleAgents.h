#pragma once
// What the battle session asks of the character agents in the context's
// player table (the local and the remote agents live in the character layer).

namespace kestrel::battle {

class IBattleCharacter;

class IBattleAgent {
 public:
  virtual ~IBattleAgent() = default;
  /// The per-frame operation.
  virtual void Tick() = 0;
  virtual void Teardown() = 0;
  virtual IBattleCharacter* GetCharacter() = 0;
  /// Whether the agent's engine object is present and not destroyed.
  virtual bool IsLive() const { return true; }
};

}  // namespace kestrel::battle
