#pragma once
// The lobby pushes about the player's room, team and match (thirty tags):
// each handler keeps a few values in the session holders, updates the team
// registry and the current match holder, shows hints, posts events to the
// match views, and forwards most pushes to the scripts as a named event with
// a script payload. The match assignment (1014) and the match start (1029)
// carry a match from the lobby into the battle.
//
// Lobby messages reach the hub from the main-thread queue drain; a handler
// that fails (a bad push, a view without a class) is logged and ends only
// its own call. Main thread only.

#include <cstdint>
#include <string>

#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::net {
class Lobby1014Request;
class Lobby1029Request;
class Lobby1044Request;
}

namespace kestrel::battle {

class LobbyPushHub final : public Singleton<LobbyPushHub>, public net::LobbyHandlerSet {
 public:
  // The match views by their id in the view id table.
  static constexpr int kResultsView = 7;
  static constexpr int kCharacterView = 8;
  static constexpr int kReadyView = 42;
  static constexpr int kLoadoutView = 43;
  static constexpr int kPrepView = 44;
  static constexpr int kRosterView = 45;
  static constexpr int kSlotView = 46;
  static constexpr int kPrepViewLayer = 5;
  /// The script view opened by push 1057 (view key 5) and its layer.
  static constexpr const char* kPromptViewKey = "View5";
  static constexpr const char* kPromptViewEvent = "Prompt";
  /// The game time between a match assignment in the battle flow and its completion.
  static constexpr float kAssignDelay = 0.1f;
  /// The request that acknowledges a match assignment.
  static constexpr int kAssignAckTag = 1030;

  /// The scripts' event names: one per forwarded tag, the match assignment's, and 1092's.
  static const char* EventName(int tag);
  static constexpr const char* kMatchAssignedEvent = "MatchAssigned";

  /// Adds (and Unsubscribe removes) the thirty listeners.
  void Subscribe() { AddLobbyHandlers(); }
  void Unsubscribe() { RemoveLobbyHandlers(); }

  /// Written by the match start (its tag 4).
  const std::string& GetLastMatchText() const { return lastMatchText_; }

  // The three match steps, also for tests and the fuzz targets.
  void OnMatchAssigned(const net::Lobby1014Request& message);
  void OnMatchStart(const net::Lobby1029Request& message);
  void OnRosterUpdate(const net::Lobby1044Request& message);

  /// Nothing kept (tests).
  void Reset() { lastMatchText_.clear(); }

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<LobbyPushHub>;
  LobbyPushHub();
  void Handle(int tag, net::TaggedMessage& message);
  void CompleteAssignment(const net::Lobby1014Request& message);

  std::string lastMatchText_;
};

}  // namespace kestrel::battle
