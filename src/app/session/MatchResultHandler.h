#pragma once
// The lobby's result of the last match (push 1032): kept whole in the held
// lobby message, which raises its change event for the result screens; in a
// battle it hands the record to the main game (its result entries), raises the
// result showcase and gives the record to the running session, whose round-end
// presenter (the end presenter below, which the battle's start installs) opens
// the battle end view with the record and the match summary over its backdrop
// (once: a summary already up stays as it is). Without a session or presenter
// the handler opens them itself. Main thread only.

#include <memory>

#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::battle {
class IRoundEndPresenter;
}  // namespace kestrel::battle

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

  /// The battle's end screen as a round-end presenter: shown with the result record, it opens the
  /// end view and the summary and reports the summary it showed (a `ui::MatchSummaryData`).
  static std::shared_ptr<battle::IRoundEndPresenter> EndPresenter();
  /// Gives the running battle's manager the end presenter (the battle start's hook).
  static void InstallEndPresenter();

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<MatchResultHandler>;
  MatchResultHandler() : LobbyHandlerSet({kResultTag}) {}
};

}  // namespace kestrel::app
