#pragma once
// A read-only summary of a battle character that the battle context keeps
// for other parts of the game: the ids read once when made, the rest asked of
// the character when read.

#include <cstdint>
#include <memory>

#include "engine/Object.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class IBattleCharacter;
class IBattleAgent;

class CharacterSummary {
 public:
  /// Wraps the character; null for no character.
  static std::shared_ptr<CharacterSummary> Create(IBattleCharacter* character);

  int32_t GetId() const { return id_; }
  int32_t GetSecondValue() const { return secondValue_; }
  uint64_t GetKey() const { return key_; }
  bool IsValid() const { return valid_; }
  IBattleCharacter* GetCharacter() const { return character_; }
  /// The battle's local agent when it plays this character, else null.
  IBattleAgent* GetLocalAgent() const { return localAgent_; }

  engine::Vector3 GetPosition() const;
  /// The character's rotation applied to (0, 0, 1).
  engine::Vector3 GetForward() const;
  bool HasCurrentItem() const;
  /// The slot id of the current item's equipment row; raises std::logic_error without a current item.
  int32_t GetCurrentItem() const;
  bool IsDead() const;
  /// The value and the object the linked scene item's view reports; 0 and none without one.
  float GetLinkedViewValue() const;
  engine::Ref<engine::GameObject> GetLinkedViewObject() const;
  // Forwarded to the character.
  bool IsBlocked() const;
  bool HasPhaseItem() const;
  int32_t GetStateValue() const;
  int GetTeamId() const;
  int32_t GetSpawnConfigId() const;
  /// Whether the local agent playing this character still has its engine object.
  bool IsLocalAgentLive() const;

 private:
  CharacterSummary() = default;
  int32_t id_ = 0;
  int32_t secondValue_ = 0;
  uint64_t key_ = 0;
  bool valid_ = false;
  IBattleCharacter* character_ = nullptr;
  IBattleAgent* localAgent_ = nullptr;
};

}  // namespace kestrel::battle
