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
  const std::string ik = "; IK jobs bound: humanoid " + std::to_string(s.humanIKBound) + ", limb " +
                         std::to_string(s.limbIKBound);
  if (s.entriesByState.empty()) return text + ik;
  text += " (";
  bool first = true;
  for (const auto& [state, count] : s.entriesByState) {
    if (!first) text += ", ";
    first = false;
    text += state + " " + std::to_string(count);
  }
  return text + ")" + ik;
}

}  // namespace kestrel
