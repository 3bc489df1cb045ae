#pragma once
// The lobby requests of the match preparation: a step, a slot, the loadout
// query, the marked-player request and an equipment change. Each is queued
// until the lobby is ready; the server's answers come back as view messages.

#include <memory>
#include <vector>

namespace kestrel::net {
class LobbyRecord103;
}

namespace kestrel::ui {

class MatchRequests {
 public:
  static void SendStep(int step);
  static void SendSlot(int slot);
  static void SendLoadoutQuery();
  /// 0 volunteers as the marked player, 1 withdraws.
  static void SendMarkRequest(int value);
  /// An equipment change: the part (0 and 1 weapons, 2 and 3 items), the id and the weapon's options.
  static void SendLoadoutChange(int part, int id, std::vector<std::shared_ptr<net::LobbyRecord103>> options);
};

}  // namespace kestrel::ui
