#pragma once
// The commands of one type in a session's timeline history, oldest first.

#include <vector>

#include "battle/session/CommandTimeline.h"

namespace kestrel::testing {

template <class T>
std::vector<const T*> ExecutedCommands(const battle::CommandTimeline& timeline) {
  std::vector<const T*> found;
  const auto& history = timeline.GetHistory();
  for (int i = 0; i < history.GetCount(); ++i) {
    if (const auto* c = dynamic_cast<const T*>(history[i])) found.push_back(c);
  }
  return found;
}

}  // namespace kestrel::testing
