#pragma once
// The scripts' forwarders reach the game's managers through this service
// (ScriptApi::IGameService); Install puts it in place at start-up together
// with the messenger's cleanup of the scripts' listener tables.

#include "script/ScriptApi.h"

struct lua_State;

namespace kestrel::battle {
class BattleSoundBanks;
}

namespace kestrel::app {

class ScriptGameService {
 public:
  static constexpr int kResolutionCap = 1440;
  static constexpr const char* kResolutionCapKeyword = "_RESOLUTION_CAPPED";
  /// The view ids standing for the blocking and the waiting view.
  static constexpr int kBlockingViewId = 7;
  static constexpr int kWaitingViewId = 30;

  static void Install();
  /// ScriptApi's forwarders, math functions and listener bridges for one script state.
  static void Open(lua_State* L);
  /// The view id of each fixed view: kept 28, queried the id map's first entry, blocking, waiting.
  static int ViewIdOf(script::ScriptApi::IGameService::FixedView view);
  /// The battle sound-bank set the scripts load banks into.
  static battle::BattleSoundBanks& SoundBanks();
};

}  // namespace kestrel::app
