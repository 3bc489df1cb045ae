/*
 * Keeps one process-wide set of counters, which graph code raises in place through the returned
 * reference, and renders them as one line of text. Nothing here resets them, so the text covers
 * everything counted since the process started.
 */
#include "presentation/graph/GraphStats.h"

#include <cstdio>

namespace kestrel {

GraphRunStats& GetGraphRunStats() {
  // Built on the first call, so callers do not depend on the order in which static objects are
  // initialised.
  static GraphRunStats stats;
  return stats;
}

std::string DescribeGraphRunStats() {
  const GraphRunStats& s = GetGraphRunStats();
  std::string text = "animation graphs running " + std::to_string(s.graphsRunning) + " (" + std::to_string(s.ticks) +
                     " ticks), states entered " + std::to_string(s.statesEntered);
  // With no entries this list vanishes brackets and all, while the 1-D blend list below keeps its
  // brackets even when empty.
  if (!s.entriesByState.empty()) {
    text += " (";
    bool first = true;
    for (const auto& [state, count] : s.entriesByState) {
      if (!first) text += ", ";
      first = false;
      text += state + " " + std::to_string(count);
    }
    text += ")";
  }
  text += "; nodes frozen " + std::to_string(s.nodesFrozen) + "; clip sounds posted " + std::to_string(s.clipSounds) +
          "; 1-D blends (";
  bool first = true;
  for (const auto& [parameter, line] : s.blends1D) {
    char peak[32];
    // Two decimals keep the line short: a peak of 1.5 prints as 1.50, where std::to_string would
    // give 1.500000.
    std::snprintf(peak, sizeof peak, "%.2f", line.peak);
    text += (first ? "" : ", ") + parameter + ": peak " + peak + ", top entry " + std::to_string(line.topReached);
    first = false;
  }
  return text + "); IK jobs bound: humanoid " +
         std::to_string(s.humanIKBound) + ", limb " + std::to_string(s.limbIKBound) + "; transition motions " +
         std::to_string(s.transitionMotions) + ", side motions " + std::to_string(s.sideMotions) +
         ", clip times set by parameters " + std::to_string(s.parameterTimedClips) + ", time events " +
         std::to_string(s.timeEvents) + ", controller nodes " + std::to_string(s.controllerNodes);
}

}  // namespace kestrel
