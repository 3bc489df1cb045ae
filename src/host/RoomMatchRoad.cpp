/*
 * Walks a room's match from its assignment to the closing of the room as a chain of stages,
 * playing the lobby through the peer it is given. Frame adds the frame's time to a clock and acts
 * once the stage's wait is over or the expected view is up; entering a further waiting stage sets
 * the clock back to zero, so waits count from the previous act. match_ carries the same players
 * through the pushes and the reports. rosterOnResults_ decides whether the roster goes out over
 * the results view or after the room view has replaced it. A view that does not change in time
 * ends the road early.
 */
#include "host/RoomMatchRoad.h"

#include <cstdio>

#include "battle/match/CurrentMatchHolder.h"
#include "battle/ports/Views.h"
#include "session/PlayerData.h"
#include "ui/ViewManager.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/MatchPrepView.h"

namespace kestrel::host {

namespace {
using Holder = battle::CurrentObjectHolder;

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

// A missing entry reads "none"; value 7 with items 3 and 4 reads "value 7 known, items [3 4],
// ready, not done", depending on its flags.
std::string Describe(const std::shared_ptr<battle::MatchMember>& entry) {
  if (!entry) return "none";
  std::string items;
  for (int32_t id : entry->ItemIds) items += (items.empty() ? "" : " ") + std::to_string(id);
  return "value " + std::to_string(entry->Value) + (entry->ValueKnown ? " known" : " unknown") + ", items [" + items +
         "], " + (entry->StateFlag ? "ready" : "not ready") + ", " + (entry->Arrived ? "done" : "not done");
}
}  // namespace

void RoomMatchRoad::Frame(peers::LobbyPeer& lobby, bool signedIn, double step, const Say& say) {
  // Time without a sign-in is not counted, so the first wait starts at the sign-in, and a later
  // loss of it pauses the clock without resetting it.
  if (!signedIn || stage_ == Stage::Done) return;
  seconds_ += step;
  switch (stage_) {
    case Stage::Waiting: {
      if (seconds_ < kAssignSeconds) return;
      // The id has to be in match_ before the push, which is given match_; the result's player
      // list reads it again later.
      match_.playerId = session::PlayerData::GetInstance().GetPlayerId();
      const int pushes = lobby.PlayRoomMatch(match_);
      say("room match: the lobby assigns a match to the player's room and changes its entries (" +
          std::to_string(pushes) + " pushes)");
      stage_ = Stage::Assigned;
      seconds_ = 0;
      return;
    }
    case Stage::Assigned: {
      if (seconds_ < kResultSeconds) return;
      // Reported before the result goes out, so the line shows the entries as the assignment's
      // pushes left them.
      ReportEntries(say);
      peers::LobbyPeer::MatchResult result;
      result.ownScore = 2;
      result.otherScore = 1;
      result.listedPlayers = {match_.playerId, match_.mateId};
      result.lobbyStatus = match_.roomStatus;
      lobby.FinishMatch(result);
      say("room match: the lobby's result of the room's match (2:1)");
      stage_ = Stage::ResultSent;
      seconds_ = 0;
      return;
    }
    case Stage::ResultSent: {
      // Visibility is tested before the time limit, so a view that appears on the very frame the
      // wait runs out still counts.
      if (battle::Views::IsVisible(Holder::kResultsView)) {
        say(std::string("room match: the results view is up (its backdrop ") +
            (battle::Views::IsVisible(Holder::kResultsBackdropView) ? "shown" : "not shown") + ") " +
            Seconds(seconds_) + " s after the result");
        stage_ = Stage::ResultsUp;
        seconds_ = 0;
      } else if (seconds_ >= kViewWaitSeconds) {
        say("room match: no results view after the result");
        stage_ = Stage::Done;
      }
      return;
    }
    case Stage::ResultsUp: {
      if (rosterOnResults_) {
        if (seconds_ < kResultsRosterSeconds) return;
        // This branch is about a roster arriving over the results, so it ends when they have
        // already gone instead of sending the roster anyway.
        if (!battle::Views::IsVisible(Holder::kResultsView)) {
          say("room match: the results view went before the lobby sent the room's roster");
          stage_ = Stage::Done;
          return;
        }
        say("room match: the lobby sends the room's roster with the next match's loadout while the results "
            "view is up");
        lobby.PushRoomRoster(match_, true);
        stage_ = Stage::RosterSent;
        seconds_ = 0;
        return;
      }
      // Both halves are needed: hidden results alone would also accept a moment with neither view
      // up, and a visible room view alone would accept one with both.
      const bool back =
          !battle::Views::IsVisible(Holder::kResultsView) && battle::Views::IsVisible(Holder::kRoomView);
      if (back) {
        say("room match: the room view replaced the results view " + Seconds(seconds_) +
            " s after they came up; the lobby sends the room's roster");
        lobby.PushRoomRoster(match_);
        stage_ = Stage::RosterSent;
        seconds_ = 0;
      } else if (seconds_ >= kViewWaitSeconds) {
        say("room match: the results view is still up after " + Seconds(seconds_) + " s");
        stage_ = Stage::Done;
      }
      return;
    }
    case Stage::RosterSent: {
      if (seconds_ < kRosterReadSeconds) return;
      // Both reports come before the room is closed, so they show what the roster left behind and
      // not what the closing did.
      if (rosterOnResults_) ReportPreparation(say);
      ReportEntries(say);
      lobby.CloseRoomAfterMatch(match_);
      say("room match: the mate leaves and the room closes");
      stage_ = Stage::RoomClosed;
      seconds_ = 0;
      return;
    }
    case Stage::RoomClosed: {
      // The roster's reading time is used again here, giving the closing time to take effect
      // before the current match is looked at.
      if (seconds_ < kRosterReadSeconds) return;
      say(std::string("room match: after the room closed the current match holds ") +
          (Holder::GetInstance().GetReport() ? "its report" : "no report") + "; the room view " +
          (battle::Views::IsVisible(Holder::kRoomView) ? "shown" : "not shown"));
      stage_ = Stage::Done;
      return;
    }
    // The check at the top returns before the switch in this stage; the case keeps the switch
    // complete over the stages.
    case Stage::Done:
      return;
  }
}

void RoomMatchRoad::ReportPreparation(const Say& say) {
  const ui::MatchPrepView* prep = ui::ViewManager::GetInstance().GetView<ui::MatchPrepView>();
  std::string line = std::string("room match: after the roster the results view is ") +
                     (battle::Views::IsVisible(Holder::kResultsView) ? "shown" : "hidden") +
                     " and the preparation view " + (prep && prep->IsVisible() ? "shown" : "not shown");
  // The loadout needs only the view's state, not its visibility, so it is listed for a hidden
  // preparation view too.
  if (prep && prep->state()) {
    const ui::LoadoutRecord& loadout = prep->state()->loadout;
    auto ids = [](const std::vector<int>& list) {
      std::string text;
      for (int id : list) text += (text.empty() ? "" : " ") + std::to_string(id);
      return "[" + text + "]";
    };
    line += "; its loadout: character " + std::to_string(loadout.characterId) + ", type 1 item " +
            std::to_string(loadout.type1Id) + ", type 2 item " + std::to_string(loadout.type2Id) +
            ", type 3 items " + ids(loadout.type3Ids) + ", type 4 items " + ids(loadout.type4Ids);
  }
  say(line);
}

void RoomMatchRoad::ReportEntries(const Say& say) const {
  const Holder& holder = Holder::GetInstance();
  // Without a report there are no entries to look up, so that fact is the whole line.
  if (!holder.GetReport()) {
    say("room match: the current match holds no report");
    return;
  }
  const auto& report = holder.GetReport();
  const int32_t mate = static_cast<int32_t>(match_.mateId);
  std::string opponent = "none";
  // Only the first opponent is looked up. An empty list prints "none", while an opponent the
  // report does not know keeps its id in front, as in "42 none".
  if (!match_.opponents.empty()) {
    const int32_t id = static_cast<int32_t>(match_.opponents.front());
    opponent = std::to_string(id) + " " + Describe(report->FindEntry(id));
  }
  say("room match: the report's entries: own " + Describe(report->GetLocalEntry()) + "; mate " +
      Describe(report->FindEntry(mate)) + "; opponent " + opponent);
}

}  // namespace kestrel::host
