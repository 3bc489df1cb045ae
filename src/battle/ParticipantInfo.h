#pragma once
// The record of one character taking part in a battle, as the battle context
// lists them: the identity values of the character's spawn record, copied once
// when the record is built, and every other answer asked of the character's
// agent through its participant queries. The battle start builds one per
// agent with the shared factory and the local player's record last.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class IBattleAgent;
class IBattleCharacter;

/// What a character's agent answers a participant record, by position; the
/// answers given here are the neutral ones an agent keeps until it knows better.
class IParticipantQueries {
 public:
  virtual ~IParticipantQueries() = default;
  virtual bool Query0() const { return false; }
  virtual engine::Vector3 Query1() const { return {}; }
  virtual engine::Object* Query2() const { return nullptr; }
  virtual engine::Object* Query3() const { return nullptr; }
  virtual int32_t Query4() const { return 0; }
  virtual bool Query5() const { return false; }
  /// The point the head point is raised from.
  virtual engine::Vector3 Query6() const { return {}; }
  virtual bool Query7() const { return false; }
  virtual bool Query8() const { return false; }
  virtual bool Query9() const { return false; }
  virtual bool Query10() const { return false; }
  virtual engine::Vector4 Query11() const { return {}; }
  virtual engine::Vector4 Query12() const { return {}; }
  virtual engine::Vector4 Query13() const { return {}; }
  virtual engine::Vector4 Query14() const { return {}; }
  virtual const engine::Vector3& Query15() const {
    static const engine::Vector3 zero;
    return zero;
  }
  virtual bool Query16() const { return false; }
  virtual bool Query17() const { return false; }
  virtual bool Query18() const { return false; }
  virtual bool Query19() const { return false; }
};

class ParticipantInfo {
 public:
  static constexpr uint32_t kCharacterKind = 10;
  using Factory = std::function<std::shared_ptr<ParticipantInfo>(IBattleAgent*)>;

  explicit ParticipantInfo(IParticipantQueries* agent) : agent_(agent) {}

  /// Made on first use; the same function afterwards.
  static const Factory& GetFactory();
  /// A record from the agent's character and spawn record; an agent without
  /// either (or without participant queries) is logged and gets none.
  static std::shared_ptr<ParticipantInfo> FromAgent(IBattleAgent* agent);
  /// Kind 10 with the character id's low 22 bits as owner.
  static uint64_t ComposeObjectId(uint32_t characterId);

  void SetPlayerUid(int32_t v) { playerUid_ = v; }
  int32_t GetPlayerUid() const { return playerUid_; }
  void SetObjectId(uint64_t v) { objectId_ = v; }
  uint64_t GetObjectId() const { return objectId_; }
  void SetDisplayName(std::string v) { displayName_ = std::move(v); }
  const std::string& GetDisplayName() const { return displayName_; }
  void SetConfigId(int32_t v) { configId_ = v; }
  int32_t GetConfigId() const { return configId_; }
  void SetTeamId(int32_t v) { teamId_ = v; }
  int32_t GetTeamId() const { return teamId_; }
  IParticipantQueries* GetAgent() const;
  /// Its player left (none) or came back with a new agent.
  void SetAgent(IParticipantQueries* agent) {
    agent_ = agent;
    followsLocalAgent_ = false;
  }
  /// The local player's record: its agent is the battle's local agent of the
  /// moment (a death or a replay tears the old one down), never one it kept.
  void FollowLocalAgent() {
    agent_ = nullptr;
    followsLocalAgent_ = true;
  }
  /// The character whose death the alive counts read; none reads as alive.
  void SetCharacter(IBattleCharacter* character) { character_ = character; }
  IBattleCharacter* GetCharacter() const { return character_; }
  bool IsDead() const;
  // What the battle reads of the character itself (without one: origin, no item, alive).
  engine::Vector3 GetPosition() const;
  /// The character's rotation applied to (0, 0, 1).
  engine::Vector3 GetForward() const;
  bool HasCurrentItem() const;
  /// The slot id of the current item's equipment row; raises std::logic_error without a current item or row.
  int32_t GetCurrentItem() const;

  /// The object the linked scene item's view reports; none without one.
  engine::Ref<engine::GameObject> GetLinkedViewObject() const;
  // Asked of the character (without one: false, 0).
  bool IsBlocked() const;
  bool HasPhaseItem() const;
  int32_t GetStateValue() const;
  int32_t GetSpawnConfigId() const;
  /// A record is valid from the moment it is made; nothing takes that back.
  bool IsValid() const { return valid_; }
  /// The battle's local agent when it plays this character, else none. Found
  /// when asked rather than kept, so a record never holds an agent that the
  /// battle has already torn down.
  IBattleAgent* GetLocalAgent() const;

  /// Where the character's screen marker stands: its view's marker point (origin without a character).
  engine::Vector3 GetMarkerPoint() const;
  /// The agent's point raised by the battle settings' head height.
  engine::Vector3 GetHeadPoint() const;
  // The agent's answers, forwarded unchanged (without an agent: a logic_error).
  engine::Vector3 Forward15() const { return Agent().Query15(); }
  engine::Vector3 Forward1() const { return Agent().Query1(); }
  bool Forward5() const { return Agent().Query5(); }
  engine::Object* Forward3() const { return Agent().Query3(); }
  int32_t Forward4() const { return Agent().Query4(); }
  engine::Object* Forward2() const { return Agent().Query2(); }
  bool Forward10() const { return Agent().Query10(); }
  engine::Vector4 Forward11() const { return Agent().Query11(); }
  engine::Vector4 Forward12() const { return Agent().Query12(); }
  engine::Vector4 Forward13() const { return Agent().Query13(); }
  engine::Vector4 Forward14() const { return Agent().Query14(); }
  bool Forward16() const { return Agent().Query16(); }
  bool Forward17() const { return Agent().Query17(); }
  bool Forward18() const { return Agent().Query18(); }
  bool Forward19() const { return Agent().Query19(); }

 private:
  const IParticipantQueries& Agent() const;

  int32_t playerUid_ = 0;
  IParticipantQueries* agent_;
  bool followsLocalAgent_ = false;
  uint64_t objectId_ = 0;
  std::string displayName_;
  int32_t configId_ = 0;
  int32_t teamId_ = 0;
  IBattleCharacter* character_ = nullptr;
  bool valid_ = true;
};

}  // namespace kestrel::battle
