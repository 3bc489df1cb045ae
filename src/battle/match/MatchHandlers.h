#pragma once
// The room state's reset. The room pushes are the push hub's.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::battle {

/// The room's script-side state.
class RoomState final : public Singleton<RoomState> {
 public:
  /// Stops the room coroutine and resets the two script-side states; the argument is not read.
  void Reset(int unused = 0);
  int ResetCount() const { return resets_; }
  /// The two states the room scripts keep here.
  int GetScriptStateA() const { return scriptStateA_; }
  int GetScriptStateB() const { return scriptStateB_; }
  void SetScriptStates(int a, int b) {
    scriptStateA_ = a;
    scriptStateB_ = b;
  }

 private:
  friend class Singleton<RoomState>;
  RoomState() = default;
  int resets_ = 0;
  int scriptStateA_ = 0, scriptStateB_ = 0;
};


}  // namespace kestrel::battle
