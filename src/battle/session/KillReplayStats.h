#pragma once

// What the local player's kill replays showed in the running battle, for the host's summary.

#include <map>
#include <string>

namespace kestrel::battle {

struct KillReplayStats {
  int started = 0;            ///< kill replays that rewound the battle
  int finished = 0;           ///< of them, those that came back to live time
  int cameraKind = 0;         ///< the last one's killer camera kind; 0 without a killer camera
  bool cameraFocused = false; ///< the killer camera showed it itself, not through the replay director
  float seconds = 0;          ///< the last one's length as shown (seconds before plus after the death)
  double playedSeconds = 0;   ///< the last one's time from its start to its end, on the engine clock
  int tooShort = 0;           ///< kills whose battle was too short for a replay
  int cutByRound = 0;         ///< of the started ones, those the next round's start cut short
  int undecided = 0;          ///< kills whose freeze frame the next round's start cut off, so none was decided
  bool playing = false;       ///< one is playing now
  /// Commands taken back for a replay (kill or final-kill), by kind, namespaces left out.
  std::map<std::string, int> prepared;
  /// The battle's final kill: replays started, and those the battle-finished message did not replay
  /// because it named no killer, the mode has no replays, or the round was too short for one.
  struct Final {
    int started = 0;
    int noKill = 0;
    int notInMode = 0;
    int tooShort = 0;
    int slowMotion = 0;      ///< of the unreplayed ones, those the target view showed in slow motion
    int slowMotionDone = 0;  ///< of them, those whose view ran to its end and gave the time scale back
  } final;
  /// The player's requests for a device to watch through while dead, and the server's answers to them.
  struct Control {
    int requested = 0;
    int answered = 0;
  } control;
};

/// Cleared at each battle start.
KillReplayStats& GetKillReplayStats();

/// Counts one command a replay takes back, by its kind.
void CountPreparedForReplay(const std::string& description);
/// "N (kind n, ...)", the most prepared kinds first.
std::string DescribePreparedForReplay(const KillReplayStats& stats);

}  // namespace kestrel::battle
