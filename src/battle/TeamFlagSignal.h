#pragma once
// A flag per team that any number of sources raise and drop (a scoped weapon
// aiming, for instance): a team's flag is up while one source or more holds
// it, and each change of a team's state is told to the listener. Main thread
// only.

#include <functional>
#include <map>

namespace kestrel::battle {

class TeamFlagSignal {
 public:
  /// Told (team id, up) whenever a team's flag goes up or down.
  std::function<void(int teamId, bool up)> Changed;

  /// One source raises (true) or drops (false) the team's flag; a drop with none held changes nothing.
  void Set(bool on, int teamId) {
    int& held = held_[teamId];
    const bool was = held > 0;
    held = on ? held + 1 : (held > 0 ? held - 1 : 0);
    const bool now = held > 0;
    if (was != now && Changed) Changed(teamId, now);
  }
  bool IsUp(int teamId) const {
    auto it = held_.find(teamId);
    return it != held_.end() && it->second > 0;
  }
  /// Whether some team's flag is up.
  bool AnyUp() const {
    for (const auto& [team, held] : held_)
      if (held > 0) return true;
    return false;
  }
  void Clear() { held_.clear(); }

 private:
  std::map<int, int> held_;
};

}  // namespace kestrel::battle
