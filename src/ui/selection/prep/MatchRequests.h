#pragma once
// The lobby requests of the match preparation: a step, a slot, the loadout
// query, the marked-player request and an equipment change. Each is queued
// until the lobby is ready; the server's answers come back as view messages.

#include <memory>

namespace kestrel::net {
class Lobby1024Request;
}

namespace kestrel::ui {

class MatchRequests {
 public:
  static void SendStep(int step);
  static void SendSlot(int slot);
  static void SendLoadoutQuery();
  /// 0 volunteers as the marked player, 1 withdraws.
  static void SendMarkRequest(int value);
  /// An equipment change, as its builder made it; none (nothing to change) sends nothing.
  static void SendLoadoutChange(std::shared_ptr<net::Lobby1024Request> change);
};

}  // namespace kestrel::ui
