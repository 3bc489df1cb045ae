/*
 * Keeps a running count per kind in one map shared by all calls and logs each step.
 */
#include "battle/match/RoomFlowDebug.h"

#include <string>

#include "core/Log.h"

namespace kestrel::battle {

std::map<int, int>& RoomFlowDebug::Counts() {
  static std::map<int, int> counts;
  return counts;
}

void RoomFlowDebug::SendNextRequest(int kind) {
  // A new kind starts at 0, so its first request is logged as 1.
  const int n = ++Counts()[kind];
  Log::Info("room flow debug: request " + std::to_string(n) + " of kind " + std::to_string(kind));
}

int RoomFlowDebug::Count(int kind) {
  auto it = Counts().find(kind);
  return it == Counts().end() ? 0 : it->second;
}

void RoomFlowDebug::Reset() { Counts().clear(); }

}  // namespace kestrel::battle
