#pragma once
// What the characters' animation graphs did in this process: how many graphs
// ticked, and the states their state machines entered (for the run summary).

#include <map>
#include <string>

namespace kestrel {

struct GraphRunStats {
  /// Graphs that ticked at least once.
  int graphsRunning = 0;
  /// Graph ticks, all graphs together.
  long ticks = 0;
  /// State entries, all machines together.
  int statesEntered = 0;
  /// Entries by "machine asset name:state value".
  std::map<std::string, int> entriesByState;
  /// Nodes a freeze behaviour paused.
  int nodesFrozen = 0;
  /// Sound events clip behaviours posted (footsteps and the like).
  int clipSounds = 0;
  /// Transition motions a state machine played on entering a state from the state they lead from.
  int transitionMotions = 0;
  /// Side motions (a turn to either side and the like) a side-motion node started.
  int sideMotions = 0;
  /// Clip times a parameter set (normalised and remapped time behaviours).
  int parameterTimedClips = 0;
  /// Parameters written by time events at their point of a clip.
  int timeEvents = 0;
  /// Nodes that run an animator controller inside a graph.
  int controllerNodes = 0;
  /// 1-D blends by their parameter's name: the largest value they blended by, and how often their top
  /// entry took over (its weight rose to at least a half).
  struct BlendLine {
    float peak = 0;
    int topReached = 0;
  };
  std::map<std::string, BlendLine> blends1D;
  /// IK nodes made on a humanoid animator, and limb IK nodes that found their bone chain.
  int humanIKBound = 0;
  int limbIKBound = 0;
};

GraphRunStats& GetGraphRunStats();
/// One line: "N running, M states entered (machine:value count, ...); nodes frozen F; clip sounds posted C; 1-D blends (parameter:
/// peak P, top entry T, ...); IK jobs bound: humanoid H, limb L; transition motions T, side motions S, clip times
/// set by parameters P".
std::string DescribeGraphRunStats();

}  // namespace kestrel
