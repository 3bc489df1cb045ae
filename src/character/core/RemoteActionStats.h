#pragma once
// What the client applied of the other players' weapon handling, for the
// run's summary: full reloads their weapons took, stance changes their
// characters made, item switches that finished, their rope uses, the
// action states their throws played and the release markers their thrown and
// placed items showed, and the downed forms the server's agent states took
// them through.

namespace kestrel::character {

struct RemoteActionStats {
  int reloads = 0;
  int crouches = 0;
  int standUps = 0;
  int switches = 0;
  /// Their rope throws, grabs and climbs out at the rope's top.
  int ropeThrows = 0;
  int ropeGrabs = 0;
  int ropeClimbsOut = 0;
  /// Their entries into a window from the rope, and their blended moves (a refused entry's way back).
  int ropeWindows = 0;
  int blendedMoves = 0;
  /// Their leaps, their climbs onto an obstacle (the timed move), and their climbs onto a traversal
  /// anchor and off it.
  int leaps = 0;
  int timedMoves = 0;
  int anchorsEntered = 0;
  int anchorsLeft = 0;
  /// Their relayed action states played on their characters, and the use stages and phases
  /// of their items handed to the items' modules.
  int actionStates = 0;
  int useStages = 0;
  /// Their linked rifles' relayed sight switches (to the second sight and back) their modules took.
  int sightSwitches = 0;
  /// Their devices' relayed phases (the deploy's and the operate's) handed to the active modules.
  int devicePhases = 0;
  /// Their thrown and placed items' release markers shown from a throw's or a placement's start.
  int releaseMarkers = 0;
  /// The server's agent states on them: downed, into the second downed form, back to the main one, up.
  int downed = 0;
  int downedSecondForms = 0;
  int downedMainForms = 0;
  int downedUp = 0;
  /// Their board actions replayed on an opening, and the boards finished up there.
  int boardActions = 0;
  int boardsUp = 0;
  int boardBreaks = 0;  ///< their breaks of a board replayed with the board's linked breaker to the end
  /// Their auxiliary item's use played on their characters (a relayed toxin removal), live only.
  int auxiliaryUses = 0;
  /// Their turns on the map's operable objects: approaches, mounts and their ends, leaves, the
  /// modules their objects' own items were given, and the weapon events those modules heard.
  int stationApproaches = 0;
  int stationMounts = 0;
  int stationMountsFinished = 0;
  int stationLeaves = 0;
  int stationSubModules = 0;
  int stationWeaponEvents = 0;
  /// Their items put out of the hand by a place action (a drone put down) and back after a take-back:
  /// the hides and shows their modules' delayed calls made.
  int delayedHides = 0;
  int delayedShows = 0;
  /// Their grenades put out of the hand by the throw's action (28) once the item timer ran out.
  int timedHides = 0;
  /// Objects the server's throw notices made in their hands, and the throws those played.
  int thrownMade = 0;
  int throwsStarted = 0;
  /// Frames the battle camera sat where a watched player's view record put it.
  int watchedViewFrames = 0;
};

RemoteActionStats& GetRemoteActionStats();

}  // namespace kestrel::character
