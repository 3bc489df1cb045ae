#pragma once
// The players the local player may watch (the local agent among them) and
// the one watched now; as a focus it shows the watched player's camera target.
// The order steps through the players by id, highest first, skipping those out
// of play. Made by the session on first need and kept by the battle manager.
// Main thread only.

#include <cstdint>
#include <optional>
#include <map>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "battle/session/Focus.h"
#include "ecs/PackedId.h"

namespace kestrel::battle {

class IBattleAgent;
class IBattleCharacter;
class IBattleParticipant;
class SpectatorRoster;

/// What the spectating interface lists of a player: an excluded player (one without a character
/// in the battle) shows only its state value; the others also their character id and the
/// context's listener object of the player.
struct SpectatorPlayerEntry {
  bool excluded = false;
  uint8_t value = 0;
  uint8_t characterId = 0;
  IBattleParticipant* listener = nullptr;
};

/// An agent that hears when a spectator starts and stops watching it (agents may implement it).
class IWatchedAgent {
 public:
  virtual ~IWatchedAgent() = default;
  virtual void OnWatchStart(SpectatorRoster& spectator) = 0;
  virtual void OnWatchStop() = 0;
};

class SpectatorRoster final : public IFocusTarget {
 public:
  /// The kind of a character's packed id.
  static constexpr uint32_t kCharacterKind = 10;
  /// The record a notice carries.
  struct Notice {
    int32_t A = 0;
    int32_t B = 0;
    int32_t C = 0;
  };

  /// Watches the local agent first (else the first player by id).
  SpectatorRoster(std::map<int, IBattleAgent*> players, IBattleAgent* localAgent);

  /// The watched player's id, 0 when the roster is empty.
  int GetWatchedId() const;
  IBattleAgent* GetWatched() const { return current_; }
  IBattleCharacter* GetWatchedCharacter() const;
  /// A new agent: the old one stops being watched, the new one (if any) starts; the same does nothing.
  void SetTarget(IBattleAgent* agent);
  /// The next (previous) player in the order who is in play and not the watched one; none keeps
  /// the watched one.
  void Next();
  void Previous();
  /// Next, then the watched id.
  int Advance();
  /// True for id 0, an id not in the roster and a player whose character is out of play.
  bool IsOutOfPlay(int characterId) const;
  bool IsFollowing(int characterId) const;
  /// Whether the id is the watched character's (kind 10, the character id as owner).
  bool IsFollowedObject(ecs::PackedId id) const;
  void Notify(int32_t a, int32_t b, int32_t c);
  ContextEvent<Notice> Noticed;
  /// The player's display name.
  static std::string GetDisplayName(int characterId);
  /// The spectating views (view-id table entries, the id the entry less one): entering opens the
  /// spectate view (20, with BuildPlayerEntries as its data) and refreshes the mode view (6) with (true, a value of the shared group
  /// chosen by the session's focus: its 6th through a device, its 7th on the death camera, else
  /// its 5th), both skipped while a kill replay holds the focus (the roster itself as the focus
  /// goes by the focus it took over, an ended replay by none); then hides views 13, 17 and 26
  /// and steps on when the watched character is out of play; leaving hides view 20 and refreshes
  /// view 6 with (false).
  /// Also sets the context's observing flag, which nothing else sets.
  void EnterView();
  /// The shared group's value the mode view gets for this focus (none: no views opened).
  static std::optional<int32_t> ModeValueFor(const IFocusTarget* focus);
  static void LeaveView();
  /// One entry per player the battle published, in its order.
  static std::vector<SpectatorPlayerEntry> BuildPlayerEntries();
  /// The on-screen observe control. Team 1 with the first action flag: the pointed-at scene item
  /// (the next usable one when it is not usable, the first without one) is asked for (request
  /// 86), none shows hint 47. Other teams with the second action flag: the camera after the held
  /// one (the first when it is not listed or gone) is asked for (request 105), none shows hint 48.
  static void ObserveAction();
  static constexpr int kNoDeviceHint = 47, kNoCameraHint = 48;

  const std::map<int, IBattleAgent*>& GetPlayers() const { return players_; }
  const std::vector<IBattleAgent*>& GetOrder() const { return order_; }
  int GetIndex() const { return index_; }
  /// The session's own target, shown while the watched character is out of play (none: the agent's).
  void SetOutOfPlayTarget(IFocusTarget* target) { outOfPlayTarget_ = target; }

  ICameraTarget* GetCameraTarget() override;
  /// Watching switches the spectating interface on (EnterView) and off (LeaveView).
  void OnFocusEnter() override { EnterView(); }
  void OnFocusExit() override { LeaveView(); }

 private:
  bool Qualifies(IBattleAgent* agent) const;

  std::map<int, IBattleAgent*> players_;
  std::vector<IBattleAgent*> order_;
  int index_ = -1;
  IBattleAgent* current_ = nullptr;
  IFocusTarget* outOfPlayTarget_ = nullptr;
  Notice notice_;
};

}  // namespace kestrel::battle
