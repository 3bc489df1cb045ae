#pragma once
// The battle's player list as the heads-up reads it: one entry per published
// participant record, made at battle start and owned here for the whole
// battle, so the raw pointers the context's list and the views keep never
// outlive what they point at. A player who leaves keeps its entry (reported
// gone, its record detached from the character and agent that go with it)
// and drops out of the context's list.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/context/BattleParticipant.h"

namespace kestrel::battle {

class BattleContext;
class IBattleAgent;
class IBattleCharacter;
class IParticipantQueries;
class ParticipantInfo;

/// One participant record seen through the heads-up's participant interface.
class ParticipantEntry : public IBattleParticipant {
 public:
  /// The character's two bar values (health, armour) and their maximum; the
  /// character layer sets it at start-up. Without it the bars read 0.
  struct Values {
    int32_t first = 0;
    int32_t second = 0;
    int32_t maximum = 0;
  };
  using ValueReader = std::function<Values(IBattleCharacter&)>;
  static void SetValueReader(ValueReader reader);

  explicit ParticipantEntry(std::shared_ptr<ParticipantInfo> record);

  const std::shared_ptr<ParticipantInfo>& GetRecord() const { return record_; }
  /// The player left: the entry reads as gone and no longer reaches its character.
  void MarkGone();
  /// The same player is back (a replay adds again whom it took out): the record follows the new character and agent.
  void Rejoin(IBattleCharacter* character, IParticipantQueries* agent);

  ecs::PackedId GetPackedId() const override;
  std::string GetDisplayName() const override;
  int32_t GetCharacterId() const override;
  int32_t GetSide() const override;
  std::pair<int32_t, int32_t> GetValues() const override;
  int32_t GetValueMaximum() const override;
  bool IsGone() const override { return gone_; }
  /// 3 while the character is down or dead, else 0.
  int32_t GetStateCode() const override;
  engine::Vector3 GetPosition() const override;
  int64_t GetUid() const override;

 private:
  Values ReadValues() const;

  std::shared_ptr<ParticipantInfo> record_;
  bool gone_ = false;
};

/// The owner of a battle's entries, kept as one of the context's systems.
class BattlePlayerList {
 public:
  /// Makes one entry per published record and sets the context's player list
  /// to them, in the records' order. A second fill in the same battle replaces
  /// the list but keeps the earlier entries alive.
  static BattlePlayerList& Fill(BattleContext& context);
  /// The context's list owner; none before the battle start filled it.
  static BattlePlayerList* Of(const BattleContext& context);
  /// A player left: its entry goes gone and leaves the context's list, and
  /// its record forgets the character and agent. False when no entry has it.
  static bool Leave(BattleContext& context, const IBattleCharacter* character);
  /// A player joined the running battle. Only one who was listed at the start
  /// and left comes back into the list; the list is the start's players.
  static bool Join(BattleContext& context, IBattleAgent* agent);

  const std::vector<std::shared_ptr<ParticipantEntry>>& GetEntries() const { return entries_; }
  /// For the run's summary: the size of the last battle's list at its start, and the players who left since.
  static int LastFilled();
  static int LastLeft();

 private:
  // The context's list: the entries not gone, in the start's order.
  void Publish(BattleContext& context) const;

  std::vector<std::shared_ptr<ParticipantEntry>> entries_;
  // Entries of an earlier fill, kept so views that still hold them stay sound.
  std::vector<std::shared_ptr<ParticipantEntry>> retired_;
};

}  // namespace kestrel::battle
