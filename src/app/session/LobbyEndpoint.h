#pragma once
// The lobby server the scripts connect to: the host program sets it (a given
// address or its in-process lobby peer) before the scripts run.

#include <string>

namespace kestrel::app {

class LobbyEndpoint {
 public:
  static void Set(std::string host, int port);
  static void Clear();
  static bool IsSet();
  /// Connects the lobby connection to it; false (logged) when none is set.
  static bool Connect();
};

}  // namespace kestrel::app
