#pragma once
// The room's match on --room-match (a road without a lobby match of its own):
// some seconds after the sign-in the loopback lobby assigns a match to the
// player's room and changes its members' entries; the scripts' room panel
// follows them in the current match's report. Then the lobby's result comes:
// the scripts end the match, whose results view gives way to the room view
// after a while, and the lobby sends the room's roster again; last the mate
// leaves and the room closes. Each stage is reported with the report's entries.

#include <functional>
#include <string>

#include "peers/LobbyPeer.h"

namespace kestrel::host {

class RoomMatchRoad {
 public:
  using Say = std::function<void(const std::string&)>;
  void Frame(peers::LobbyPeer& lobby, bool signedIn, double step, const Say& say);
  /// With --results-roster the lobby sends the roster (with the next match's loadout data) while the
  /// results view is still up, before it gives way on its own.
  void SetRosterOnResults(bool on) { rosterOnResults_ = on; }

 private:
  static constexpr double kAssignSeconds = 2.0;
  static constexpr double kResultSeconds = 3.0;
  /// How long the road waits for each view before it reports what it sees.
  static constexpr double kViewWaitSeconds = 8.0;
  static constexpr double kRosterReadSeconds = 1.0;
  /// Well inside the results view's own time before the room view replaces it.
  static constexpr double kResultsRosterSeconds = 0.5;
  enum class Stage { Waiting, Assigned, ResultSent, ResultsUp, RosterSent, RoomClosed, Done };
  void ReportEntries(const Say& say) const;
  static void ReportPreparation(const Say& say);
  bool rosterOnResults_ = false;
  peers::LobbyPeer::RoomMatchScript match_;
  Stage stage_ = Stage::Waiting;
  double seconds_ = 0;
};

}  // namespace kestrel::host
