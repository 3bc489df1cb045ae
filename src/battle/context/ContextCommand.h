#pragma once
// A command record handed to the battle context's command handling (a mode
// panel opened for a side, a posture notice). The senders make one on the
// stack; nothing keeps it past the dispatch.

#include <cstdint>

namespace kestrel::battle {

struct ContextCommand {
  int32_t kind = 0;
  int32_t command = 0;
  float value = -1.0f;
  int32_t extra = 0;
};

/// A side's mode panel as the context holds it.
class IModePanel {
 public:
  virtual ~IModePanel() = default;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
};

/// A message about two players (a timed action of the first on the second, say):
/// the wait hint of the battle controls reads it.
struct PlayerActionReport {
  uint8_t firstPlayer = 0;
  uint8_t secondPlayer = 0;
  uint8_t flag = 0;
  uint8_t count = 0;
  int32_t extra = 0;
  uint32_t timeMs = 0;
};

}  // namespace kestrel::battle
