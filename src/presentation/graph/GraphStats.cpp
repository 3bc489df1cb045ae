#include "presentation/graph/GraphStats.h"

namespace kestrel {

GraphRunStats& GetGraphRunStats() {
  static GraphRunStats stats;
  return stats;
}

std::string DescribeGraphRunStats() {
  const GraphRunStats& s = GetGraphRunStats();
  std::string text = "animation graphs running " + std::to_string(s.graphsRunning) + " (" + std::to_string(s.ticks) +
                     " ticks), states entered " + std::to_string(s.statesEntered);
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
  return text + "; nodes frozen " + std::to_string(s.nodesFrozen) + "; IK jobs bound: humanoid " +
         std::to_string(s.humanIKBound) + ", limb " + std::to_string(s.limbIKBound);
}

}  // namespace kestrel
