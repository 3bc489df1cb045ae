#pragma once
// The lobby's result of the last match (push 1032): kept whole in the held
// lobby message, which raises its change event for the result screens; in a
// battle it hands the record to the running session and the main game (its
// result entries), raises the result showcase, opens the battle end view with
// the record, and the match summary over its backdrop (once: a summary already
// up stays as it is). Main thread only.

#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::app {

class MatchResultHandler final : public Singleton<MatchResultHandler>, public net::LobbyHandlerSet {
 public:
  static constexpr int kResultTag = 1032;
  /// The battle end view and its layer.
  static constexpr int kEndView = 27;
  static constexpr int kEndLayer = 5;
  /// The match summary and its backdrop, opened first on a layer of its own.
  static constexpr int kSummaryView = 7;
  static constexpr int kSummaryLayer = 0;
  static constexpr int kBackdropView = 41;
  static constexpr int kBackdropLayer = -5;

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<MatchResultHandler>;
  MatchResultHandler() : LobbyHandlerSet({kResultTag}) {}
};

}  // namespace kestrel::app
